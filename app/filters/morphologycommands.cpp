// The menu commands of dilation, erosion, opening and closing: each reads the
// current document, runs the plane passes of morphology.cpp and shows the
// result in a new document; opening and closing ask for the repeat count.
#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "filters/edge.h"
#include "filters/frmhowmany.h"
#include "filters/kernelfilters.h"
#include "base/statussession.h"
#include "settings/shellstate.h"
#include "ui/ui.h"

namespace Edge {

namespace {

// Opening (dilation first) or closing (erosion first), N cycles on a copy
// of the current document; the status window shows the cycles and has no
// Cancel, and the run yields once, when the window appears.
void repeatPair(bool opening) {
    if (!frmHowMany::Ask() || KOR::RepeatCount < 1) return;
    const int16_t N = KOR::RepeatCount;
    const int16_t srcSlot = DocManagement::CurrentDoc;
    VBArray<float> S;
    DocManagement::Docs(srcSlot).CopyFromFPDImage(S);
    const DocHandle source = DocHandle::ofSlot(srcSlot);
    {
        BusyCursor hourglass;
        KOR::StatusSession status(opening ? QStringLiteral("Performing Opening Operation")
                                          : QStringLiteral("Performing Closing Operation"),
                                  N, KOR::StatusSession::Button::Hidden);
        for (int16_t cycle = 1; cycle <= N; ++cycle) {
            if (opening) {
                DilateArray(S);
                ErodeArray(S);
            } else {
                ErodeArray(S);
                DilateArray(S);
            }
            status.setProgress(cycle);
        }
    }
    const QString name = opening ? QStringLiteral("Opening") : QStringLiteral("Closing");
    Filters::ShowFilteredDocument(source, S, name, name + QStringLiteral(" applied %1 times").arg(N));
}

}  // namespace

void ApplyDilation() {
    const int16_t srcSlot = DocManagement::CurrentDoc;
    const DocHandle source = DocHandle::ofSlot(srcSlot);
    VBArray<float> R;
    {
        BusyCursor hourglass;
        VBArray<float> S;
        DocManagement::Docs(srcSlot).CopyFromFPDImage(S);
        R = Dilated(S);
    }
    Filters::ShowFilteredDocument(source, R, QStringLiteral("Dilation"), QStringLiteral("Dilation applied"));
}

void ApplyErosion() {
    const int16_t srcSlot = DocManagement::CurrentDoc;
    const DocHandle source = DocHandle::ofSlot(srcSlot);
    VBArray<float> R;
    {
        BusyCursor hourglass;
        VBArray<float> S;
        DocManagement::Docs(srcSlot).CopyFromFPDImage(S);
        R = Eroded(S, true);
    }
    Filters::ShowFilteredDocument(source, R, QStringLiteral("Erosion"), QStringLiteral("Erosion applied"));
}

void ApplyOpening() { repeatPair(true); }

void ApplyClosing() { repeatPair(false); }

}  // namespace Edge
