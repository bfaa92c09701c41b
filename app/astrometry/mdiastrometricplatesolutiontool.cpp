/*
 * Connects the plate solution window to its engine. Form_Load registers the window and calls
 * Initform, which creates a new engine and shows the current document's caption. The copy button
 * sends the current document's working plane through the engine and back into the document.
 * Form_Unload frees the engine, so the button's null check then makes any later click do nothing.
 */
#include "astrometry/mdiastrometricplatesolutiontool.h"

#include <QCloseEvent>

#include "settings/toolwindowload.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "settings/placement.h"

namespace {

using ToolManagement::ttAstrometricPlateSolutionTool;
const QString kPlateSolutionWindow = QStringLiteral("mdiAstrometricPlateSolutionTool");
const QString kLineEnd = QStringLiteral("\r\n");

}  // namespace

mdiAstrometricPlateSolutionTool::mdiAstrometricPlateSolutionTool() {
    setupUi(this);
    connect(cmdCopyFPDimage, &QPushButton::clicked, this, &mdiAstrometricPlateSolutionTool::cmdCopyFPDimage_Click);
}

void mdiAstrometricPlateSolutionTool::Form_Load() {
    LoadToolWindow(this, "mdiAstrometricPlateSolutionTool", "AstrometricPlateSolutionTool",
                   ttAstrometricPlateSolutionTool);
    Initform();
}

void mdiAstrometricPlateSolutionTool::Form_Activate() { ToolManagement::ToolActivated(ttAstrometricPlateSolutionTool); }

void mdiAstrometricPlateSolutionTool::Form_Unload() {
    // Freed before the tool is reported unloaded; cmdCopyFPDimage_Click checks engine_ for null
    // and returns.
    engine_.reset();
    ToolManagement::ToolUnloaded(kPlateSolutionWindow);
}

void mdiAstrometricPlateSolutionTool::BringToFront() { KOR::OuterWindow(this)->raise(); }
float mdiAstrometricPlateSolutionTool::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiAstrometricPlateSolutionTool::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiAstrometricPlateSolutionTool::Open() { showForm(); }

void mdiAstrometricPlateSolutionTool::Initform() {
    // Each Initform replaces the engine, dropping its log and any image it held.
    engine_ = std::make_unique<clsAstrometricPlateSolution>();
    // A return of 0 from FirstOpenDoc is taken to mean there are no documents; otherwise the
    // caption is shown only when CurrentDoc still names a live document.
    if (DocManagement::FirstOpenDoc() == 0)
        lblDocCurrent->setText(QStringLiteral("No documents open."));
    else if (mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc))
        lblDocCurrent->setText(d->Caption());
}

void mdiAstrometricPlateSolutionTool::cmdCopyFPDimage_Click() {
    mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc);
    if (!d || !engine_) return;
    // The float buffer is filled by the document, processed in place by the engine, then stored
    // back.
    VBArray<float> work;
    d->CopyFromFPDImage(work);
    // A failed copy has shown the document's own box.
    if (work.empty()) return;
    engine_->AcceptImage(work);
    // The log is shown as soon as the engine has taken the image.
    lblFeedback->setText(engine_->Feedback() + kLineEnd);
    // ReturnImage writes the engine's result back into work, which CopyToFPDImage then stores in
    // the same document.
    engine_->ReturnImage(work);
    d->CopyToFPDImage(work);
    // Set again so the label shows the log as it stands after the image has been handed back.
    lblFeedback->setText(engine_->Feedback() + kLineEnd);
}

void mdiAstrometricPlateSolutionTool::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}
