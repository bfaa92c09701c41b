/*
 * Turns the brightness of SourceDoc into hues in a colour work document. Execute makes or reuses
 * WorkDoc, copies the source into it and marks it as colour. It then generates the pseudocolour
 * from the source's Black and White points, the slider's saturation and the two hue boxes. The
 * window then closes itself, so the next load starts with an empty WorkDoc.
 */
#include "mdimakefalsecolorimage.h"

#include <QCloseEvent>
#include <algorithm>

#include "settings/toolwindowload.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "workimage.h"

namespace {

// A hue outside 0..360 has no colour in the colour model, so the boxes are
// held to that range.
float hueOf(const QLineEdit* box) { return std::clamp(StringOps::TextToSingle(box->text()), 0.0f, 360.0f); }

}  // namespace

mdiMakeFalseColorImage::mdiMakeFalseColorImage() {
    setupUi(this);
    // Exceptions from the run are caught here and handed to the error report, so none leaves the
    // slot.
    connect(cmdExecute, &QPushButton::clicked, this, [this] {
        // Nothing in the run traps; what escapes is reported as from the event loop.
        try {
            cmdExecute_Click();
        } catch (...) {
            KOR::ReportCurrentError(0);
        }
    });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
}

void mdiMakeFalseColorImage::Form_Load() {
    LoadToolWindow(this, "mdiMakeFalseColorImage", "MakeFalseColorImage", ToolManagement::ttMakeFalseColorImage);
    // An empty handle makes the first Execute create a new work image.
    WorkDoc = DocHandle();
    Initform();
}

void mdiMakeFalseColorImage::Form_Activate() {
    ToolManagement::ToolActivated(KOR::IsMinimised(this) ? ToolManagement::ttNone
                                                         : ToolManagement::ttMakeFalseColorImage);
}

void mdiMakeFalseColorImage::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiMakeFalseColorImage")); }

void mdiMakeFalseColorImage::closeEvent(QCloseEvent* event) {
    event->accept();
    UnloadTool();
}

void mdiMakeFalseColorImage::Initform() {
    txtBeginHue->setText(QStringLiteral("0"));
    txtEndHue->setText(QStringLiteral("360"));
}

void mdiMakeFalseColorImage::cmdClose_Click() {
    ToolManagement::ActiveTool = ToolManagement::ttNone;
    UnloadTool();
}

void mdiMakeFalseColorImage::cmdExecute_Click() {
    // A failed creation ends the run with nothing changed, and so does a source closed in the
    // meantime.
    if (!WorkDoc.alive() && !ColorOps::CreateWorkImage(SourceDoc, WorkDoc)) return;
    if (!SourceDoc.stillOpen()) return;
    const mdiDoc& src = *SourceDoc.get();
    DocManagement::CopyDocument(SourceDoc.slot(), WorkDoc.slot());
    mdiDoc& work = WorkDoc.require();
    work.ImageType = itColor;
    // The slider is in percent: 50 gives 0.5.
    const float saturation = float(slrSaturation->value()) / 100.0f;
    const float beginHue = hueOf(txtBeginHue), endHue = hueOf(txtEndHue);
    work.Color_GeneratePseudocolor(src.Black, src.White, saturation, beginHue, endHue);
    work.SetCaption(QStringLiteral("[%1] False Color").arg(work.Number));
    work.DisplayImage(true, false, true, 0, 255);
    cmdClose_Click();
}
