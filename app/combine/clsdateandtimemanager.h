// clsDateAndTimeManager: the exposure and date record of one combination.
// For every frame it keeps the file title, the date and time texts of the
// start of its exposure and its exposure time, and gives the total exposure
// (EXPTIME), the mean of the frames' mid-exposure instants (DATE-AVG) and one
// summary line per frame for the FITS history. Its Julian days are Meeus's,
// Julian calendar up to 1582-10-04 and Gregorian from 1582-10-15 on.
#pragma once
#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

class clsDateAndTimeManager {
public:
    // The combination's name, trimmed and upper-cased; frames already added stay.
    void Initialize(const QString& CombinationString);
    // Appends one frame: its title, the date and time of the start of its
    // exposure (texts "YYYY-MM-DD" and "HH:MM:SS", one-digit fields allowed,
    // fractions of a second ignored) and its exposure in seconds.
    void AddImage(const QString& FileTitle, const QVariant& DATEOBS, const QVariant& TIMEOBS, float Exposure);

    QString TypeOfCombination() const { return CombinationType; }
    int32_t NumberOfImages() const { return ImageCount; }
    // The exposures of every frame, added in single precision in their order.
    float TotalExposureTime() const;
    // Frame imagenumber (1..n): date, "T", time (both without surrounding
    // blanks), " ", exposure ("###0.00"), " sec.", " ", title; "No
    // information available." for other numbers.
    QString ImageDateTimeExposure(int32_t imagenumber) const;
    // The mean mid-exposure instant of the dated frames as "YYYY-MM-DDTHH:MM:SS";
    // an empty text when no frame has a usable date and time. Frames without
    // one are left out of the mean, so they cannot pull it to 4712 BC.
    QString MidpointDATEAVG();

    // The Julian day of a calendar date and time of day; 0 when the two
    // values are not a date and a time of day in the forms above.
    static double JulianDayFromDateTime(const QVariant& DATEOBS, const QVariant& TIMEOBS);
    // The calendar date ("YYYY-MM-DD", a negative year as "-4712") and time
    // of day ("HH:MM:SS") of JulianDay. The seconds are rounded first and
    // carried into the minutes, hours and date, so ":60" never appears.
    static void JulianDayToDateTime(double JulianDay, QString& DATEOBS, QString& TIMEOBS);

private:
    QString CombinationType;
    int32_t ImageCount = 0;
    // Elements 1..n are the frames; element 0 of DateObs and TimeObs holds the
    // last DATE-AVG worked out, element 0 of the others is not used.
    std::vector<QString> FileTitles{QString()};
    std::vector<QVariant> DateObs{QVariant()}, TimeObs{QVariant()};
    std::vector<double> MidpointJD{0.0};
    std::vector<float> Exposures{0.0f};
    std::vector<bool> Dated{false};
};
