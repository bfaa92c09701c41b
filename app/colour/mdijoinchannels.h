// The two one-step channel joins: mdiJoinRGBChannels, "Join RGB Channels ->
// Color" (red, green, blue), and mdiJoinLRGBChannels, "Join L/RGB Channels ->
// Color" (also a luminance). Each offers the open grey images as they were
// when it loaded, holds the chosen ones by DocHandle and calls ChannelJoin;
// it stays open with its choices after a join. Tool windows
// ttJoinRGBChannels and ttJoinLRGBChannels.
#pragma once
#include <QComboBox>
#include <QPushButton>
#include <QWidget>
#include <vector>

#include "document/dochandle.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdijoinlrgbchannels.h"
#include "ui_mdijoinrgbchannels.h"

// What the two windows share: the lists, the choices and the contract.
class JoinChannelsWindow : public QWidget, public ToolManagement::ToolWindow {
public:
    // Every list refilled with the open grey images (ImageType 1), each by its
    // caption with its slot as data; nothing chosen.
    void Initform() override;
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override { KOR::BringChildToFront(this); }
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    // The selected document of list Index (0 red, 1 green, 2 blue, 3
    // luminance) becomes that channel; a list without a selection does nothing.
    void cboSelIm_Click(int Index);
    virtual void cmdJoinRGB_Click() = 0;

    DocHandle ImageR, ImageG, ImageB;

protected:
    JoinChannelsWindow(ToolManagement::ToolType tool, const char* name) : tool_(tool), name_(name) {}
    // Once setupUi has made them: the lists in index order and the buttons.
    void connectControls(std::vector<QComboBox*> lists, QPushButton* join, QPushButton* close);
    void activated();
    void unloaded();
    // The document chosen in list Index; an empty handle while it has none.
    DocHandle chosen(int Index);
    virtual DocHandle& image(int Index);
    void closeEvent(QCloseEvent* event) override;

private:
    ToolManagement::ToolType tool_;
    const char* name_;
    std::vector<QComboBox*> cboSelIm;
    std::vector<bool> SourceChosen;
};

class mdiJoinRGBChannels : public JoinChannelsWindow,
                           public FormInstance<mdiJoinRGBChannels>,
                           public Forms::Ui_mdiJoinRGBChannels {
public:
    mdiJoinRGBChannels();
    void Form_Load();
    void Form_Activate() { activated(); }
    void Form_Unload() { unloaded(); }
    void UnloadTool() override { unload(); }
    void cmdJoinRGB_Click() override;
};

class mdiJoinLRGBChannels : public JoinChannelsWindow,
                            public FormInstance<mdiJoinLRGBChannels>,
                            public Forms::Ui_mdiJoinLRGBChannels {
public:
    mdiJoinLRGBChannels();
    void Form_Load();
    void Form_Activate() { activated(); }
    void Form_Unload() { unloaded(); }
    void UnloadTool() override { unload(); }
    void cmdJoinRGB_Click() override;

    DocHandle ImageL;

protected:
    DocHandle& image(int Index) override { return Index == 3 ? ImageL : JoinChannelsWindow::image(Index); }
};
