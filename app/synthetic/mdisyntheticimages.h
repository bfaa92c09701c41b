// mdiSyntheticImages, "Synthetic Images" (ttSyntheticImages): the hub that
// opens the generator windows. The seven buttons that add to an image are
// enabled only while an image is open; a button whose generator is not built
// stays disabled.
#pragma once
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <vector>

#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdisyntheticimages.h"

class mdiSyntheticImages : public QWidget,
                           public FormInstance<mdiSyntheticImages>,
                           public ToolManagement::ToolWindow,
                           public Forms::Ui_mdiSyntheticImages {
    Q_OBJECT
public:
    mdiSyntheticImages();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // Edit > "Synthetic Images...": loads the hub or brings it forward.
    static void Open();

public slots:
    void cmdCreateSky_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // A generator button and what shows its window (empty: not built yet).
    struct Generator {
        QPushButton* Button;
        std::function<void()> Show;
    };
    // Enables the seven dependent buttons when an image is open (and their
    // generator exists), disables them otherwise.
    void enableGenerators(bool enable);
    std::vector<Generator> generators_;
};
