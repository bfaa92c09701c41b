// mdiAstrometricPlateSolutionTool, "Astrometric Plate Solution Tool  v0.1"
// (ttAstrometricPlateSolutionTool): runs its engine on the current document's
// working plane in place and shows the engine's log.
#pragma once
#include <QWidget>
#include <memory>

#include "astrometry/clsastrometricplatesolution.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdiastrometricplatesolutiontool.h"

class mdiAstrometricPlateSolutionTool : public QWidget,
                                        public FormInstance<mdiAstrometricPlateSolutionTool>,
                                        public ToolManagement::ToolWindow,
                                        public Forms::Ui_mdiAstrometricPlateSolutionTool {
    Q_OBJECT
public:
    mdiAstrometricPlateSolutionTool();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // The menu command: shows the window, loading it when needed.
    static void Open();

    // A fresh engine (empty log) and the current document's caption.
    void Initform() override;

public slots:
    // "Locate Stars in this Image" on the document current now; nothing
    // without a document.
    void cmdCopyFPDimage_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<clsAstrometricPlateSolution> engine_;
};
