// Copying one document into another: the whole document for a result of the
// same size, the attributes only for a result of another size or planes.
// Neither copy traps errors: a slot that holds no document ends the copy in
// the calling command. The plane and line members report their own failures.
#include "doccopy.h"
#include "docmanagement.h"
#include "mdidoc.h"

namespace DocManagement {

void CopyDisplayStretch(const mdiDoc& s, mdiDoc& d) {
    d.DisplayMode = s.DisplayMode;
    d.Black = s.Black;
    d.White = s.White;
    d.LoPoint = s.LoPoint;
    d.HiPoint = s.HiPoint;
    d.Negative = s.Negative;
    d.Ignore = s.Ignore;
    d.Gamma = s.Gamma;
}

void CopyViewGeometry(const mdiDoc& s, mdiDoc& d) {
    d.StartOffsetX = s.StartOffsetX;
    d.StartOffsetY = s.StartOffsetY;
    d.EndOffsetX = s.EndOffsetX;
    d.EndOffsetY = s.EndOffsetY;
    d.ChunkHeight = s.ChunkHeight;
    d.ChunkWidth = s.ChunkWidth;
    d.CenterX = s.CenterX;
    d.CenterY = s.CenterY;
}

namespace {

void copyDisplay(const mdiDoc& s, mdiDoc& d) {
    CopyDisplayStretch(s, d);
    d.Zoom = s.Zoom;
}

void copyCamera(const mdiDoc& s, mdiDoc& d) {
    d.PixelWidth = s.PixelWidth;
    d.PixelHeight = s.PixelHeight;
    d.AspectRatio = s.AspectRatio;
    d.Gain = s.Gain;
    d.ReadoutNoise = s.ReadoutNoise;
    d.CameraType = s.CameraType;
}

void copyStatistics(const mdiDoc& s, mdiDoc& d) {
    d.Mean = s.Mean;
    d.AvgDev = s.AvgDev;
    d.Variance = s.Variance;
    d.StdDev = s.StdDev;
    d.Skew = s.Skew;
    d.Median = s.Median;
    d.MinFPD = s.MinFPD;
    d.MaxFPD = s.MaxFPD;
    d.PVlimit = s.PVlimit;
}

void copyExposure(const mdiDoc& s, mdiDoc& d) {
    d.Exposure = s.Exposure;
    d.ImageTime = s.ImageTime;
    d.ImageDate = s.ImageDate;
    d.TemperatureSet = s.TemperatureSet;
    d.Temperature = s.Temperature;
    d.ImageDateMidpoint = s.ImageDateMidpoint;
    d.ImageTimeMidpoint = s.ImageTimeMidpoint;
    d.OriginalFilePath = s.OriginalFilePath;
    d.OriginalFileName = s.OriginalFileName;
}

void copyPlateSolution(const mdiDoc& s, mdiDoc& d) {
    d.FocalLength = s.FocalLength;
    d.ParralacticAngle = s.ParralacticAngle;
    d.RA0 = s.RA0;
    d.DEC0 = s.DEC0;
    d.AstromA = s.AstromA;
    d.AstromB = s.AstromB;
    d.AstromC = s.AstromC;
    d.AstromD = s.AstromD;
    d.AstromE = s.AstromE;
    d.AstromF = s.AstromF;
    d.RACenter = s.RACenter;
    d.DECCenter = s.DECCenter;
}

void copyFITSTexts(const mdiDoc& s, mdiDoc& d) {
    d.FITSFile = s.FITSFile;
    d.FITSBitPix = s.FITSBitPix;
    d.FITSDate = s.FITSDate;
    d.FITSExposure = s.FITSExposure;
    d.FITSInstrument = s.FITSInstrument;
    d.FITSObject = s.FITSObject;
    d.FITSObservat = s.FITSObservat;
    d.FITSObserver = s.FITSObserver;
    d.FITSTime = s.FITSTime;
    d.FITSTelescope = s.FITSTelescope;
    d.FITSFilter = s.FITSFilter;
}

// COMMENT, then HISTORY, then other lines, each through the members: a
// source without lines leaves the destination the line InitDoc gave it.
void copyHeaderLines(mdiDoc& s, mdiDoc& d) {
    if (int16_t n = s.FITSCommentBound(); n >= 0) {
        QStringList lines(qsizetype(n) + 1);
        s.CopyFromCommentArray(lines);
        d.ResizeFITSComments(n);
        d.CopyToCommentArray(lines);
    }
    if (int16_t n = s.FITSHistoryBound(); n >= 0) {
        QStringList lines;
        s.CopyFromHistoryArray(lines);
        d.ResizeFITSHistory(n);
        d.CopyToHistoryArray(lines);
    }
    if (int16_t n = s.FITSOtherBound(); n >= 0) {
        QStringList lines(qsizetype(n) + 1);
        s.CopyFromOtherArray(lines);
        d.ResizeFITSOther(n);
        d.CopyToOtherArray(lines);
    }
}

void copyFlags(const mdiDoc& s, mdiDoc& d) {
    d.AstrometrySet = s.AstrometrySet;
    d.FileTimeSet = s.FileTimeSet;
    d.FileDateSet = s.FileDateSet;
    d.PixelSizeSet = s.PixelSizeSet;
    d.PixelSizeGuessed = s.PixelSizeGuessed;
}

}  // namespace

void CopyDocument(int16_t SrcIndex, int16_t DestIndex) {
    mdiDoc& s = Docs(SrcIndex);
    mdiDoc& d = Docs(DestIndex);
    // A destination never given a size is one a creator has just made: if its
    // planes cannot be made it goes; an existing one keeps what it had.
    const bool made = d.ImageWidth == 0 && d.ImageHeight == 0;
    const int32_t oldType = d.ImageType;
    d.ImageType = s.ImageType;
    try {
        d.InitDoc(s.ImageWidth, s.ImageHeight, 0.0f);
    } catch (...) {
        if (made) {
            DiscardHalfMade(DestIndex);
        } else {
            d.ImageType = oldType;
        }
        throw;
    }
    d.FileRoot = s.FileRoot;
    d.FileName = s.FileName;

    copyDisplay(s, d);
    d.SetWindowSize(s.WindowWidth(), s.WindowHeight());
    CopyViewGeometry(s, d);
    d.PreviouslyDisplayed = s.PreviouslyDisplayed;

    copyCamera(s, d);
    d.ImageWidth = s.ImageWidth;
    d.ImageHeight = s.ImageHeight;
    d.ImageModified = s.ImageModified;
    d.HistoryChange = s.HistoryChange;
    copyStatistics(s, d);
    copyExposure(s, d);
    copyPlateSolution(s, d);

    VBArray<float> plane;
    s.CopyFromFPDImage(plane);
    d.CopyToFPDImage(plane);
    VBArray<uint8_t> view;
    s.CopyFromViewArray(view);
    d.CopyToViewArray(view);
    if (d.ImageType == itColor) {
        s.CopyFromSatImage(plane);
        d.CopyToSatImage(plane);
        s.CopyFromHueImage(plane);
        d.CopyToHueImage(plane);
        VBArray<uint8_t> red, grn, blu;
        s.CopyFromRGBArrays(red, grn, blu);
        d.CopyToRGBArrays(red, grn, blu);
    }
    // A copy of a transform keeps it, so an inverse transform of the copy works.
    if (d.ImageType == itFFT) {
        s.CopyFromReal(plane);
        d.CopyToReal(plane);
        s.CopyFromImaginary(plane);
        d.CopyToImaginary(plane);
    }

    copyFITSTexts(s, d);
    copyHeaderLines(s, d);
    copyFlags(s, d);
    d.ImageStatistics();
}

void CopyDocAttributes(int16_t SrcIndex, int16_t DestIndex) {
    mdiDoc& s = Docs(SrcIndex);
    mdiDoc& d = Docs(DestIndex);
    d.ImageType = s.ImageType;
    copyDisplay(s, d);
    copyCamera(s, d);
    d.ImageModified = s.ImageModified;
    d.HistoryChange = s.HistoryChange;
    copyStatistics(s, d);
    copyExposure(s, d);
    copyPlateSolution(s, d);
    copyFITSTexts(s, d);
    copyHeaderLines(s, d);
    copyFlags(s, d);
}

}  // namespace DocManagement
