// clsAstrometry: the per-image astrometry of the magnitude measurement tool.
//
// The comparison stars are the reference stars: their catalogue positions
// come once per run, their pixel positions with every image. For each image
// a six-constant linear plate solution between the scaled pixel coordinates
// and the gnomonic standard coordinates about the stars' mean position gives
// the target's right ascension and declination, the effective focal length
// and the position angle of the image's -y direction; ReportTargetCoordinates
// writes them all. Angles in degrees, pixel sizes and focal length in mm,
// standard coordinates in radians.
#pragma once
#include <QString>

#include <cstdint>
#include <vector>

class clsAstrometry {
public:
    // Reference stars 1..NumberofStars, images 0..NumberOfImages-1; the scale
    // goes back to 1.0 and the epochs to 2000.0.
    void PrepareToReceiveData(int32_t NumberOfImages, int32_t NumberofStars);
    void SetImageScale(float XPixelSize, float YPixelSize, float FocalLength);
    // Both epochs stay 2000.0 whatever is asked; true.
    bool SetEpochs(double EpochofCatalog, double EpochOfObservation);
    void AddRefStarRADEC(int32_t ST, double RefRA, double RefDEC);
    void AddRefStarXY(int32_t IM, int32_t ST, float xpix, float ypix);
    // Appends name, x, y, RA and Dec of reference stars 0..N, one line each.
    void DumpReferenceStarData(QString& RefStars) const;
    // Solves with the reference data held now; the tangent point and plate
    // constants (zeros for A..F and false when no solution was made).
    bool ReturnCoefficients(double& outRA0, double& outDC0, double& outA, double& outB, double& outC,
                            double& outD, double& outE, double& outF);
    // Solves image IM and converts the target's pixel position; an error of
    // the solution is written to the data log and leaves the image out of
    // the report.
    void AddTargetXYandSolve(int32_t IM, const QString& TargName, float xpix, float ypix, double JD,
                             bool BadImage);
    // The astrometry report: every image solved to the end and not bad.
    QString ReportTargetCoordinates(const QString& ColChar) const;

    // ---- Reference stars 0..RefStarCount (star 0 unused) -------------------
    int32_t RefStarCount = 0;
    std::vector<float> RefStarX, RefStarY;
    std::vector<double> RefStarRA, RefStarDEC;
    std::vector<double> RefStarPMRA, RefStarPMDEC;              // arcseconds a year
    std::vector<double> RefStarResidualRA, RefStarResidualDEC;  // arcseconds
    std::vector<QString> RefStarName;

    // ---- Scale and epochs ----------------------------------------------------
    float XPixelSize = 1, YPixelSize = 1, FocalLength = 1;
    double CatalogEpoch = 2000.0, ObservationEpoch = 2000.0;

    // ---- Current solution -----------------------------------------------------
    bool SolutionValid = false;
    double RA0 = 0, DC0 = 0;             // tangent point, degrees
    double A = 0, B = 0, C = 0;          // xi = A*X + B*Y + C
    double D = 0, E = 0, F = 0;          // eta = D*X + E*Y + F
    float CurrentRArms = 0, CurrentDCrms = 0;  // arcseconds, last fit with more than three stars

    // ---- Images 0..LastImageIndex -----------------------------------------------
    int32_t LastImageIndex = -1;
    std::vector<float> TargetX, TargetY;
    std::vector<double> SolvedRA, SolvedDEC;
    std::vector<double> TargetJD;
    std::vector<double> ImageFocalLength;  // mm
    std::vector<double> ImagePA;           // degrees, -90..270
    std::vector<float> ImageRArms, ImageDCrms;
    std::vector<QString> ImageFileName;
    std::vector<char> ImageGood;

private:
    void ComputePlateSolution();
    void ComputeScaleAndAngle(int32_t IM);
    // The sky position of a pixel position under the current solution, by the
    // Astrometry Tool's inverse projection; ra and dec take each value as soon
    // as it is known.
    void SkyPosition(double x, double y, double& ra, double& dec) const;
};
