// Measurements on the working plane, the star-measurement and filter
// wrappers, the geometric helpers and the diagnostics.
#include <QMdiSubWindow>
#include <cmath>

#include "base/numberformat.h"
#include "docengines.h"
#include "error/korerror.h"
#include "mdidoc.h"
#include "mdidocwindow.h"
#include "fileio/photometry.h"
#include "imagestatus.h"
#include "base/procerror.h"
#include "ui/ui.h"

// Sampling errors (an end before the start, a sample outside the image) give
// false; start = end leaves the one element holding the pixel at that point.
bool mdiDoc::LineProfile(float X1, float Y1, float X2, float Y2, bool ProfileX, VBArray<float>& ProfileArray) {
    // Along y the roles of x and y are exchanged.
    const float a1 = ProfileX ? X1 : Y1, b1 = ProfileX ? Y1 : X1;
    const float a2 = ProfileX ? X2 : Y2, b2 = ProfileX ? Y2 : X2;
    // Maps a position along the profile back to image x and y. An out-of-image sample raises error
    // 9, which the catch below turns into false, leaving earlier elements filled.
    auto pixel = [&](int32_t a, int32_t b) {
        const int32_t x = ProfileX ? a : b, y = ProfileX ? b : a;
        if (x < 0 || y < 0 || x > FPDImage_.ubound(1) || y > FPDImage_.ubound(2))
            throw KorError::standard(9, "LineProfile");
        return FPDImage_(x, y);
    };
    try {
        // Rounding is to the nearest integer with ties to even under the default mode, so 2.5
        // gives 2 and 3.5 gives 4.
        const int32_t start = int32_t(std::nearbyint(a1)), end = int32_t(std::nearbyint(a2));
        if (end < start) return false;
        // The array is indexed from start to end, not from 0, so ProfileArray(a) is the sample at
        // position a along the axis.
        ProfileArray.redim({start}, {end});
        if (end == start) {
            ProfileArray(start) = pixel(start, int32_t(std::nearbyint(b1)));
            return false;
        }
        // The cross coordinate steps linearly. From (10, 4) to (14, 6) the slope is 0.5, so a = 12
        // samples b = round(5) = 5.
        const float slope = (b2 - b1) / float(end - start);
        for (int32_t a = start; a <= end; ++a)
            ProfileArray(a) = pixel(a, int32_t(std::nearbyint(float(a - start) * slope + b1)));
        return true;
    } catch (...) {
        return false;
    }
}

// The star measurement kernel on the working plane and its aspect ratio.
bool mdiDoc::Photometry_StarProfile(float Xcen, float Ycen, float Rad, VBArray<float>& ProfileRad,
                                    VBArray<float>& ProfilePV) {
    // Each star-measurement wrapper passes the working plane and the document's AspectRatio to the
    // Photometry kernel and returns its results through the reference arguments.
    return Photometry::StarProfile(FPDImage_, Xcen, Ycen, AspectRatio, Rad, ProfileRad, ProfilePV);
}
bool mdiDoc::Photometry_Roundness(float Xcen, float Ycen, float Aper, float& SigX, float& SigY, float& SigSS,
                                  float& SigOS) {
    return Photometry::Roundness(FPDImage_, Xcen, Ycen, AspectRatio, Aper, SigX, SigY, SigSS, SigOS);
}
bool mdiDoc::Photometry_Centroid(float DRad, float& Xcen, float& Ycen) {
    return Photometry::Centroid(FPDImage_, AspectRatio, DRad, Xcen, Ycen);
}
bool mdiDoc::Photometry_Sigma(float Xcen, float Ycen, float Aper, float InnAnn, float OutAnn, float& sigma) {
    return Photometry::Sigma(FPDImage_, Xcen, Ycen, AspectRatio, Aper, InnAnn, OutAnn, sigma);
}
bool mdiDoc::Photometry_StarBrightness(float Xcen, float Ycen, float DiaRad, float AnnInnRad, float AnnOutRad,
                                       float& StSum, int32_t& StPix, float& SkSum, int32_t& SkPix,
                                       float& StarMax) {
    return Photometry::StarBrightness(FPDImage_, Xcen, Ycen, AspectRatio, DiaRad, AnnInnRad, AnnOutRad, StSum,
                                      StPix, SkSum, SkPix, StarMax);
}
bool mdiDoc::Photometry_SoftAperture(float Xcen, float Ycen, float DiaRad, float AnnInnRad, float AnnOutRad,
                                     float& StSum, float& StPix, float& SkSum, float& SkPix, float& StarMax) {
    return Photometry::SoftAperture(FPDImage_, Xcen, Ycen, AspectRatio, DiaRad, AnnInnRad, AnnOutRad, StSum, StPix,
                                    SkSum, SkPix, StarMax);
}

// Wavelet filters on the working plane (the luminance of a colour image), by
// the engines app/multiscale installs.
float mdiDoc::Wavelet_GaussianNoiseEstimate(int16_t Jmax, float& guesstimate) {
    // Each wavelet wrapper fetches its engine through DocEngines::require on every call and runs
    // it on FPDImage_, so results reach the caller only through the reference arguments.
    const auto& estimate =
        DocEngines::require(DocEngines::engines().WaveletGaussianNoiseEstimate, "WaveletGaussianNoiseEstimate");
    return estimate(FPDImage_, Jmax, guesstimate);
}
void mdiDoc::Wavelet_MultiResolutionSupportImage(int16_t Jmax, float& guesstimate) {
    const auto& support = DocEngines::require(DocEngines::engines().WaveletMultiResolutionSupportImage,
                                              "WaveletMultiResolutionSupportImage");
    support(FPDImage_, Jmax, guesstimate);
}
void mdiDoc::Wavelet_NoiseFilter(int16_t Jmax, VBArray<float>& inc, VBArray<float>& Wc, VBArray<float>& enh,
                                 int16_t NoiseType, int16_t ZapDeltas, int16_t Enhance, int16_t AddNoise) {
    const auto& filter = DocEngines::require(DocEngines::engines().WaveletNoiseFilter, "WaveletNoiseFilter");
    filter(FPDImage_, Jmax, inc, Wc, enh, NoiseType, ZapDeltas, Enhance, AddNoise);
}
void mdiDoc::Wavelet_SpatialFilter(int16_t Jmax, VBArray<float>& inc, VBArray<float>& Wc, bool NoRings) {
    const auto& filter = DocEngines::require(DocEngines::engines().WaveletSpatialFilter, "WaveletSpatialFilter");
    filter(FPDImage_, Jmax, inc, Wc, NoRings);
}

// The calibration steps app/calibration installs.
void mdiDoc::AutoCalibrate() { DocEngines::require(DocEngines::engines().Calibrate, "Calibrate")(FPDImage_); }

// The centroid moves local copies of the position; inner and outer do not
// enter the result.
float mdiDoc::Elongation(float StarX, float StarY, float StarD, float inner, float outer) {
    (void)inner;
    (void)outer;
    // 999 marks a failed centroid or roundness. The roundness is measured at the centroid's
    // refined position.
    if (!Photometry_Centroid(StarD, StarX, StarY)) return 999;
    float SigX = 0, SigY = 0, SigSS = 0, SigOS = 0;
    if (!Photometry_Roundness(StarX, StarY, StarD, SigX, SigY, SigSS, SigOS)) return 999;
    // Widths that sum to 0: VB's division error, 6 for 0 / 0.
    auto quotient = [](float n, float d) {
        if (d == 0) throw KorError::standard(n == 0 ? 6 : 11, "Elongation");
        return n / d;
    };
    // e1 compares the x and y widths and e2 the two diagonal widths. SigX 3 and SigY 1 give e1 =
    // 0.5, and equal diagonal widths give e2 = 0, so the result is 0.5.
    const float e1 = quotient(SigX - SigY, SigX + SigY), e2 = quotient(SigOS - SigSS, SigOS + SigSS);
    return std::sqrt(e1 * e1 + e2 * e2);
}

// Theta is in degrees within 0..360, with 57.2958 degrees per radian. The arctangent gives
// -90..90, adding 180 moves negative X into the left quadrants, and adding 360 lifts the rest:
// (-1, -1) gives 225 and (1, -1) gives 315. The origin gives rho 0 and theta 0.
void mdiDoc::Rect2Polar(float X, float Y, float& rho, float& theta) {
    rho = std::sqrt(X * X + Y * Y);
    if (X != 0) {
        theta = float(std::atan(double(Y) / double(X)) * 57.2958);
        if (X < 0) theta += 180;
        if (theta < 0) theta += 360;
    } else {
        theta = Y > 0 ? 90.0f : Y < 0 ? 270.0f : 0.0f;
    }
}

void mdiDoc::Polar2Rect(float rho, float& theta, float& X, float& Y) {
    // The caller's theta is overwritten with its value in radians (0.0174532 per degree), so
    // calling twice with the same variable converts twice. rho 2 at 90 degrees gives X near 0 and
    // Y near 2.
    theta = float(theta * 0.0174532);
    X = float(rho * std::cos(double(theta)));
    Y = float(rho * std::sin(double(theta)));
}

namespace {

// Values outside the listed constants are reported as undefined.
QString imageTypeName(int32_t t) {
    switch (t) {
    case itNone: return QStringLiteral(" itNone = 0");
    case itImageFrame: return QStringLiteral("itImageFrame = 1");
    case itDarkFrame: return QStringLiteral("itDarkFrame = 2");
    case itFlatFrame: return QStringLiteral("itFlatFrame = 3");
    case itBiasFrame: return QStringLiteral("itBiasFrame = 4");
    case itFlatDarkFrame: return QStringLiteral("itFlatDarkFrame = 5");
    case itFFT: return QStringLiteral("itFFT = 6");
    case itColor: return QStringLiteral("itColor = 7");
    case itDefectMap: return QStringLiteral("itDefectMap = 8");
    case itFPDImage: return QStringLiteral("itFPDImage = 9");
    case itRGBcolor: return QStringLiteral("itRGBcolor = 10");
    case itHSLColor: return QStringLiteral("itHSLColor = 11");
    case itBayer: return QStringLiteral("itBayer = 12");
    case itColorFITS: return QStringLiteral("itColorFITS = 13");
    case itColorDark: return QStringLiteral("itColorDark = 14");
    case itTIFF16: return QStringLiteral("itTIFF16 = 15");
    case itDevelop: return QStringLiteral("itDevelop = 99");
    default: return QStringLiteral("undefined");
    }
}

QString displayModeName(int32_t m) {
    switch (m) {
    case dmAutoScale: return QStringLiteral("dmAutoScale");
    case dmAutoMinMax: return QStringLiteral("dmAutoMinMax");
    case dmBlackWhite: return QStringLiteral("dmBlackWhite");
    case dmUserBlackWhite: return QStringLiteral("dmUserBlackWhite");
    default: return QStringLiteral("undefined");
    }
}

}  // namespace

// Gathers the document's levels, window geometry and chunk state into one message box.
void mdiDoc::Tattletale(const QString& strOrigin) {
    const QString nl = QStringLiteral("\r\n");
    auto num = [](auto v) { return NumberFormat::General(v); };
    QString t;
    t += QStringLiteral("Called by: ") + strOrigin + nl;
    t += QStringLiteral("Image: ") + Caption() + nl;
    t += QStringLiteral("ImageType: ") + imageTypeName(ImageType) + nl;
    t += QStringLiteral("DisplayMode: ") + displayModeName(DisplayMode) + nl;
    t += QStringLiteral("LoPoint: ") + num(LoPoint) + nl;
    t += QStringLiteral("HiPoint: ") + num(HiPoint) + nl;
    t += QStringLiteral("MinFPD: ") + num(MinFPD) + nl;
    t += QStringLiteral("MaxFPD: ") + num(MaxFPD) + nl;
    t += QStringLiteral("Black: ") + num(Black) + nl;
    t += QStringLiteral("White: ") + num(White) + nl;
    t += QStringLiteral("Gamma: ") + num(Gamma) + nl;
    t += QStringLiteral("Negative: ") + ImageStatus::Truth(Negative) + nl + nl;
    QMdiSubWindow* sub = window_.data();
    // Window sizes are reported as pixels multiplied by 15.
    const int tw = 15;
    // Without a window, an empty rectangle and size make every geometry line read 0.
    const QRect outer = sub ? sub->geometry() : QRect();
    const QSize inner = sub && sub->widget() ? sub->widget()->size() : QSize();
    t += QStringLiteral("Left: ") + QString::number(outer.x() * tw) + nl;
    t += QStringLiteral("Top: ") + QString::number(outer.y() * tw) + nl;
    t += QStringLiteral("Width: ") + QString::number(outer.width() * tw) + nl;
    t += QStringLiteral("Height: ") + QString::number(outer.height() * tw) + nl;
    t += QStringLiteral("ScaleWidth: ") + QString::number(inner.width() * tw) + nl;
    t += QStringLiteral("ScaleHeight: ") + QString::number(inner.height() * tw) + nl;
    t += QStringLiteral("ChunkHeight: ") + QString::number(ChunkHeight) + nl;
    t += QStringLiteral("ChunkWidth: ") + QString::number(ChunkWidth) + nl;
    t += QStringLiteral("StartOffsetX: ") + QString::number(StartOffsetX) + nl;
    t += QStringLiteral("StartOffsetY: ") + QString::number(StartOffsetY) + nl;
    t += QStringLiteral("EndOffsetX: ") + QString::number(EndOffsetX) + nl;
    t += QStringLiteral("EndOffsetY: ") + QString::number(EndOffsetY) + nl;
    t += QStringLiteral("CenterX: ") + QString::number(CenterX) + nl;
    t += QStringLiteral("CenterY: ") + QString::number(CenterY) + nl;
    t += QStringLiteral("PreviouslyDisplayed: ") + ImageStatus::Truth(PreviouslyDisplayed) + nl;
    Ui::get().msgBox(t, Ui::OKOnly, QStringLiteral("Doc(%1).Tattletale").arg(Number));
}

void mdiDoc::Bayer_ColorBalance(bool, VBArray<float>&, VBArray<float>&, VBArray<float>&) {
    Ui::get().msgBox(QStringLiteral("Doc().Bayer_ColorBalance was called."), Ui::OKOnly,
                     QStringLiteral("Debugging message"));
}
