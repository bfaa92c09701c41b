/*
 * Runs the DDP command's arithmetic and builds its result document. Apply calls Develop under a
 * busy cursor; Develop copies the source plane twice, makes the blurred divisor through kor32fp
 * and UMask, and divides. Apply then creates an image document, copies the source into it, stores
 * the plane, takes statistics with the 0.01 and 0.999 points, and stretches onto them before
 * storing the plane again.
 */
#include "ddp.h"

#include <algorithm>
#include <cmath>

#include "binder/binder.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "filters/umask.h"
#include "base/numberformat.h"
#include "ui/ui.h"

namespace DDP {
namespace {

constexpr const char* kKor32fp = "libkor32fp.so";
const binder::Export<int32_t(SAFEARRAY**, float)> fpAddConst{kKor32fp, "fpAddConst"};
const binder::Export<int32_t(SAFEARRAY**, float, float, float, float)> fpStretch{kKor32fp, "fpStretch"};

// Error 6 under the dialog's handler name, raised when the scaled quotient overflows a float.
[[noreturn]] void overflow() { throw KorError::standard(6, "mdiDDP.cmdOK_Click"); }

}  // namespace

float CentralMean(const VBArray<float>& B, int32_t m) {
    const int32_t w = int32_t(B.count(1)), h = int32_t(B.count(2));
    double sum = 0;
    for (int32_t y = m; y <= h - m; ++y) {
        const float* row = B.data() + size_t(y) * size_t(w);
        for (int32_t x = m; x <= w - m; ++x) sum += row[x];
    }
    // For example W = 100 and m = 10 give x = 10..90, 81 columns.
    const float count = float(int64_t(w - 2 * m + 1) * int64_t(h - 2 * m + 1));
    return float(sum / count);
}

VBArray<float> Develop(mdiDoc& source, const Parameters& p) {
    // The averaging window would reach one column and one row beyond a plane
    // of 10 pixels or less on its smaller side.
    const int32_t m = std::min<int32_t>(source.Xmax, source.Ymax) / 10;
    // Integer division: a smaller side of 9 gives m = 0.
    if (m == 0) throw KorError::standard(9, "mdiDDP.cmdOK_Click");

    VBArray<float> P, B;
    source.CopyFromFPDImage(P);
    source.CopyFromFPDImage(B);
    // B becomes the sky-subtracted copy; P stays the untouched source for the division.
    fpAddConst(B.ppsa(), -p.Sky);
    UMask::ApplyUnsharpMask(B, source.AspectRatio, UMask::umGaussian, p.Radius, 0, -1);
    fpAddConst(B.ppsa(), p.Shoulder);

    const float M = CentralMean(B, m);
    // With a zero mean every scaled pixel would be 0, so the user is told and an empty plane is
    // returned, which Apply takes as nothing made.
    if (M == 0) {
        Ui::get().setBusy(false);
        Ui::get().msgBox(QStringLiteral("Error, Average Value of zero for Flat Frame."), Ui::Exclamation,
                         QStringLiteral("KOR for Windows"));
        return {};
    }
    const float limit = source.PVlimit;
    float* v = P.data();
    const float* b = B.data();
    for (size_t i = 0, n = P.size(); i < n; ++i) {
        float q = v[i];
        // A pixel whose divisor is exactly zero keeps its source value; each overflow test
        // compares with its own input, so an infinity already in the source passes on without
        // raising.
        if (b[i] != 0) {
            const float product = float(double(v[i]) * M);
            if (std::isinf(product) && std::isfinite(v[i])) overflow();
            q = float(double(product) / b[i]);
            if (std::isinf(q) && std::isfinite(product)) overflow();
        }
        // Clips to 0..PVlimit; a NaN quotient fails both tests and becomes 0.
        v[i] = q > limit ? limit : (q >= 0 ? q : 0.0f);
    }
    fpAddConst(P.ppsa(), p.Toe);
    return P;
}

QString HistoryLine(const Parameters& p) {
    auto General = [](float v) { return NumberFormat::General(v, NumberFormat::DecimalPoint::Dot); };
    return QStringLiteral("DDP applied, Radius = ") + General(p.Radius) + QStringLiteral(", Sky = ") + General(p.Sky) +
           QStringLiteral(", Toe = ") + General(p.Toe) + QStringLiteral(", Shoulder = ") + General(p.Shoulder);
}

int16_t Apply(const DocHandle& source, const Parameters& p) {
    mdiDoc& src = source.require();
    VBArray<float> P;
    {
        BusyCursor hourglass;
        P = Develop(src, p);
    }
    // An empty plane means the zero-mean message was already shown.
    if (P.empty()) return 0;

    const int32_t before = DocManagement::DocCounter;
    DocManagement::CreateNewDocument(src.ImageWidth, src.ImageHeight, 0, itImageFrame);
    // An unchanged counter means no document was created, so nothing is copied.
    if (DocManagement::DocCounter == before) return 0;
    const int16_t slot = DocManagement::CurrentDoc;
    DocManagement::CopyDocument(source.slot(), slot);
    mdiDoc& made = DocManagement::Docs(slot);
    made.CopyToFPDImage(P);
    made.HiPoint = 0.999f;
    made.LoPoint = 0.01f;
    made.ImageStatistics_BigHisto();
    fpStretch(P.ppsa(), made.MinFPD, made.MaxFPD, made.Black, made.White);
    // fpStretch changes P in place, so the stretched plane must be stored again.
    made.CopyToFPDImage(P);
    made.SetCaption(QStringLiteral("[%1] DDP: [%2]").arg(made.Number).arg(src.Number));
    made.AddFITSHistory(HistoryLine(p));
    DisplayPanel::get().UpdateDocList();
    made.DisplayImage(true, false, false, 0, 0);
    return slot;
}

}  // namespace DDP
