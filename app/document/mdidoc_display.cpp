// The display road of a document: statistics, Black and White by the display
// mode, the 8-bit view (grey) or the three colour planes, and the histogram
// views the display panel reads. Sizing and drawing the window live in
// mdidoc_displaywindow.cpp.
#include <algorithm>
#include <cmath>
#include <vector>

#include "binder/binder.h"
#include "displaypanel.h"
#include "docmanagement.h"
#include "error/korerror.h"
#include "mdidoc.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "shell/overcores.h"
#include "ui/ui.h"

namespace {

binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, float, float)> saMapImage2View{"libkor32fp.so",
                                                                                "saMapImage2View"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, float, float, float)> saMapImage2ViewWithGamma{
    "libkor32fp.so", "saMapImage2ViewWithGamma"};
binder::Export<int32_t(SAFEARRAY**, float)> fpAddConst{"libkor32fp.so", "fpAddConst"};
binder::Export<int32_t(SAFEARRAY**, float)> fpMultConst{"libkor32fp.so", "fpMultConst"};
binder::Export<int32_t(SAFEARRAY**, float, float)> fpClip{"libkor32fp.so", "fpClip"};
binder::Export<int32_t(SAFEARRAY**, float, float, float, float)> fpStretch{"libkor32fp.so", "fpStretch"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpCopySingle2Byte{"libkor32fp.so", "fpCopySingle2Byte"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**)>
    fpColor_ConvertLumSatHue_to_RGBImages{"libkor32fp.so", "fpColor_ConvertLumSatHue_to_RGBImages"};

// 1 / (monitor gamma x user gamma), kept as a Single.
float viewExponent(double gamma) { return float(1.0 / (double(KOR::MonitorGamma) * gamma)); }

// (0 To xmax, 0 To ymax), all zero; a plane of that shape is cleared in place.
void zeroPlane(VBArray<uint8_t>& a, int16_t xmax, int16_t ymax) {
    if (a.dims() == 2 && a.lbound(1) == 0 && a.lbound(2) == 0 && a.ubound(1) == xmax && a.ubound(2) == ymax)
        a.fill(0);
    else
        a.redim2(0, xmax, 0, ymax);
}

void invert(VBArray<uint8_t>& a) {
    for (uint8_t& b : a.vec()) b = uint8_t(255 - b);
}

}  // namespace

bool mdiDoc::isCurrent() const { return Tag != 0 && Tag == DocManagement::CurrentDoc; }

void mdiDoc::DisplayImage(bool PixelValuesHaveChanged, bool ImageDimensionsHaveChanged, bool CoerceBlackWhite,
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
        if (alive.expired()) return;
    }
    Display_ByteArrays();

    if (!displayedBefore || ImageDimensionsHaveChanged ||
        (ToolManagement::AllowAutoSize() && KOR::AutoSizeWhenZoomed))
        Display_SizeDisplay();
    else
        Display_FitChunkToWindow();

    if (!drawChunk()) return;  // the window was closed meanwhile
    Draw_RedrawMyGlyphs(ToolManagement::ActiveTool);
    PreviouslyDisplayed = true;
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
        fpClip(L.ppsa(), 0.0f, 1.0f);
        const double black = Black, range = double(White) - double(Black), ex = e;
        float* p = L.data();
        Parallel::OverCores(L.size(), [=](size_t b, size_t end) {
            for (size_t i = b; i < end; ++i) p[i] = float(black + range * std::pow(double(p[i]), ex));
        });
    }
    fpColor_ConvertLumSatHue_to_RGBImages(L.ppsa(), SatImage_.ppsa(), HueImage_.ppsa(), R.ppsa(), G.ppsa(),
                                          B.ppsa());
    for (VBArray<float>* plane : {&R, &G, &B}) fpStretch(plane->ppsa(), Black, White, 0.0f, 255.0f);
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
