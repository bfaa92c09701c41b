// mdiBlink, "Blink Images": shows two open grey images of the same size in
// turn in one image window, the blink document, a step per "Manual" or on
// the timer tmrBlink ("Auto"/"Stop", interval from hsbBlinkInterval). The
// state lives in BlinkSession; this window holds the lists, buttons and timer
// (ttBlink; re-initialised when an image is opened; nothing kept in the
// settings but its place).
#pragma once
#include <QComboBox>
#include <QTimer>
#include <QWidget>
#include <array>

#include "series/blinksession.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdiblink.h"

class mdiBlink : public QWidget,
                 public FormInstance<mdiBlink>,
                 public ToolManagement::ToolWindow,
                 public Forms::Ui_mdiBlink {
    Q_OBJECT
public:
    mdiBlink();
    // Placed at "BlinkTop"/"BlinkLeft", registered as open, the blink
    // document made and the lists filled; the load does not make the tool active.
    void Form_Load();
    void Form_Activate();
    // Stops the timer, closes the blink document, clears the open flag and
    // the active tool.
    void Form_Unload();

    // Both lists refilled with nothing selected; the picks, the timer and the
    // buttons stay as they are.
    void Initform() override;
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    // The menu item's command: loads the window or brings it forward.
    static void Open();

    BlinkSession Session;
    QTimer* tmrBlink = nullptr;

public slots:
    void cboSelIm_Click(int Index);
    void cmdBlink_Click();
    void cmdAuto_Click();
    void tmrBlink_Timer();
    void hsbBlinkInterval_Change();
    void cmdClose_Click() { unload(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Timer off, "Auto" on the button, "Manual" enabled.
    void stopBlinking();
    // After a check that is not Ready: the message, and the timer stopped
    // where the check says the blinking cannot go on.
    void refuse(BlinkSession::Check check);

    std::array<QComboBox*, 2> cboSelIm{};
    bool inTick_ = false;  // a tick's message is open: further ticks do nothing
};
