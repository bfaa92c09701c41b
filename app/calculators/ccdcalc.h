// CCDCalc: the computations of the CCD calculator, free of widgets: the
// telescope and auxiliary-optics tables (Data/Telescopes.dat and
// Data/AuxOptics.dat), the rule that keeps aperture, focal length and focal
// ratio consistent, and the image scale and field of view.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace CCDCalc {

struct TelescopeSpec {
    QString Name;          // 29 characters, blank-padded
    float Aperture = 0;    // millimetres
    float FocalRatio = 0;  // the telescope's own
};
struct AuxOpticsSpec {
    QString Name;          // 29 characters, blank-padded
    float Factor = 0;      // multiplies the focal ratio
};
constexpr int NameLength = 29;

// Parses a table file's text: lines beginning with "#" are comments, every
// other line (an empty one too) is a row. Columns: 1-29 name, 30-39 aperture,
// 40-49 focal ratio (telescopes); 1-29 name, 30-39 factor (optics). A field
// the conversion rejects reads 0 and its error number is added to errors.
std::vector<TelescopeSpec> ParseTelescopes(const QByteArray& text, std::vector<int>* errors = nullptr);
std::vector<AuxOpticsSpec> ParseAuxOptics(const QByteArray& text, std::vector<int>* errors = nullptr);

// Aperture, focal length and focal ratio with the three "given" flags.
struct Scope {
    float Aperture = 0, FocalLength = 0, FocalRatio = 0;
    bool ApertureGiven = false, FocalLengthGiven = false, FocalRatioGiven = false;
};
// The value CalculateScope derived.
enum class Derived { Nothing, FocalRatio, FocalLength, Aperture };
// Completes the scope from the values that are given (first matching rule);
// KorError 11 (6 for 0 / 0 or an overflow) when a division fails, with
// nothing changed.
Derived CalculateScope(Scope& scope);

// The field of view (arc-minutes) and resolution (arc-seconds per pixel).
struct Field {
    float FOVWidth = 0, FOVHeight = 0, ResWidth = 0, ResHeight = 0;
};
// Pixel sizes in micrometres, imager sizes in millimetres; KorError 6 when a
// result does not fit a Single.
Field CalculateCCD(float pixelWidth, float pixelHeight, float imagerWidth, float imagerHeight, float focalLength);

}  // namespace CCDCalc
