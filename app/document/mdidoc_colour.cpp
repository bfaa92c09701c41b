// Colour planes of a document: conversions between luminance, hue and
// saturation and red, green and blue, pseudocolour, and the colour
// adjustments the colour tools apply.
#include "binder/binder.h"
#include "mdidoc.h"
#include "document/convolutions.h"
#include "base/procerror.h"
#include "base/mdistat.h"
#include "colorplaneops.h"
#include "convolutions.h"
#include "ui/ui.h"

namespace {

binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**)>
    saCombineRGBytes_to_LumSatHue{"libkor32fp.so", "saCombineRGBytes_to_LumSatHue"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, float, float, float, float, float, float, SAFEARRAY**,
                       SAFEARRAY**, SAFEARRAY**)>
    fpColor_CombineRGBImages_to_LumSatHue{"libkor32fp.so", "fpColor_CombineRGBImages_to_LumSatHue"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**)>
    fpColor_ConvertLumSatHue_to_RGBImages{"libkor32fp.so", "fpColor_ConvertLumSatHue_to_RGBImages"};
binder::Export<int32_t(SAFEARRAY**, float, float, float, float)> fpStretch{"libkor32fp.so", "fpStretch"};
binder::Export<int32_t(SAFEARRAY**, float)> fpFillSingle{"libkor32fp.so", "fpFillSingle"};
binder::Export<int32_t(SAFEARRAY**, float, float)> fpClip{"libkor32fp.so", "fpClip"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, float, float, float)> fpColorRGBBalance{
    "libkor32fp.so", "fpColorRGBBalance"};

// The colour members' own status table: 1 to 6, any other "Unspecified error".
QString statusText(int32_t status) {
    return status >= 1 && status <= 6 ? KOR::FPStatusText(status) : QStringLiteral("Unspecified error");
}

void colourError(const QString& text, const QString& where) {
    Ui::get().msgBox(QStringLiteral("An error : ") + text + where, Ui::OKOnly, QStringLiteral("KOR for Windows"));
}

const QString WhileConverting = QStringLiteral(" occurred while R/G/B to Lum/Hue/Sat.");

}  // namespace

bool mdiDoc::Color_ConvertLumHueSat_to_RGBImages(VBArray<float>& Red, VBArray<float>& Grn, VBArray<float>& Blu) {
    const int32_t status = fpColor_ConvertLumSatHue_to_RGBImages(FPDImage_.ppsa(), SatImage_.ppsa(),
                                                                 HueImage_.ppsa(), Red.ppsa(), Grn.ppsa(), Blu.ppsa());
    if (status != 0) colourError(statusText(status), WhileConverting);
    return status == 0;
}

void mdiDoc::Color_CombineRGBImages_to_LumHueSat(VBArray<float>& RedImage, VBArray<float>& GrnImage,
                                                 VBArray<float>& BluImage, float RedSky, float GrnSky, float BluSky,
                                                 float RedRat, float GrnRat, float BluRat) {
    const int32_t w = RedImage.ubound(1), h = RedImage.ubound(2);
    const auto shaped = [&](const VBArray<float>& p) {
        return p.dims() == 2 && p.lbound(1) == 0 && p.ubound(1) == w && p.lbound(2) == 0 && p.ubound(2) == h;
    };
    // Channels of one shape have every pixel written below: planes of that
    // shape already are not cleared first. A failed conversion leaves the
    // planes cleared all the same.
    const bool written = shaped(RedImage) && shaped(GrnImage) && shaped(BluImage);
    for (VBArray<float>* p : {&FPDImage_, &SatImage_, &HueImage_})
        if (!written || !shaped(*p)) p->redim2(0, w, 0, h);
    const int32_t status = fpColor_CombineRGBImages_to_LumSatHue(
        RedImage.ppsa(), GrnImage.ppsa(), BluImage.ppsa(), RedSky, GrnSky, BluSky, RedRat, GrnRat, BluRat,
        FPDImage_.ppsa(), SatImage_.ppsa(), HueImage_.ppsa());
    if (status != 0) {
        for (VBArray<float>* p : {&FPDImage_, &SatImage_, &HueImage_}) p->redim2(0, w, 0, h);
        colourError(statusText(status), WhileConverting);
    }
}

// The colour tools' own hue-saturation-lightness conversion from min/max
// normalised channels is described by no more than that, and no command
// reaches this member, so it reports that it is not available rather than
// guess a conversion.
void mdiDoc::Color_ConvertRGBImages_to_LumHueSat(VBArray<float>&, VBArray<float>&, VBArray<float>&, float, float,
                                                 float, float, float, float) {
    KOR::NotAvailable("Color_ConvertRGBImages_to_LumHueSat");
}

void mdiDoc::Color_CombineRGBytes_to_LumHueSat() {
    try {
        const int32_t status = saCombineRGBytes_to_LumSatHue(FPDImage_.ppsa(), SatImage_.ppsa(), HueImage_.ppsa(),
                                                             RedArray_.ppsa(), GrnArray_.ppsa(), BluArray_.ppsa());
        if (status != 0) colourError(statusText(status), WhileConverting);
    } catch (...) {
        KOR::ShowProcedureError("Color_CombineRGBytes_to_LumHueSat");
    }
}

// The statuses are not examined: every plane is the document's own size.
void mdiDoc::Color_GeneratePseudocolor(float blk, float Wht, float Sat, float BeginHue, float EndHue) {
    SatImage_.redim2(0, Xmax, 0, Ymax);
    fpStretch(FPDImage_.ppsa(), blk, Wht, BeginHue, EndHue);
    HueImage_ = FPDImage_;  // the stretched plane, at the document's size
    fpFillSingle(FPDImage_.ppsa(), 255.0f);
    fpFillSingle(SatImage_.ppsa(), Sat);
    ImageType = itColor;
}

namespace {

// The chrominance filtered as U and V, plane by plane. The status window's
// Cancel is hidden and events run once, before the work; a document closed
// then is left alone, and so is a document the caller does not filter.
template <typename Filter>
void filterChrominance(const std::weak_ptr<int>& alive, VBArray<float>& hue, VBArray<float>& sat,
                       const QString& caption, bool wanted, Filter filter) {
    KOR::StatusSession status(caption, 4, KOR::StatusSession::Button::Hidden);
    if (alive.expired() || !wanted) return;
    mdiStat& window = mdiStat::get();
    ColorOps::ConvertArraysHStoUV(hue, sat);
    window.setProgress(1);
    filter(hue);
    window.setProgress(2);
    filter(sat);
    window.setProgress(3);
    ColorOps::ConvertArraysUVtoHS(hue, sat);
    window.setProgress(4);
}

}  // namespace

void mdiDoc::Color_ColorSmoothing(float parameter) {
    filterChrominance(life_, HueImage_, SatImage_, QStringLiteral("Performing Color Smooth..."), parameter > 0.2f,
                      [parameter](VBArray<float>& plane) { Convolutions::ConvolveWithGaussian(plane, parameter, 1.0f); });
}

void mdiDoc::Color_ColorMedian(float parameter) {
    filterChrominance(life_, HueImage_, SatImage_, QStringLiteral("Performing Color Median..."), true,
                      [parameter](VBArray<float>& plane) { Convolutions::RankFilter(plane, parameter, 0.5f); });
}

void mdiDoc::Color_ShowChrominanceOnly(float ConstantValue) { FPDImage_.vec().assign(FPDImage_.size(), ConstantValue); }

void mdiDoc::Color_ColorSaturation(float SatParameter) { ColorOps::ColorSaturation(SatImage_, SatParameter); }

void mdiDoc::Color_ColorRolloff(float LC, float LR, float HC, float hr) {
    ColorOps::ColorRolloff(FPDImage_, SatImage_, LC, LR, hr, HC);
}

void mdiDoc::Color_ColorSaturationShaper(float blacklevel, float whitelevel, float highlightparameter,
                                         float shadowparameter) {
    ColorOps::ColorSaturationShaper(FPDImage_, SatImage_, blacklevel, whitelevel, highlightparameter,
                                    shadowparameter);
}

void mdiDoc::Color_RotateHue(float RotationInDegrees) { ColorOps::RotateHue(HueImage_, RotationInDegrees); }

void mdiDoc::Color_HueEqualization() { ColorOps::HueEqualization(HueImage_); }

void mdiDoc::Color_ColorUVBalance(float Uadjust, float Vadjust) {
    ColorOps::ConvertArraysHStoUV(HueImage_, SatImage_);
    ColorOps::ColorUVBalance(HueImage_, SatImage_, Uadjust, Vadjust);
    ColorOps::ConvertArraysUVtoHS(HueImage_, SatImage_);
}

void mdiDoc::Luminance_Clip(float Minimum, float Maximum) {
    const int32_t status = fpClip(FPDImage_.ppsa(), Minimum, Maximum);
    if (status != 0) colourError(QStringLiteral("Unspecified error"), QStringLiteral(" occurred in fpClip."));
}

void mdiDoc::Color_ColorRGBBalance(float RedMult, float GrnMult, float BluMult) {
    const int32_t status =
        fpColorRGBBalance(FPDImage_.ppsa(), SatImage_.ppsa(), HueImage_.ppsa(), RedMult, GrnMult, BluMult);
    if (status != 0) colourError(statusText(status), QStringLiteral(" occurred in fpColorRGBBalance."));
}
