// clsPhotometry: the measurement store of the magnitude measurement tool.
//
// The tool hands it the observer, the camera constants, the aperture radii,
// the filters and the stars, then one record per image and one measurement
// per image and star; every measurement gets its raw magnitude, sigma, signal
// and noise at once by the CCD equation. The report writers (members defined
// in their own files) read the fields below by these names; star 0 is the
// target, stars 1..mStarMax the comparison and check stars.
#pragma once
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// An image-by-star (or star-by-filter) table, created empty with its bounds.
template <typename T>
class MMTGrid {
public:
    MMTGrid() = default;
    MMTGrid(int32_t rows, int32_t cols)
        : cols_(cols < 0 ? 0 : cols), cells_(std::size_t(rows < 0 ? 0 : rows) * std::size_t(cols_)) {}
    T& operator()(int32_t row, int32_t col) { return cells_[std::size_t(row) * std::size_t(cols_) + std::size_t(col)]; }
    const T& operator()(int32_t row, int32_t col) const {
        return cells_[std::size_t(row) * std::size_t(cols_) + std::size_t(col)];
    }

private:
    int32_t cols_ = 0;
    std::vector<T> cells_;
};

struct CompMagEntry {
    float Mag = 0;    // catalogue magnitude in the filter
    float Sigma = 0;  // its uncertainty
};

// The Sun-to-Earth direction of an instant: right ascension in hours [0, 24)
// and declination in degrees.
struct EarthDirection {
    double alphaHours = 0;
    double deltaDegrees = 0;
};

class clsPhotometry {
public:
    clsPhotometry() = default;

    // ---- Members the tool calls -------------------------------------------
    int32_t NumberOfImages() const { return mImageMax + 1; }
    int32_t NumberofStars() const { return mStarMax + 1; }

    bool ObserverProperties(const QString& ObserverName, double ObserverLongitude, double ObserverLatitude,
                            double ObserverTimeZone);
    bool CCDProperties(float CCDGain, float CCDRon, float CCDDark, float CCDZero);
    void ApertureProperties(float Aperture, float inner, float outer);
    // NumberofStars counts the comparison and check stars; the target is
    // added as star 0.
    void PrepareToReceiveData(int32_t NumberOfImages, int32_t NumberofStars, int32_t NumberOfFilters);
    bool AddAnImage(int32_t imagenumber, const QString& ImageName, float ImageExposure, const QString& ImageFilter,
                    double ImageJD, bool BadImage);
    void AddFilters(const QStringList& FArray, const QString& AAVSOChart);
    bool AddTargetStar(int32_t TargetNumber, const QString& TargetName, const QString& TargetFunction,
                       double TargetRA, double TargetDEC);
    // Mg and sg hold one value per filter 0..FArrayMax.
    bool AddCompStar(int32_t StarNumber, const QString& StarName, const QString& StarFunction, double StarRA,
                     double StarDEC, const std::vector<float>& Mg, const std::vector<float>& sg);
    void AddAMeasurement(int32_t imagenumber, int32_t StarNumber, float CentroidX, float CentroidY, float StarSum,
                         float starpixels, float SkySum, float skypixels, float ADUMax, bool MeasGood);

    // Heliocentric Julian date of a star at RAdeg, DECdeg at the instant JD;
    // KorError 5 for a position outside 0..360 or -90..90 (the store's -100
    // marks a position that was not given).
    static double ComputeHJD(double JD, double RAdeg, double DECdeg);
    // The text trimmed and filled with blanks to |DesiredLength|: in front
    // for a negative length, behind otherwise; a longer text is never cut.
    static QString Pad(const QString& Old, int DesiredLength);

    // ---- Reports for the observer organisations (reportaavso.cpp,
    // reportcba.cpp, reportvss.cpp) -----------------------------------------
    // AAVSO Extended File Format: target against C1, against C1 with C2 as
    // the check star, or against the ensemble of every comparison star.
    // KorError 5 for heliocentric dates of a target whose position was not given.
    QString ReportAAVSOFormatForVC1(bool Heliocentric, bool StandardMags, bool Transformed, bool Group,
                                    const QString& FilterFixer, const QString& Notes);
    QString ReportAAVSOFormatForVC1C2(bool Heliocentric, bool StandardMags, bool Transformed, bool Group,
                                      const QString& FilterFixer, const QString& Notes);
    QString ReportAAVSOFormatForVEnsemble(bool Heliocentric, bool StandardMags, bool Transformed, bool Group,
                                          const QString& FilterFixer, const QString& Notes);
    // Center for Backyard Astrophysics and Variable Stars South: both need a
    // check star (KorError 9 with fewer than two comparison stars).
    QString ReportCBAFormat(bool AddAirmass, const QString& ColChar);
    QString ReportVSSFormat();

    // ---- The tool's own text reports (reportstandard.cpp,
    // reportinstrumental.cpp, reportraw.cpp, reportdump.cpp) ----------------
    // Numbers carry the user's decimal separator, or "." when the delimiter is
    // that separator. KorError 9 on a store no run has filled; KorError 5 for
    // heliocentric dates of a target whose position was not given.
    // Standard (or differential) magnitudes of the target, one line per image;
    // DecimalPlaces 3 for three decimals, any other value for four.
    QString ReportPhotometryInTextFormat(bool MagIsStandard, bool Everything, bool IsHeliocentric,
                                         double DecimalPlaces, const QString& ColChar);
    // Raw magnitudes, sigmas and airmasses; DecimalPlaces true for normal
    // decimals.
    QString ReportRawInstrumentalMagnitudes(bool OneLinePerImage, bool DateIsHJD, bool AirmassIsForEachStar,
                                            bool DecimalPlaces, const QString& ColChar);
    // Every stored value of every star on every usable image.
    QString ReportRawStarMeasurements(double DecimalPlaces, const QString& ColChar);
    // The photometric data dump: everything the store holds.
    QString ReportInputValues(const QString& ColChar);

    // The quick-look light curve of the usable images in image order: the
    // Julian dates, the target by StdDifIns ("STD" standard, "DIF" V - C1,
    // "INS" V; upper case or not), its error bars (of V - C1 with one
    // comparison star, of C2 - C1 with more), C2 - C1 (0 with one comparison
    // star) and the check bars (0). False when no image is usable.
    bool ReportDataForGraph(std::vector<double>& TimeAxis, std::vector<float>& VariableData,
                            std::vector<float>& VariableSigma, std::vector<float>& CheckData,
                            std::vector<float>& CheckSigma, const QString& StdDifIns) const;

    // ---- Members the report writers use -----------------------------------
    // Position of the name in mFilterArray (the last equal entry), -1 when
    // it is not there or no list was stored.
    int32_t FilterIndex(const QString& name) const;
    // The CCD equation for one measurement; writes mRawMag, mRawSigma,
    // mSignal, mNoise, mMeasGood and mMagComputed of the pair.
    bool ComputeMagnitude(int32_t image, int32_t star);
    // Writes mAirmass of the pair: -100 and false for a star on or below the
    // horizon, too low for Hardie's formula (secant above HardieLimit) or with
    // a position that was not given.
    bool ComputeAirmass(int32_t image, int32_t star);

    // Hardie's airmass of a secant of the zenith distance.
    static double HardieAirmass(double X);
    // The secant (about 20.14, 2.85 degrees high) up to which Hardie's
    // polynomial still rises; beyond it the polynomial turns down.
    static double HardieLimit();
    // Where the Earth stands seen from the Sun at JD (the direction ComputeHJD
    // projects on).
    static EarthDirection SunToEarth(double JD);

    // ---- Scalars ------------------------------------------------------------
    QString mObserverName;
    double mObserverLongitude = 0;  // degrees, east positive
    double mObserverLatitude = 0;   // degrees, north positive
    float mObserverTimeZone = 0;    // hours; only reported
    float mCCDGain = 0;             // electrons per ADU
    float mCCDRon = 0;              // readout noise, electrons
    float mCCDDark = 0;             // enters the noise per pixel unchanged
    float mCCDZero = 0;             // magnitude zero point
    float mAperture = 0, mInner = 0, mOuter = 0;
    int32_t mImageMax = -1;
    int32_t mStarMax = -1;
    int32_t FArrayMax = -1;
    QStringList mFilterArray;  // 0..FArrayMax once AddFilters has stored a list
    QString mAAVSOChart;

    // ---- Per image 0..mImageMax --------------------------------------------
    std::vector<QString> mImageName;
    std::vector<float> mImageExposure;
    std::vector<QString> mImageFilter;        // "n/a" when the image names none
    std::vector<int32_t> mImageFilterIndex;   // -1 when not in mFilterArray
    std::vector<double> mImageJD;             // geocentric, mid-exposure
    std::vector<char> mImageGood;

    // ---- Per star 0..mStarMax ----------------------------------------------
    std::vector<QString> mStarName;
    std::vector<QString> mStarFunction;
    std::vector<float> mStarRA;   // degrees; -100 when not given
    std::vector<float> mStarDEC;  // degrees; -100 when not given
    std::vector<char> mStarDefined;

    // ---- Per star and filter -----------------------------------------------
    MMTGrid<CompMagEntry> mCompMag;  // (star, filter); the target's row stays 0

    // ---- Per image and star ------------------------------------------------
    MMTGrid<float> mCentroidX, mCentroidY;
    MMTGrid<float> mStarSum, mStarPixels, mSkySum, mSkyPixels, mADUMax;
    MMTGrid<float> mSignal, mNoise;        // electrons
    MMTGrid<float> mRawMag, mRawSigma;     // 0 when not computed
    MMTGrid<float> mAirmass;               // 0 until computed, -100 when not computable
    MMTGrid<char> mMeasGood;
    // Whether ComputeMagnitude succeeded: tells a magnitude that could not be
    // computed (stored as 0) from a real one, bad or good.
    MMTGrid<char> mMagComputed;
};
