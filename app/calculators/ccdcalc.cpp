/*
 * Turns the fixed-column telescope and optics tables into rows and does the scope and CCD
 * arithmetic. dataLines drops comment lines and line ends, and name and field cut out the columns.
 * A conversion failure becomes a zero value plus a collected error number rather than an
 * exception. CalculateScope derives the one missing scope value through checkedQuotient and
 * checkedSingle, which turn a zero divisor or a result too big for a float into a KorError.
 */
#include "calculators/ccdcalc.h"

#include <cfloat>
#include <cmath>

#include "error/korerror.h"
#include "base/stringops.h"

namespace CCDCalc {

namespace {

// The data lines of a table, line ends CR LF or LF.
QStringList dataLines(const QByteArray& text) {
    QStringList lines = QString::fromLatin1(text).split(QLatin1Char('\n'));
    // Only the empty piece after a final line end is dropped; empty lines inside the text stay
    // rows.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    QStringList rows;
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (!line.startsWith(QLatin1Char('#'))) rows.push_back(line);
    }
    return rows;
}

float field(const QString& line, int from, int width, std::vector<int>* errors) {
    try {
        return StringOps::FieldTextToSingle(line.mid(from, width));
    } catch (const KorError& e) {
        if (errors) errors->push_back(e.number());
        return 0;
    }
}

QString name(const QString& line) { return line.left(NameLength).leftJustified(NameLength, QLatin1Char(' ')); }

float checkedQuotient(float a, float b) {
    // A zero divisor raises 6 when the dividend is zero too and 11 otherwise; otherwise focal
    // length 1000 over aperture 200 gives ratio 5.
    if (b == 0) throw KorError::standard(a == 0 ? 6 : 11);
    const float q = a / b;
    if (!std::isfinite(q)) throw KorError::standard(6);
    return q;
}

float checkedSingle(double v) {
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) throw KorError::standard(6);
    return static_cast<float>(v);
}

}  // namespace

std::vector<TelescopeSpec> ParseTelescopes(const QByteArray& text, std::vector<int>* errors) {
    std::vector<TelescopeSpec> rows;
    for (const QString& line : dataLines(text))
        rows.push_back({name(line), field(line, 29, 10, errors), field(line, 39, 10, errors)});
    return rows;
}

std::vector<AuxOpticsSpec> ParseAuxOptics(const QByteArray& text, std::vector<int>* errors) {
    std::vector<AuxOpticsSpec> rows;
    for (const QString& line : dataLines(text)) rows.push_back({name(line), field(line, 29, 10, errors)});
    return rows;
}

Derived CalculateScope(Scope& s) {
    // The rules are tried in this order, so with all three values given the focal ratio is the one
    // recomputed.
    if (s.ApertureGiven && s.FocalLengthGiven) {
        s.FocalRatio = checkedQuotient(s.FocalLength, s.Aperture);
        s.FocalRatioGiven = true;
        return Derived::FocalRatio;
    }
    if (s.ApertureGiven && s.FocalRatioGiven) {
        s.FocalLength = checkedSingle(double(s.FocalRatio) * s.Aperture);
        s.FocalLengthGiven = true;
        return Derived::FocalLength;
    }
    if (s.FocalLengthGiven && s.FocalRatioGiven) {
        s.Aperture = checkedQuotient(s.FocalLength, s.FocalRatio);
        s.ApertureGiven = true;
        return Derived::Aperture;
    }
    return Derived::Nothing;
}

Field CalculateCCD(float pixelWidth, float pixelHeight, float imagerWidth, float imagerHeight, float focalLength) {
    // The factor 3439 arc-minutes per radian is the program's own rounding.
    Field f;
    const long double fl = focalLength;
    // Example: a 10 mm imager at 1000 mm focal length gives 10 × 3439 / 1000 = 34.39 arc-minutes;
    // a zero focal length yields an infinite or NaN quotient, which checkedSingle rejects with
    // error 6.
    f.FOVWidth = checkedSingle(double(imagerWidth * 3439.0L / fl));
    f.FOVHeight = checkedSingle(double(imagerHeight * 3439.0L / fl));
    // The pixel size is turned into millimetres first: a 9 µm pixel at 1000 mm gives 0.009 ×
    // 206265 / 1000 ≈ 1.86.
    f.ResWidth = checkedSingle(double(pixelWidth / 1000.0L * 206265.0L / fl));
    f.ResHeight = checkedSingle(double(pixelHeight / 1000.0L * 206265.0L / fl));
    return f;
}

}  // namespace CCDCalc
