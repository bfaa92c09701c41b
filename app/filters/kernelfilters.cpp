/*
 * Runs the Enhance menu's fixed filters from a table that gives each filter number its HISTORY
 * text and either a library routine or one of the kernels defined here. ApplyKernelFilter copies
 * the current plane, runs the chosen filter into a result plane of the same bounds and hands it to
 * ShowFilteredDocument. The own kernels all go through interior, which splits the rows over the
 * cores, records each piece's first fault and throws only after every piece has finished.
 * ShowFilteredDocument re-checks the source handle after creating the window, because events may
 * close the source meanwhile.
 */
#include "filters/kernelfilters.h"

#include <cmath>
#include <vector>

#include "binder/binder.h"
#include "document/dochandle.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "base/procerror.h"
#include "error/korerror.h"
#include "base/numberformat.h"
#include "base/overcores.h"
#include "ui/ui.h"

namespace Filters {
namespace {

constexpr const char* kKor32fp = "libkor32fp.so";
using PlaneFilter = binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)>;
const PlaneFilter fpCrisp{kKor32fp, "fpCrisp"};
const PlaneFilter fpSharp{kKor32fp, "fpSharp"};
const PlaneFilter fpAvg3{kKor32fp, "fpAvg3"};
const PlaneFilter fpBlurr{kKor32fp, "fpBlurr"};
const binder::Export<int32_t(SAFEARRAY**, float*, float*)> fpMinMax{kKor32fp, "fpMinMax"};
const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, float)> fpNoise{kKor32fp, "fpNoise"};

// The diagonal weight of the Frei & Chen masks and the gradient: 1.414 as
// written, not the square root of two.
constexpr double kRoot2 = 1.414;

// The source around one pixel: n(dx, dy) is S(x + dx, y + dy).
struct Neighbourhood {
    const float* s;
    size_t w, x, y;
    // Negative offsets go through int64_t to size_t and wrap; unsigned addition wraps back, so y =
    // 5 with dy = -1 indexes row 4.
    double operator()(int dx, int dy) const { return s[(y + size_t(int64_t(dy))) * w + x + size_t(int64_t(dx))]; }
    // Checks the whole (2 × reach + 1) square, so an infinity that was already in the source is
    // not reported as an overflow.
    bool finite(int reach) const {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (!std::isfinite((*this)(dx, dy))) return false;
        return true;
    }
};

// Rows y - 1, y, y + 1; in each the weights of columns x - 1, x, x + 1.
using Mask = double[3][3];

// Row r of the mask weighs the source row y + r - 1, so row 0 applies to the row above the pixel.
double response(const Mask& m, const Neighbourhood& n) {
    double sum = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) sum += m[r][c] * n(c - 1, r - 1);
    return sum;
}

// Writes value(n, error) at every pixel `reach` pixels inside each edge, rows
// spread over the cores (each pixel alone, so the split changes nothing). A
// value that is finite in double but not in float, from a finite
// neighbourhood, is VB's overflow (6); a kernel sets error for its own faults.
// The first fault in row order is raised, before Dest is used.
template <typename F>
void interior(const VBArray<float>& Source, VBArray<float>& Dest, int reach, F value) {
    // Width and height come from the upper bounds plus one, taking the lower bounds as 0.
    const int64_t w = int64_t(Source.ubound(1)) + 1, h = int64_t(Source.ubound(2)) + 1;
    // A plane narrower or shorter than the window gets no pixels written; reach 2 needs at least 5
    // x 5.
    if (w < 2 * reach + 1 || h < 2 * reach + 1) return;
    // For h = 10 and reach 1 this gives 8 rows, y = 1..8.
    const size_t rows = size_t(h - 2 * reach);
    const size_t pieces = size_t(w * h) < 65536 ? 1 : Parallel::CoreCount();
    // Each piece has its own slot, so no two threads write the same element; a piece stops at its
    // first fault and leaves its later rows unwritten.
    std::vector<int> faults(pieces, 0);
    const float* src = Source.data();
    float* dst = Dest.data();
    Parallel::ForPieces(rows, pieces, [&](size_t piece, size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r) {
            const size_t y = r + size_t(reach);
            for (size_t x = size_t(reach); x < size_t(w - reach); ++x) {
                const Neighbourhood n{src, size_t(w), x, y};
                int error = 0;
                const float v = float(value(n, error));
                // For example 1e39 is finite in double but becomes infinity in float; with a
                // finite neighbourhood that is reported as overflow.
                if (!error && std::isinf(v) && n.finite(reach)) error = 6;
                if (error) {
                    faults[piece] = error;
                    return;
                }
                dst[y * size_t(w) + x] = v;
            }
        }
    });
    // The slots follow the pieces' row order, so the fault in the earliest row is the one thrown;
    // this runs only after ForPieces returns.
    for (int e : faults)
        if (e) throw KorError::standard(e);
}

template <typename F>
void interior3(const VBArray<float>& Source, VBArray<float>& Dest, F value) {
    // Lets kernels that have no faults of their own drop the error argument.
    interior(Source, Dest, 1, [&](const Neighbourhood& n, int&) { return value(n); });
}

// M = |(r1, r2)| as a float, D = the three row means (each a float) + 1;
// R = M·M / D, and D = 0 is VB's division by zero (11).
void freiChen(const VBArray<float>& Source, VBArray<float>& Dest, const Mask& m1, const Mask& m2) {
    interior(Source, Dest, 1, [&](const Neighbourhood& n, int& error) {
        const double r1 = response(m1, n), r2 = response(m2, n);
        // M is rounded to float before it is squared.
        const float M = float(std::sqrt(r1 * r1 + r2 * r2));
        float D = 1;
        // A flat patch of 2 gives D = 1 + 2 + 2 + 2 = 7; D is 0 only when the three row means add
        // up to -1.
        for (int dy = -1; dy <= 1; ++dy) D += float((n(-1, dy) + n(0, dy) + n(1, dy)) / 3);
        if (D == 0) {
            error = 11;
            return 0.0;
        }
        return double(M) * M / D;
    });
}

double magnitude(const Mask& m1, const Mask& m2, const Neighbourhood& n) {
    const double r1 = response(m1, n), r2 = response(m2, n);
    return std::sqrt(r1 * r1 + r2 * r2);
}

struct FilterEntry {
    const char* history;
    const PlaneFilter* library;  // the kor32fp filter, or nullptr
    void (*own)(const VBArray<float>&, VBArray<float>&);
};

// Indexed directly by KernelFilter, so the rows must stay in the enum's order, 0..14.
const FilterEntry kFilters[] = {
    {"Crispening filter applied", &fpCrisp, nullptr},
    {"Sharpening filter applied", &fpSharp, nullptr},
    {"Smoothing filter applied", &fpAvg3, nullptr},
    {"Blurring filter applied", &fpBlurr, nullptr},
    {"Bas-relief kernel applied", nullptr, BasRelief},
    {"Frei&Chen edge detection applied", nullptr, FreiChenEdge},
    {"Frei&Chen line detection applied", nullptr, FreiChenLine},
    {"Frei&Chen point detection applied", nullptr, FreiChenPoint},
    {"Frei&Chen ripple detection applied", nullptr, FreiChenRipple},
    {"Emboss 5X5 kernel applied", nullptr, Emboss5x5},
    {"Emboss kernel applied", nullptr, Emboss3x3},
    {"Gradient applied", nullptr, GradientKernel},
    {"Laplacian kernel applied", nullptr, LaplacianKernel},
    {"Prewitt kernel applied", nullptr, PrewittKernel},
    {"Sobel kernel applied", nullptr, SobelKernel},
};

const FilterEntry& entry(KernelFilter FilterIndex) {
    // A number outside the enum is rejected with error 5 before any document is touched.
    if (FilterIndex < kfCrispen || FilterIndex > kfSobel) throw KorError::standard(5);
    return kFilters[FilterIndex];
}

}  // namespace

QString KernelHistoryText(KernelFilter FilterIndex) { return QString::fromLatin1(entry(FilterIndex).history); }

void ApplyKernelFilter(KernelFilter FilterIndex) {
    const FilterEntry& f = entry(FilterIndex);
    mdiDoc& src = DocManagement::Docs(DocManagement::CurrentDoc);
    // A handle rather than a reference, so ShowFilteredDocument can tell if the source closes
    // while the result is being made.
    const DocHandle srcDoc = DocHandle::ofSlot(src.Tag);
    VBArray<float> source;
    src.CopyFromFPDImage(source);
    VBArray<float> result(0, src.Xmax, 0, src.Ymax);
    if (f.library) {
        // A library failure shows its status and returns without a document; the own kernels
        // report their faults by throwing instead.
        if (!LibraryCallSucceeded((*f.library)(source.ppsa(), result.ppsa()), "ApplyKernelFilter")) return;
    } else {
        f.own(source, result);
    }
    // The same text serves as both the caption and the HISTORY line.
    const QString text = QString::fromLatin1(f.history);
    ShowFilteredDocument(srcDoc, result, text, text);
}

// ---- The program's own kernels ----

void BasRelief(const VBArray<float>& Source, VBArray<float>& Dest) {
    float lo = 0, hi = 0;
    // The library only reads the plane.
    const int32_t status = fpMinMax(const_cast<VBArray<float>&>(Source).ppsa(), &lo, &hi);
    // Any nonzero status aborts the filter as error 5, carrying the status text.
    if (status != 0) throw KorError(5, KOR::FPStatusText(status).toStdString(), "BasRelief");
    const double Max = hi;
    interior3(Source, Dest, [Max](const Neighbourhood& n) {
        const double s = n(0, 0);
        // With s = 10, left 8, above 6 and Max = 100: (2 + 4 + 100) / 2 = 53; any flat area gives
        // Max / 2.
        return ((s - n(-1, 0)) + (s - n(0, -1)) + Max) / 2;
    });
}

void FreiChenEdge(const VBArray<float>& Source, VBArray<float>& Dest) {
    static const Mask r1 = {{1, kRoot2, 1}, {0, 0, 0}, {-1, -kRoot2, -1}};
    static const Mask r2 = {{1, 0, -1}, {kRoot2, 0, -kRoot2}, {1, 0, -1}};
    freiChen(Source, Dest, r1, r2);
}

void FreiChenLine(const VBArray<float>& Source, VBArray<float>& Dest) {
    static const Mask r1 = {{0, 1, 0}, {-1, 0, -1}, {0, 1, 0}};
    static const Mask r2 = {{-1, 0, 1}, {0, 0, 0}, {1, 0, -1}};
    freiChen(Source, Dest, r1, r2);
}

void FreiChenPoint(const VBArray<float>& Source, VBArray<float>& Dest) {
    static const Mask r1 = {{1, -2, 1}, {-2, 4, -2}, {1, -2, 1}};
    static const Mask r2 = {{-2, 1, -2}, {1, 4, 1}, {-2, 1, -2}};
    freiChen(Source, Dest, r1, r2);
}

void FreiChenRipple(const VBArray<float>& Source, VBArray<float>& Dest) {
    static const Mask r1 = {{0, -1, kRoot2}, {1, 0, -1}, {-kRoot2, 1, 0}};
    static const Mask r2 = {{kRoot2, -1, 0}, {-1, 0, 1}, {0, 1, -kRoot2}};
    freiChen(Source, Dest, r1, r2);
}

void Emboss5x5(const VBArray<float>& Source, VBArray<float>& Dest) {
    // The weights add up to 32, so after the division by 32 a flat area keeps its value.
    static const double m[5][5] = {{-2, -5, -4, -1, 0},
                                   {-5, -10, -4, 2, 1},
                                   {-4, -4, 8, 12, 4},
                                   {-1, 2, 12, 14, 5},
                                   {0, 1, 4, 5, 2}};
    interior(Source, Dest, 2, [](const Neighbourhood& n, int&) {
        double sum = 0;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c) sum += m[r][c] * n(c - 2, r - 2);
        return sum / 32;
    });
}

void Emboss3x3(const VBArray<float>& Source, VBArray<float>& Dest) {
    // The weights add up to 2, so the halving leaves a flat area unchanged.
    static const Mask m = {{-2, 0, 0}, {-1, 1, 1}, {0, 1, 2}};
    interior3(Source, Dest, [](const Neighbourhood& n) { return response(m, n) / 2; });
}

void GradientKernel(const VBArray<float>& Source, VBArray<float>& Dest) {
    interior3(Source, Dest, [](const Neighbourhood& n) {
        const double s = n(0, 0);
        double best = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0) continue;
                // Diagonal neighbours are scaled before they are compared, so a flat patch of 10
                // gives |10 - 14.14| = 4.14 rather than 0.
                const double w = dx != 0 && dy != 0 ? kRoot2 : 1.0;
                best = std::max(best, std::fabs(s - w * n(dx, dy)));
            }
        return best;
    });
}

void LaplacianKernel(const VBArray<float>& Source, VBArray<float>& Dest) {
    static const Mask m = {{-1, -1, -1}, {-1, 8, -1}, {-1, -1, -1}};
    // The weights add up to 0, so a flat area comes out at 32767.
    interior3(Source, Dest, [](const Neighbourhood& n) { return response(m, n) + 32767; });
}

void PrewittKernel(const VBArray<float>& Source, VBArray<float>& Dest) {
    static const Mask r1 = {{-1, -1, -1}, {1, -2, 1}, {1, 1, 1}};
    static const Mask r2 = {{-1, 1, 1}, {-1, -2, 1}, {-1, 1, 1}};
    interior3(Source, Dest, [](const Neighbourhood& n) { return magnitude(r1, r2, n); });
}

void SobelKernel(const VBArray<float>& Source, VBArray<float>& Dest) {
    static const Mask r1 = {{-1, -2, -1}, {0, 0, 0}, {1, 2, 1}};
    // If the rows above and at the pixel are 0 and the row below is 10, r1 = 40 and r2 = 0, so the
    // magnitude is 40.
    static const Mask r2 = {{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}};
    interior3(Source, Dest, [](const Neighbourhood& n) { return magnitude(r1, r2, n); });
}

// ---- The noise filter ----

bool ApplyNoiseFilter(float Deviation) {
    mdiDoc& src = DocManagement::Docs(DocManagement::CurrentDoc);
    const DocHandle srcDoc = DocHandle::ofSlot(src.Tag);
    VBArray<float> source;
    src.CopyFromFPDImage(source);
    VBArray<float> result(0, src.Xmax, 0, src.Ymax);
    if (!LibraryCallSucceeded(fpNoise(source.ppsa(), result.ppsa(), Deviation), "Noise Filter")) return false;
    ShowFilteredDocument(srcDoc, result, QStringLiteral("Noise Filtered"),
                         QStringLiteral("Noise filter applied, deviation = ") +
                             NumberFormat::General(Deviation, NumberFormat::DecimalPoint::Dot));
    return true;
}

// ---- Shared ----

bool LibraryCallSucceeded(int32_t status, const char* procedure) {
    // Status 0 is the library's success; any other value is shown and reported as failure.
    if (status == 0) return true;
    Ui::get().msgBox(KOR::FPStatusText(status), Ui::Exclamation,
                     QStringLiteral("KOR for Windows: ") + QString::fromLatin1(procedure));
    return false;
}

bool ShowFilteredDocument(const DocHandle& Source, const VBArray<float>& Result, const QString& CaptionText,
                          const QString& History, const QString& Separator) {
    if (!Source.stillOpen()) return false;
    int16_t newSlot;
    {
        const mdiDoc& src = Source.require();
        // The block drops the source reference before anything else runs, because the source may
        // close while the new window is created.
        newSlot = DocManagement::CreateNewDocument(src.ImageWidth, src.ImageHeight, 0, itImageFrame);
    }
    // The new window's show lets events run: no half-made copy of a source
    // that went meanwhile is left.
    if (!Source.alive()) {
        DocManagement::DiscardHalfMade(newSlot);
        // Called here only for the closed-image message; its result is already known.
        Source.stillOpen();
        return false;
    }
    // The whole source is copied first and the plane is replaced afterwards; in the opposite order
    // the copy would overwrite Result.
    DocManagement::CopyDocument(Source.slot(), newSlot);
    const mdiDoc& src = Source.require();
    mdiDoc& made = DocManagement::Docs(newSlot);
    made.CopyToFPDImage(Result);
    // New document 7 from source 3 with ": " gives "[7] Sobel kernel applied: [3]".
    made.SetCaption(QStringLiteral("[%1] %2%3[%4]").arg(made.Number).arg(CaptionText, Separator).arg(src.Number));
    made.AddFITSHistory(History);
    // The document list is refreshed before the new image is displayed.
    DisplayPanel::get().UpdateDocList();
    made.DisplayImage(true, false, false, 0, 0);
    return true;
}

}  // namespace Filters
