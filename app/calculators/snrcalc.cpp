/*
 * Evaluate works in four stages: the raw stack, the master dark, the master flat, and then the
 * calibrated stack, which combines their variances. Values are checked through finite, div or root
 * as they are made, so the first bad one throws. Fewer than one image, dark or flat ends the run
 * at that stage. Saturation only swaps a stage's statistics for a warning, and its values still
 * feed the later stages.
 */
#include "calculators/snrcalc.h"

#include <cfloat>
#include <cmath>

#include "error/korerror.h"
#include "base/numberformat.h"

namespace SNRCalc {

namespace {

using NumberFormat::Format;

double finite(double v) {
    if (!std::isfinite(v)) throw KorError::standard(6);
    return v;
}
// A zero divisor gives 6 when the numerator is also zero or NaN, and 11 otherwise. A non-zero
// divisor can still overflow, which finite catches.
double div(double a, double b) {
    if (b == 0) throw KorError::standard(a == 0 || std::isnan(a) ? 6 : 11);
    return finite(a / b);
}
double root(double v) {
    if (v < 0) throw KorError::standard(5);
    return std::sqrt(v);
}

QString adu(double v) { return Format(v, "####0.0") + " ADU"; }
QString rms(double v) { return Format(v, "####0.0") + " ADU r.m.s."; }
QString snr(double v, const char* picture) { return "SNR= " + Format(v, picture); }

}  // namespace

void Evaluate(const std::function<float(Box)>& read, const std::function<void(Label, const QString&)>& write) {
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    // A label emptied and then given its lines one at a time.
    auto start = [&](Label l) {
        text.clear();
        write(l, text);
    };
    auto add = [&](Label l, const QString& line) {
        text += line;
        write(l, text);
    };

    const double G = read(Box::Gain), R = read(Box::ReadoutNoise), D = read(Box::DarkCurrent),
                 W = read(Box::FullWell);
    // A gain below 1 adds no term. A gain of 10 gives (100 − 1) / 12 = 8.25, which is added once
    // per frame.
    const double Q = G >= 1 ? (G * G - 1) / 12 : 0;

    const double N = read(Box::Images), O = read(Box::ObjectFlux), S = read(Box::SkyFlux), t = read(Box::ImageTime);
    // With no images nothing further can be computed, so the SNR labels keep what they held.
    if (N < 1) {
        write(Label::RawImageStats, QStringLiteral("No images taken."));
        write(Label::DarkStats, QStringLiteral("- - -"));
        write(Label::FlatFrameStats, QStringLiteral("- - -"));
        write(Label::Results, QStringLiteral("No results possible."));
        return;
    }
    // Example: 10 frames of 60 s give Ti = 600, and an object flux of 10 gives Eo = 6000.
    const double Ti = finite(N * t);
    const double Eo = finite(O * Ti), Es = finite(S * Ti), Ed = finite(D * Ti);
    const double V = finite(Eo + Es + Ed + N * R * R + N * Q);
    const double sigma = root(V);
    const double SNRraw = div(Eo, sigma);
    // Saturation is judged per frame. Fluxes of 10 and 100 at 60 s give 6600, which is compared
    // with the full well.
    if (finite((O + S) * t) > W) {
        write(Label::RawImageStats, QStringLiteral("Individual CCD exposures are saturated."));
    } else {
        write(Label::RawImageSNR, snr(SNRraw, "###0.00"));
        start(Label::RawImageStats);
        // Each figure is divided by G and then by N to give a per-frame value, so a zero gain
        // throws here.
        add(Label::RawImageStats, "Object Signal:  " + adu(div(div(Eo, G), N)) + crlf);
        add(Label::RawImageStats, "Sky Background:  " + adu(div(div(Es, G), N)) + crlf);
        add(Label::RawImageStats, "Dark Current:  " + adu(div(div(Ed, G), N)) + crlf);
        add(Label::RawImageStats, "Noise:  " + rms(div(div(sigma, G), N)));
    }

    const double Nd = read(Box::Darks), td = read(Box::DarkTime);
    // Stopping here leaves the flat and results labels as they were.
    if (Nd < 1) {
        write(Label::DarkStats, QStringLiteral("No dark frames taken."));
        return;
    }
    const double Td = finite(Nd * td);
    const double Edk = finite(D * Td);
    const double Vd = finite(Nd * R * R + Edk + Nd * Q);
    const double sigmaD = root(Vd);
    const double SNRdark = div(Edk, sigmaD);
    if (finite(100 * D * td) > W) {
        write(Label::DarkStats, QStringLiteral("Hot pixels may be saturated."));
    } else {
        write(Label::DarkFrameSNR, snr(SNRdark, "###0.00"));
        start(Label::DarkStats);
        add(Label::DarkStats, "Dark Current:  " + adu(div(div(Edk, G), Nd)) + crlf);
        add(Label::DarkStats, "Noise:  " + rms(div(div(sigmaD, G), Nd)));
    }

    // The flat darks are as many as the flats: the same box read again.
    const double Nf = read(Box::Flats);
    const double Nfd = read(Box::Flats);
    const double F = read(Box::FlatFlux), tf = read(Box::FlatTime);
    if (Nf < 1) {
        write(Label::FlatFrameStats, QStringLiteral("No flat frames taken."));
        return;
    }
    const double Ef = finite(Nf * tf * F);
    const double Vf = finite((Nf * R * R + Ef + Nf * Q) + (Nfd * R * R + Nfd * Q));
    const double sigmaF = root(Vf);
    const double SNRflat = div(Ef, sigmaF);
    if (finite(tf * F) > W) {
        write(Label::FlatFrameStats, QStringLiteral("Individual flats are saturated."));
    } else {
        write(Label::FlatFrameSNR, snr(SNRflat, "###0.00"));
        start(Label::FlatFrameStats);
        add(Label::FlatFrameStats, "Master Flat:  " + adu(div(div(Ef, G), Nf)) + crlf);
        add(Label::FlatFrameStats, "Noise:  " + rms(div(div(sigmaF, G), Nf)));
    }

    // The master dark is matched to the images' total exposure.
    const double k = div(Td, Ti);
    const double sigmaK = div(sigmaD, k);
    const double Vc = finite((k * k - 1) / 12 + sigmaK * sigmaK + V);
    const double SNRds = div(Eo, root(Vc));
    const double ratio = div(SNRds, SNRflat);
    // Dividing by √(ratio² + 1) folds in the flat's SNR. When both SNRs are equal, ratio is 1 and
    // the result is SNRds / √2.
    const double SNRcal = finite(SNRds * std::pow(ratio * ratio + 1, -0.5));
    const double sigmaCal = div(Eo, SNRcal);

    start(Label::Results);
    write(Label::CalibratedSNR, snr(SNRcal, "####0.00"));
    add(Label::Results, "Object Signal:  " + adu(div(div(Eo, G), N)) + crlf);
    add(Label::Results, "Sky Background:  " + adu(div(div(Es, G), N)) + crlf);
    add(Label::Results, "Noise:  " + rms(div(div(sigmaCal, G), N)));
}

float ScaledDarkCurrent(float D0, float T0, float T) {
    double D;
    // The value is computed in double so an overflow of float range can be caught below. A rating
    // of 1 at 0 °C becomes 0.25 at −12 and 4 at 12.
    if (T < T0)
        D = D0 / std::pow(2.0, (double(T0) - T) / 6);
    else if (T > T0)
        D = std::pow(2.0, (double(T) - T0) / 6) * D0;
    else
        D = D0;
    if (!std::isfinite(D) || std::fabs(D) > FLT_MAX) throw KorError::standard(6);
    return static_cast<float>(D);
}

}  // namespace SNRCalc
