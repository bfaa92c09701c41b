// The display road of a document: statistics, Black and White by the display
// mode, the 8-bit view (grey) or the three colour planes, and the histogram
// views the display panel reads. Sizing and drawing the window live in
// mdidoc_displaywindow.cpp.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

#include "binder/binder.h"
#include "displaypanel.h"
#include "docmanagement.h"
#include "gammacurve.h"
#include "error/korerror.h"
#include "mdidoc.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "base/overcores.h"
#include "safearray/safearray.h"
#include "ui/ui.h"

namespace {

binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, float, float)> saMapImage2View{"libkor32fp.so",
                                                                                "saMapImage2View"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, float, float, float)> saMapImage2ViewWithGamma{
    "libkor32fp.so", "saMapImage2ViewWithGamma"};
binder::Export<int32_t(SAFEARRAY**, float)> fpAddConst{"libkor32fp.so", "fpAddConst"};
binder::Export<int32_t(SAFEARRAY**, float)> fpMultConst{"libkor32fp.so", "fpMultConst"};
binder::Export<int32_t(SAFEARRAY**, float, float)> viewClip{"libkor32fp.so", "fpClip"};
binder::Export<int32_t(SAFEARRAY**, float, float, float, float)> viewStretch{"libkor32fp.so", "fpStretch"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpCopySingle2Byte{"libkor32fp.so", "fpCopySingle2Byte"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**)>
    viewLumSatHueToRGB{"libkor32fp.so", "fpColor_ConvertLumSatHue_to_RGBImages"};

// 1 / (monitor gamma x user gamma), kept as a Single.
float viewExponent(double gamma) { return float(1.0 / (double(KOR::MonitorGamma) * gamma)); }

template <typename T>
bool hasShape(const VBArray<T>& a, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2) {
    return a.dims() == 2 && a.lbound(1) == lo1 && a.ubound(1) == hi1 && a.lbound(2) == lo2 && a.ubound(2) == hi2;
}

// (0 To xmax, 0 To ymax), all zero; a plane of that shape is cleared in place.
void zeroPlane(VBArray<uint8_t>& a, int16_t xmax, int16_t ymax) {
    if (hasShape(a, 0, xmax, 0, ymax))
        a.fill(0);
    else
        a.redim2(0, xmax, 0, ymax);
}

void invert(uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = uint8_t(255 - p[i]);
}
void invert(VBArray<uint8_t>& a) { invert(a.data(), a.size()); }

// A two-dimensional descriptor over rows [y0, y0 + rows) of a plane that
// another array owns, so a library export works on that band in place.
template <typename T>
class BandView {
public:
    BandView(VBArray<T>& plane, size_t y0, size_t rows) {
        SAFEARRAY* s = sa();
        const size_t w = size_t(plane.ubound(1) - plane.lbound(1) + 1);
        s->cDims = 2;
        s->cbElements = sizeof(T);
        s->pvData = plane.data() + y0 * w;
        s->rgsabound[0] = {uint32_t(rows), plane.lbound(2) + int32_t(y0)};
        s->rgsabound[1] = {uint32_t(w), plane.lbound(1)};
        holder_ = s;
    }
    SAFEARRAY** ppsa() { return &holder_; }

private:
    SAFEARRAY* sa() { return reinterpret_cast<SAFEARRAY*>(desc_.data()); }
    alignas(SAFEARRAY) std::array<unsigned char, sizeof(SAFEARRAY) + sizeof(SAFEARRAYBOUND)> desc_{};
    SAFEARRAY* holder_ = nullptr;
};

// mdiDoc::MapColorToView band by band, on the cores: the same exports on rows of at
// most a few hundred kilobytes, so the work planes stay in cache and none of
// the image size is allocated or cleared per redraw. Every step is per pixel,
// so each pixel is the one the whole-plane road gives. False, having done
// nothing, when the planes do not share the view's shape (that road then
// runs as it always has).
bool mapColorToViewInBands(VBArray<float>& FPDImage_, VBArray<float>& SatImage_, VBArray<float>& HueImage_,
                           VBArray<uint8_t>& RedArray_, VBArray<uint8_t>& GrnArray_, VBArray<uint8_t>& BluArray_,
                           float Black, float White, double Gamma, bool Negative, int16_t Xmax, int16_t Ymax) {
    if (FPDImage_.dims() != 2) return false;
    const int32_t lo1 = FPDImage_.lbound(1), hi1 = FPDImage_.ubound(1);
    const int32_t lo2 = FPDImage_.lbound(2), hi2 = FPDImage_.ubound(2);
    if (lo1 != 0 || lo2 != 0 || hi1 != Xmax || hi2 != Ymax) return false;
    if (!hasShape(SatImage_, lo1, hi1, lo2, hi2) || !hasShape(HueImage_, lo1, hi1, lo2, hi2)) return false;
    for (VBArray<uint8_t>* plane : {&RedArray_, &GrnArray_, &BluArray_})
        if (!hasShape(*plane, 0, Xmax, 0, Ymax)) plane->redim2(0, Xmax, 0, Ymax);

    const size_t w = size_t(hi1 - lo1 + 1), h = size_t(hi2 - lo2 + 1);
    const size_t bandRows = std::max<size_t>(1, (size_t(1) << 15) / w);
    const size_t bands = (h + bandRows - 1) / bandRows;
    const float e = viewExponent(Gamma);
    const double black = Black, range = double(White) - double(Black), ex = e;
    const size_t pieces = w * h < 65536 ? 1 : std::min(Parallel::CoreCount(), bands);
    // Each worker takes the next band as it finishes one, so a core slowed by
    // other work holds up no fixed share of the image.
    std::atomic<size_t> nextBand{0};
    Parallel::ForPieces(pieces, pieces, [&](size_t, size_t, size_t) {
        const int32_t bw = int32_t(w) - 1, bh = int32_t(bandRows) - 1;
        VBArray<float> L(0, bw, 0, bh), R(0, bw, 0, bh), G(0, bw, 0, bh), B(0, bw, 0, bh);
        for (size_t band; (band = nextBand.fetch_add(1, std::memory_order_relaxed)) < bands;) {
            const size_t y0 = band * bandRows, rows = std::min(bandRows, h - y0);
            if (L.ubound(2) != int32_t(rows) - 1) {
                for (VBArray<float>* p : {&L, &R, &G, &B}) p->redim2(0, bw, 0, int32_t(rows) - 1);
            } else {
                R.fill(0.0f);
                G.fill(0.0f);
                B.fill(0.0f);
            }
            BandView<float> lum(FPDImage_, y0, rows), sat(SatImage_, y0, rows), hue(HueImage_, y0, rows);
            SAFEARRAY** l = lum.ppsa();
            if (e != 1.0f) {
                std::copy_n(FPDImage_.data() + y0 * w, rows * w, L.data());
                fpAddConst(L.ppsa(), -Black);
                fpMultConst(L.ppsa(), 1.0f / (White - Black));
                viewClip(L.ppsa(), 0.0f, 1.0f);
                float* p = L.data();
                GammaCurve::Apply(p, rows * w, black, range, ex);
                l = L.ppsa();
            }
            viewLumSatHueToRGB(l, sat.ppsa(), hue.ppsa(), R.ppsa(), G.ppsa(), B.ppsa());
            for (VBArray<float>* plane : {&R, &G, &B}) viewStretch(plane->ppsa(), Black, White, 0.0f, 255.0f);
            BandView<uint8_t> red(RedArray_, y0, rows), grn(GrnArray_, y0, rows), blu(BluArray_, y0, rows);
            fpCopySingle2Byte(R.ppsa(), red.ppsa());
            fpCopySingle2Byte(G.ppsa(), grn.ppsa());
            fpCopySingle2Byte(B.ppsa(), blu.ppsa());
            if (Negative)
                for (VBArray<uint8_t>* plane : {&RedArray_, &GrnArray_, &BluArray_})
                    invert(plane->data() + y0 * w, rows * w);
        }
    });
    return true;
}

}  // namespace

bool mdiDoc::isCurrent() const { return Tag != 0 && Tag == DocManagement::CurrentDoc; }

bool mdiDoc::DisplayImage(bool PixelValuesHaveChanged, bool ImageDimensionsHaveChanged, bool CoerceBlackWhite,
                          float CoerceBlackTo, float CoerceWhiteTo) {
    BusyCursor hourglass;
    const bool displayedBefore = PreviouslyDisplayed;
    // The panel mirrors the current document; another document keeps its own values.
    const bool current = isCurrent();
    if (current) DisplayPanel::get().GetCurrentDisplayValues();

    if (!displayedBefore || PixelValuesHaveChanged) {
        ImageStatistics();
        Display_SetBlackWhiteByMode();
    }
    if (CoerceBlackWhite) {
        Black = CoerceBlackTo;
        White = CoerceWhiteTo;
    }
    Display_CheckBlackWhite();
    if (current) {
        // The panel's redraw lets events run; one may close this window.
        std::weak_ptr<int> alive = life_;
        DisplayPanel::get().UpdateViewHistogram(Black, White);
        if (alive.expired()) return false;
    }
    Display_ByteArrays();

    if (!displayedBefore || ImageDimensionsHaveChanged ||
        (ToolManagement::AllowAutoSize() && KOR::AutoSizeWhenZoomed))
        Display_SizeDisplay();
    else
        Display_FitChunkToWindow();

    if (!drawChunk()) return false;  // the window was closed meanwhile
    Draw_RedrawMyGlyphs(ToolManagement::ActiveTool);
    PreviouslyDisplayed = true;
    return true;
}

// Errors leave Black and White as they are. A document that is not the
// current one takes nothing from the panel: it keeps its levels in the
// panel's two modes.
void mdiDoc::Display_SetBlackWhiteByMode() {
    DisplayPanel& panel = DisplayPanel::get();
    const bool current = isCurrent();
    try {
        if (current) panel.GetCurrentDisplayValues();
    } catch (...) {
    }
    try {
        switch (DisplayMode) {
            case dmAutoScale: ImageStatistics_GetNewBlackAndWhite(LoPoint, HiPoint, Black, White); break;
            case dmAutoMinMax:
                Black = MinFPD;
                White = MaxFPD;
                break;
            case dmBlackWhite:
                if (current) panel.GetDefaultBlackWhite(Black, White);
                break;
            case dmUserBlackWhite:
                if (current) panel.GetUserBlackWhite(Black, White);
                break;
            default: break;
        }
    } catch (...) {
    }
}

// A pair still equal after the mean's widening (the mean is small beside the
// levels' magnitude) is widened by a thousandth of the level, as a flat image
// is, so the mapping never meets an empty range.
void mdiDoc::Display_CheckBlackWhite() {
    float d = Mean / 1000.0f;
    if (0.000001f >= d) d = 0.000001f;
    if (Black == White) {
        const float level = Black;
        Black = level - d;
        White = level + d;
        if (Black == White) {
            const float e = std::fabs(level) / 1000.0f;
            Black = level - e;
            White = level + e;
        }
    }
    if (Black > White) std::swap(Black, White);
}

void mdiDoc::Display_ByteArrays() {
    if (Gamma == 0) Gamma = 1.0;
    if (KOR::MonitorGamma == 0) KOR::MonitorGamma = 1;
    const float e = viewExponent(Gamma);

    if (ImageType != itColor) {
        if (ViewArray_.dims() != 2 || ViewArray_.ubound(1) != Xmax || ViewArray_.ubound(2) != Ymax)
            ViewArray_.redim2(0, Xmax, 0, Ymax);
        const int32_t status = e == 1.0f ? saMapImage2View(FPDImage_.ppsa(), ViewArray_.ppsa(), Black, White)
                                         : saMapImage2ViewWithGamma(FPDImage_.ppsa(), ViewArray_.ppsa(), Black,
                                                                    White, e);
        if (Negative) invert(ViewArray_);
        if (status != 0)
            Ui::get().msgBox(QStringLiteral("Display_ByteArrays: Result<>0."), Ui::OKOnly,
                             QStringLiteral("Korvane error message."));
        return;
    }
    // Every pixel of the colour planes is written below when the planes share
    // the view's shape, so they are cleared only when reshaped or when the
    // mapping cannot cover them. The grey view plane stays blank.
    if (mapColorToViewInBands(FPDImage_, SatImage_, HueImage_, RedArray_, GrnArray_, BluArray_, Black, White, Gamma,
                               Negative, Xmax, Ymax)) {
        if (hasShape(ViewArray_, 0, Xmax, 0, Ymax))
            ViewArray_.fill(Negative ? 255 : 0);
        else {
            ViewArray_.redim2(0, Xmax, 0, Ymax);
            if (Negative) ViewArray_.fill(255);
        }
        return;
    }
    for (VBArray<uint8_t>* plane : {&ViewArray_, &RedArray_, &GrnArray_, &BluArray_}) zeroPlane(*plane, Xmax, Ymax);
    MapColorToView();
    if (Negative) {
        invert(ViewArray_);
        invert(RedArray_);
        invert(GrnArray_);
        invert(BluArray_);
    }
}

// Library statuses on this road are not examined.
void mdiDoc::MapColorToView() {
    VBArray<float> L = FPDImage_;
    const int32_t lo1 = FPDImage_.lbound(1), hi1 = FPDImage_.ubound(1);
    const int32_t lo2 = FPDImage_.lbound(2), hi2 = FPDImage_.ubound(2);
    VBArray<float> R(lo1, hi1, lo2, hi2), G(lo1, hi1, lo2, hi2), B(lo1, hi1, lo2, hi2);

    const float e = viewExponent(Gamma);
    if (e != 1.0f) {
        fpAddConst(L.ppsa(), -Black);
        fpMultConst(L.ppsa(), 1.0f / (White - Black));
        viewClip(L.ppsa(), 0.0f, 1.0f);
        const double black = Black, range = double(White) - double(Black), ex = e;
        float* p = L.data();
        Parallel::OverCores(L.size(), [=](size_t b, size_t end) {
            GammaCurve::Apply(p + b, end - b, black, range, ex);
        });
    }
    viewLumSatHueToRGB(L.ppsa(), SatImage_.ppsa(), HueImage_.ppsa(), R.ppsa(), G.ppsa(), B.ppsa());
    for (VBArray<float>* plane : {&R, &G, &B}) viewStretch(plane->ppsa(), Black, White, 0.0f, 255.0f);
    fpCopySingle2Byte(R.ppsa(), RedArray_.ppsa());
    fpCopySingle2Byte(G.ppsa(), GrnArray_.ppsa());
    fpCopySingle2Byte(B.ppsa(), BluArray_.ppsa());
}

// Levels far outside the histogram on either side are replaced by a tenth of
// the limit, so they stay whole numbers and every bin falls outside.
void mdiDoc::ImageStatistics_ViewHistogram(VBArray<float>& Lo2HiHisto, float blk, float Wht) const {
    const int32_t U = BigHisto_.ubound();
    const int32_t L0 = Lo2HiHisto.lbound(), U0 = Lo2HiHisto.ubound();
    Lo2HiHisto.fill(0);
    if (MinFPD == MaxFPD) {
        const int32_t mid = (U0 - L0) / 2;
        if (mid < L0 || mid > U0) throw KorError::standard(9, "ImageStatistics_ViewHistogram");
        double total = 0;
        for (int32_t i = BigHisto_.lbound(); i <= U; ++i) total += BigHisto_(i);
        Lo2HiHisto(mid) = float(total);
        return;
    }
    const float range = MaxFPD - MinFPD;
    const float lo = float(double(float((double(blk) - MinFPD) / range)) * U);
    const float hi = float(double(U) * double(float((double(Wht) - MinFPD) / range)));
    auto bin = [](float v) -> int64_t {
        if (v < -2000000000.0f) return -200000000;
        if (v > 2000000000.0f) return 200000000;
        return int64_t(std::nearbyint(double(v)));
    };
    int64_t LoBin = bin(lo), HiBin = bin(hi);
    if (LoBin == HiBin) {
        --LoBin;
        ++HiBin;
    }
    const float s = float(double(U0 - L0) / double(HiBin - LoBin));
    for (int32_t i = BigHisto_.lbound(); i <= U; ++i) {
        const double k = std::nearbyint(double(s) * double(i - LoBin));
        if (k >= L0 && k <= U0) Lo2HiHisto(int32_t(k)) += float(BigHisto_(i));
    }
}

void mdiDoc::ImageStatistics_LilHisto(VBArray<float>& LilHisto) const {
    // The bins are counted from 0: a caller's array that starts elsewhere, or
    // a fold that would reach past its end, is refused before anything is written.
    if (LilHisto.dims() != 1 || BigHisto_.dims() != 1 || LilHisto.lbound() != 0 ||
        BigHisto_.ubound() <= BigHisto_.lbound())
        throw KorError::standard(9, "ImageStatistics_LilHisto");
    const float s = float(double(LilHisto.ubound() - LilHisto.lbound()) /
                          double(BigHisto_.ubound() - BigHisto_.lbound()));
    const double first = std::nearbyint(double(s) * BigHisto_.lbound());
    const double last = std::nearbyint(double(s) * BigHisto_.ubound());
    if (!(first >= 0 && last <= LilHisto.ubound())) throw KorError::standard(9, "ImageStatistics_LilHisto");
    LilHisto.fill(0);
    for (int32_t i = BigHisto_.lbound(); i <= BigHisto_.ubound(); ++i)
        LilHisto(int32_t(std::nearbyint(double(s) * i))) += float(BigHisto_(i));
}
