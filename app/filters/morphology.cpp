// Dilation, erosion, opening and closing over the eight neighbours.
#include <cmath>

#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "filters/edge.h"
#include "filters/edgeplane.h"
#include "filters/frmhowmany.h"
#include "filters/kernelfilters.h"
#include "base/statussession.h"
#include "settings/shellstate.h"
#include "ui/ui.h"

namespace Edge {

namespace {

template <typename Zero>
VBArray<float> erodedBy(const VBArray<float>& S, Zero countsAsZero) {
    VBArray<float> R(0, S.ubound(1), 0, S.ubound(2));
    const float* s = S.data();
    float* r = R.data();
    const size_t w = S.count(1);
    EdgePlane::OverInnerRows(S, [&](size_t y0, size_t y1) {
        for (size_t y = y0; y < y1; ++y)
            for (size_t x = 1; x + 1 < w; ++x) {
                const size_t i = y * w + x;
                float n[8];
                EdgePlane::Neighbours(s, w, i, n);
                bool zero = false;
                for (float v : n) zero |= countsAsZero(v);
                r[i] = zero ? 0.0f : s[i];
            }
    });
    return R;
}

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
    source.require();  // events ran once: the source may have been closed
    const QString name = opening ? QStringLiteral("Opening") : QStringLiteral("Closing");
    Filters::ShowFilteredDocument(srcSlot, S, name, name + QStringLiteral(" applied %1 times").arg(N));
}

}  // namespace

VBArray<float> Dilated(const VBArray<float>& S) {
    VBArray<float> R(0, S.ubound(1), 0, S.ubound(2));
    const float* s = S.data();
    float* r = R.data();
    const size_t w = S.count(1);
    EdgePlane::OverInnerRows(S, [&](size_t y0, size_t y1) {
        for (size_t y = y0; y < y1; ++y)
            for (size_t x = 1; x + 1 < w; ++x) {
                const size_t i = y * w + x;
                float n[8];
                EdgePlane::Neighbours(s, w, i, n);
                float sum = 0;
                int k = 0;
                for (float v : n) {
                    sum += v;
                    k += v > 0;
                }
                r[i] = sum > 0 ? sum / float(k) : 0.0f;
            }
    });
    return R;
}

VBArray<float> Eroded(const VBArray<float>& S, bool Rounded) {
    if (Rounded) return erodedBy(S, [](float v) { return std::nearbyint(v) == 0; });
    return erodedBy(S, [](float v) { return v == 0; });
}

void DilateArray(VBArray<float>& Image) { Image = Dilated(Image); }

void ErodeArray(VBArray<float>& Image) { Image = Eroded(Image, false); }

void ApplyDilation() {
    const int16_t srcSlot = DocManagement::CurrentDoc;
    VBArray<float> R;
    {
        BusyCursor hourglass;
        VBArray<float> S;
        DocManagement::Docs(srcSlot).CopyFromFPDImage(S);
        R = Dilated(S);
    }
    Filters::ShowFilteredDocument(srcSlot, R, QStringLiteral("Dilation"), QStringLiteral("Dilation applied"));
}

void ApplyErosion() {
    const int16_t srcSlot = DocManagement::CurrentDoc;
    VBArray<float> R;
    {
        BusyCursor hourglass;
        VBArray<float> S;
        DocManagement::Docs(srcSlot).CopyFromFPDImage(S);
        R = Eroded(S, true);
    }
    Filters::ShowFilteredDocument(srcSlot, R, QStringLiteral("Erosion"), QStringLiteral("Erosion applied"));
}

void ApplyOpening() { repeatPair(true); }

void ApplyClosing() { repeatPair(false); }

}  // namespace Edge
