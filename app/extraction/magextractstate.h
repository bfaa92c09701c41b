// MagExtract::ToolState: the state of the magnitude extraction tool
// (mdiMagnitudeExtractionTool, tool 113). It lives as long as the program, as
// the window's module-level values do: closing the window keeps whatever its
// unload does not erase, and a reopened window shows the values of its last
// use. The window shows and reads it; the tool's other parts (image list,
// guide star, the run, its output, limits and reports) read and write it.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

#include "document/dochandle.h"
#include "extraction/starcandidate.h"
#include "extraction/stardataextractor.h"
#include "safearray/vbarray.h"

namespace MagExtract {

struct ToolState {
    // ---- Public variables (the settings store reads and writes several) ----
    float StarD = 6;                // aperture radius [pixels], txtStarD
    float inner = 9;                // inner radius of the sky annulus, txtInner
    float outer = 15;               // outer radius of the sky annulus, txtOuter
    float Gain = 1;                 // [e-/ADU], txtGain
    float Zconstant = 25;           // photometric zero point, txtZconstant
    float DarkCurrent = 1;          // [e-/s/pixel], txtDarkCurrent
    float ReadoutNoise = 10;        // [e- rms], txtReadOutNoise
    float StarSigma = 2;            // star sigma [pixels]; the location leaves 2.35 x the box here
    float MinimumStarADUs = 10;     // smallest net signal of a qualified star [ADU]
    float MaximumStarADUs = 60000;  // largest peak pixel of a qualified star [ADU]
    float MaximumStarMag = 20;      // faintest magnitude of a qualified star
    float MaximumSigmaMag = 0.5f;   // largest magnitude error of a qualified star
    float MinimumStarDistance = 6;  // the later of two closer candidates is dropped
    bool CalibrateOnOpening = false;  // images are calibrated as they open (chkCalibrateImages)

    // Element 0 is the guide-star slot (X, Y and Mag once the image list is
    // chosen); candidates are elements 1 .. size() - 1.
    StarDataExtractor::CandidateList Candidates = StarDataExtractor::CandidateList(1);

    // ---- Private state ------------------------------------------------------
    DocHandle MasterDoc;         // the master image; empty until one is chosen
    float SkyLevel = 0;          // median of the last sky sample, txtSkyBackground
    float SkyNoise = 0;          // its standard deviation, txtSkyNoise
    float FinderThreshold = 1;   // threshold factor handed to the finder
    int32_t BoxXmin = 0, BoxXmax = 0, BoxYmin = 0, BoxYmax = 0;  // finder's search box, inclusive
    float ExposureTime = 0;      // master exposure [s], txtExposure
    float GuideX = 0, GuideY = 0;  // guide-star position; 0 = none
    float GuideMag = 0;
    float GuideRadius = 0;       // guide-star track radius, txtSearchRadius
    QStringList ImageFiles;      // image list, names without their folder (0 .. LastImage)
    int32_t LastImage = -1;      // number of images less one
    QString ImageFolder;
    VBArray<float> Magnitudes;   // results matrix of the run
    int16_t ColSepOption = 3;    // 0 space, 1 comma, 2 tab, 3 semicolon
    QString ColSep = QStringLiteral(";");
};

// The one tool state of the program.
inline ToolState State;

}  // namespace MagExtract
