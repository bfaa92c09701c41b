// mdiCustom, "Custom Filter": the kernel editor over the custom-filter module
// values (customfilter.h). A tool window (ttCustom) that stays open after
// Apply; the registry does not re-initialise it when an image is opened.
#pragma once
#include <QWidget>
#include <array>

#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdicustom.h"

class mdiCustom : public QWidget,
                  public FormInstance<mdiCustom>,
                  public ToolManagement::ToolWindow,
                  public Forms::Ui_mdiCustom {
    Q_OBJECT
public:
    mdiCustom();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    // The boxes show the module values; 3 x 3 with the ring cleared.
    void Initform() override;

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;

    // Checks the option of that size (3, else 5) and runs its click handler.
    void SelectSize(int size);

    // The matrix boxes by element number.
    std::array<QLineEdit*, 25> txtF{};

public slots:
    void txtF_LostFocus(int Index);
    void txtMult_LostFocus();
    void txtAdd_LostFocus();
    void lblMult_Click();
    void opt3x3_Click();
    void opt5x5_Click();
    void cmdApply_Click();
    void cmdLoad_Click();
    void cmdSave_Click();
    void cmdClose_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void clearRing(bool shown);
};

namespace Filters {
// The window's commands: they read and write the custom kernel's module
// values and the open Custom Filter window's boxes. Apply filters the current
// document into a new one "[new] Filtered: [source]" (its errors go to the
// caller); Load and Save report their own file errors.
void ApplyCustomFilter();
void LoadCustomFilter();
void SaveCustomFilter();
}  // namespace Filters
