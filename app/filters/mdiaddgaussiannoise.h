// mdiAddGaussianNoise, "Add Gaussian Noise": adds normal noise of a chosen
// standard deviation (slider on a log scale, 10 steps a decade, and a text
// box) to the current document in place, with one level of Undo into the
// document it changed. Stays open (ttAddGaussianNoise).
#pragma once
#include <QWidget>

#include "document/undocopy.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdiaddgaussiannoise.h"

namespace Filters {
// Noisy(x, y) = a deviate x Sigma + Before(x, y), the deviates drawn from the
// program's generator with x outer and y inner; Noisy is sized to Before.
void AddGaussianNoise(const VBArray<float>& Before, VBArray<float>& Noisy, float Sigma);
}  // namespace Filters

class mdiAddGaussianNoise : public QWidget,
                            public FormInstance<mdiAddGaussianNoise>,
                            public ToolManagement::ToolWindow,
                            public Forms::Ui_mdiAddGaussianNoise {
    Q_OBJECT
public:
    mdiAddGaussianNoise();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    // Sigma 1.0, slider 60, Undo disabled; only when the window loads.
    void Initform() override;

    // The menu item's command: loads the window or shows it.
    static void Open();

    float Sigma = 1.0f;

public slots:
    void hsbSigma_Change();
    void txtSigma_Enter();
    void txtSigma_LostFocus();
    void cmdApply_Click();
    void cmdUndo_Click();
    void cmdClose_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void readSigma();
    UndoCopy Undo;
};
