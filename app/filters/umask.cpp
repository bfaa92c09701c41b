#include "umask.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "binder/binder.h"
#include "base/procerror.h"
#include "error/korerror.h"
#include "settings/toolregistry.h"
#include "base/statussession.h"
#include "ui/ui.h"

namespace UMask {

MaskType CurrentMaskType = umGaussian;
std::array<float, 3> Params{0.0f, 0.0f, -1.0f};
QString BlurUMType;
QString SmoothBackgroundUMType;

namespace {

const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, float, int32_t, SAFEARRAY**, float, int32_t, float, float)>
    fpCross{"libkor32fp.so", "fpCross"};

bool positiveFinite(float v) { return std::isfinite(v) && v > 0; }

// Half-width of the stretched profiles: b rounded half to even, no further
// than Limit (a b too large for an integer lies beyond it too).
int32_t roundedHalfWidth(float b, int32_t Limit) {
    const double r = std::nearbyint(double(b));
    return r >= double(Limit) ? Limit : int32_t(r);
}

// First n >= 1 whose rounded weight is below 0.001, or Limit when none is
// before it.
int32_t gaussianHalfWidth(double twoSigma2, int32_t Limit) {
    int32_t n = 1;
    while (n < Limit && !(float(std::exp(-double(n) * n / twoSigma2)) < 0.001f)) ++n;
    return n;
}

// The sum of the weights an output position n of an axis of size len applies,
// source position ascending, as the library divides by it.
float appliedSum(const Profile& p, int64_t x, int64_t len) {
    const int64_t h = p.HalfWidth;
    if (x >= h && x + h <= len - 1) return p.Sum;
    float s = 0.0f;
    for (int64_t m = std::max<int64_t>(0, x - h); m <= std::min(len - 1, x + h); ++m)
        s = s + p.Weights[size_t(h + x - m)];
    return s;
}

// 11 when any divisor of the axis is 0; only the positions near the edges
// have sums of their own.
void requireDivisors(const Profile& p, int64_t len) {
    const int64_t h = p.HalfWidth;
    for (int64_t x = 0; x < len; ++x) {
        if (x == h && x + h <= len - 1 && len - 1 - h > x) x = len - 1 - h;  // the inside positions share Sum
        if (appliedSum(p, x, len) == 0.0f) throw KorError::standard(11, "UMask.ConvolveProfiles");
    }
}

}  // namespace

Profile BuildProfile(int32_t Type, float Radius, float Scale, int32_t Limit) {
    Limit = std::max(Limit, 1);
    std::vector<double> half;  // weight(0..h)
    auto stretched = [&](double factor, auto weight) {
        const float b = float(double(Radius) * factor * double(Scale));
        if (b == 0.0f) throw KorError::standard(6, "UMask.ApplyUnsharpMask");  // 0 / 0 at i = 0
        const int32_t h = roundedHalfWidth(b, Limit);
        for (int32_t i = 0; i <= h; ++i) half.push_back(weight(double(i), double(b)));
    };
    switch (Type) {
    case umBoxcar: {
        const float b = float(double(Radius) * 1.41 * double(Scale));
        const double r = std::nearbyint(double(b));
        const int32_t h = roundedHalfWidth(b, Limit);
        half.assign(size_t(h) + 1, 1.0);
        if (r <= double(Limit)) half[size_t(h)] = 1.0 - (r - double(b));
        break;
    }
    case umParabolic:
        stretched(2.4, [](double i, double b) { return 1.0 - (i / b) * (i / b); });
        break;
    case umGaussian: {
        const float sigma = float(Scale * Radius);
        const double twoSigma2 = 2.0 * double(sigma) * double(sigma);
        if (twoSigma2 == 0) throw KorError::standard(11, "UMask.ApplyUnsharpMask");
        const int32_t h = gaussianHalfWidth(twoSigma2, Limit);
        for (int32_t i = 0; i <= h; ++i) half.push_back(std::exp(-double(i) * i / twoSigma2));
        break;
    }
    case umTriangular:
        stretched(2.4, [](double i, double b) { return 1.0 - i / b; });
        break;
    case umPowerLaw:
        stretched(2.4, [](double i, double b) { return 1.0 - std::sqrt(i / b); });
        break;
    case umCosine:
        stretched(2.4, [](double i, double b) { return std::cos(i * 1.5708 / b); });
        break;
    default:
        throw KorError::standard(9, "UMask.ApplyUnsharpMask");
    }
    Profile p;
    p.HalfWidth = int32_t(half.size()) - 1;
    const size_t h = size_t(p.HalfWidth);
    p.Weights.resize(2 * h + 1);
    for (size_t i = 0; i <= h; ++i) p.Weights[h + i] = p.Weights[h - i] = float(half[i]);
    for (float w : p.Weights) p.Sum = p.Sum + w;
    return p;
}

QString StatusCaption(int32_t activeTool) {
    switch (activeTool) {
    case ToolManagement::ttDDP:
        return QStringLiteral("Performing DDP");
    case ToolManagement::ttBlur:
        return QStringLiteral("Applying ") + BlurUMType + QStringLiteral(" Blur");
    case ToolManagement::ttSmoothBackground:
        return QStringLiteral("Applying ") + SmoothBackgroundUMType + QStringLiteral(" Blur");
    default:
        return QStringLiteral("Performing Unsharp Mask");
    }
}

void ApplyUnsharpMask(VBArray<float>& Image, float AspectRatio, int32_t Type, float Radius, float Contrast,
                      float Threshold) {
    if (Type < umBoxcar || Type > umCosine) throw KorError::standard(9, "UMask.ApplyUnsharpMask");
    if (!positiveFinite(Radius) || !positiveFinite(AspectRatio))
        throw KorError::standard(5, "UMask.ApplyUnsharpMask");
    if (Image.dims() != 2 || Image.size() == 0) throw KorError::standard(9, "UMask.ApplyUnsharpMask");
    const int32_t limit = int32_t(std::max(Image.count(1), Image.count(2)));
    const Profile x = BuildProfile(Type, Radius, 1.0f, limit);
    const Profile y = BuildProfile(Type, Radius, AspectRatio, limit);
    const float oneMinus = float(-(double(Contrast) - 1.0));
    ConvolveProfiles(Image, x, y, Contrast, oneMinus, Threshold);
}

void ConvolveProfiles(VBArray<float>& Image, const Profile& X, const Profile& Y, float Contrast,
                      float OneMinusContrast, float Threshold) {
    const int64_t w = Image.count(1), h = Image.count(2);
    requireDivisors(X, w);
    requireDivisors(Y, h);

    BusyCursor hourglass;
    KOR::StatusSession status(StatusCaption(ToolManagement::ActiveTool), float(w - 1 + h - 1),
                              KOR::StatusSession::Button::Hidden);
    std::vector<float> kx = X.Weights, ky = Y.Weights;
    VBArray<float> vx(0, int32_t(kx.size()) - 1), vy(0, int32_t(ky.size()) - 1);
    std::copy(kx.begin(), kx.end(), vx.vec().begin());
    std::copy(ky.begin(), ky.end(), vy.vec().begin());

    // Plain mode mixes in place; threshold mode mixes into a copy and keeps
    // only the pixels its rule accepts.
    const bool plain = std::bit_cast<uint32_t>(Threshold) == std::bit_cast<uint32_t>(-1.0f);
    VBArray<float> mixed;
    VBArray<float>& target = plain ? Image : (mixed = Image);
    const int32_t rc = fpCross(target.ppsa(), vx.ppsa(), X.Sum, X.HalfWidth, vy.ppsa(), Y.Sum, Y.HalfWidth,
                               Contrast, OneMinusContrast);
    if (rc != 0) throw KorError(5, KOR::FPStatusText(rc).toStdString(), "UMask.ConvolveProfiles");
    if (!plain) {
        float* v = Image.data();
        const float* k = mixed.data();
        for (size_t i = 0, n = Image.size(); i < n; ++i)
            if (v[i] < Threshold && float(double(v[i]) * 1.2) < k[i]) v[i] = k[i];
    }
}

}  // namespace UMask
