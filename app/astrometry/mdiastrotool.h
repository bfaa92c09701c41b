// mdiAstroTool, "Astrometry Tool" (ttAstroTool): astrometry on one image
// document. The window shows the tool's state and forwards its controls to
// Astrometry::AstroTool (binding, marks, settings) and, through the overlay
// panel in its "Reference Stars" frame, to the overlay. Releases over images
// while it is the active tool mark the spot on its document.
#pragma once
#include <QWidget>

#include "astrometry/astrotool.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdiastrotool.h"

class OverlayPanel;
class RadiiGroup;

class mdiAstroTool : public QWidget,
                     public FormInstance<mdiAstroTool>,
                     public ToolManagement::ToolWindow,
                     public Forms::Ui_mdiAstroTool {
    Q_OBJECT
public:
    // The Part names no help page of its own for the tool.
    static constexpr int HelpContextID = 0;

    mdiAstroTool();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // The menu command: loads the window; an open window is left as it is.
    static void Open();

    // Binds to the current document and shows the starting state.
    void Initform() override;
    // A release over an image (routed while the tool is active).
    void AddStar();
    void DrawRef();
    void DrawTarg();
    // A mouse move over the image of doc (routed while the tool is active):
    // the sky position under the cursor in lblLoc(0) and lblLoc(1).
    void DisplayCoordinates(const DocHandle& doc, float X, float Y);
    // Shows the residuals window filled with the residuals, or hides it with
    // fewer than four references. No command of the tool calls it.
    void DisplayResiduals();

    Astrometry::AstroTool& Tool() { return tool_; }
    OverlayPanel* Panel() const { return panel_; }
    RadiiGroup* Radii() const { return radii_; }

public slots:
    void cmdCancel_Click();
    void cmdDefaults_Click();
    void cmdSave_Click();
    void cmdRecall_Click();
    // Enter in the search radius box, or leaving it.
    void txtRad_LostFocus();
    void upfRad_Change(int step);
    // The selection and solution commands (the core's), errors reported.
    void cmdFocal_Click();
    void cmdRef_Click();
    void cmdClrRef_Click();
    void cmdTarg_Click();
    void cmdClrTarg_Click();
    // The report commands come with the reports.
    void cmdDataLogReport_Click();
    void cmdDiskFileReport_Click();
    void cmdMPCReport_Click();
    // "Load Ref  Data": the tool's command, with the button and the overlay
    // controls disabled while it runs.
    void cmdLoadRefData_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showConstants();
    // The core's view hooks onto this window's controls.
    void bindView();

    Astrometry::AstroTool tool_;
    OverlayPanel* panel_;
    RadiiGroup* radii_;
};
