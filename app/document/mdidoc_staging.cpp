// Transfer between a document and the staging record KOR::CCDImage that the
// file loaders fill and the writers and batch stages read. Arrays are copied,
// never shared.
#include "fileio/ccdimage.h"
#include "mdidoc.h"
#include "procerror.h"

// A staged image into this new document; its type, extremes and display
// settings stay as they are (the first display computes the statistics).
void mdiDoc::LoadDocData() {
    const CCDImageRecord& c = KOR::CCDImage;
    PixelWidth = c.PixelWidth;
    PixelHeight = c.PixelHeight;
    AspectRatio = c.AspectRatio;
    Gain = c.Gain;
    ReadoutNoise = c.ReadoutNoise;
    FileRoot = c.FileRoot;
    FileName = c.FileName;
    ImageWidth = c.ImageWidth;
    ImageHeight = c.ImageHeight;
    Xmax = c.Xmax;
    Ymax = c.Ymax;
    CameraType = c.CameraType;
    Exposure = c.Exposure;
    ImageTime = c.ImageTime;
    ImageDate = c.ImageDate;
    FileTimeSet = c.FileTimeSet;
    FileDateSet = c.FileDateSet;
    PixelSizeSet = c.PixelSizeSet;
    PixelSizeGuessed = c.PixelSizeGuessed;
    TemperatureSet = c.TemperatureSet;
    Temperature = c.Temperature;
    binmode = c.binmode;
    FITSFile = c.FITSFile;
    Simple = c.Simple;
    Bitpix = c.Bitpix;
    Naxis = c.Naxis;
    FITSBitPix = c.FITSBitPix;
    FITSDate = c.FITSDate;
    FITSExposure = c.FITSExposure;
    FITSInstrument = c.FITSInstrument;
    FITSObject = c.FITSObject;
    FITSObservat = c.FITSObservat;
    FITSObserver = c.FITSObserver;
    FITSTime = c.FITSTime;
    FITSTelescope = c.FITSTelescope;
    FITSBScale = c.FITSBScale;
    FITSBZero = c.FITSBZero;
    OriginalFilePath = c.OriginalFilePath;
    OriginalFileName = c.OriginalFileName;
    FITSFilter = c.FITSFilter;
    ImageDateMidpoint = c.ImageDateMidpoint;
    ImageTimeMidpoint = c.ImageTimeMidpoint;
    AstrometrySet = c.AstrometrySet;
    FocalLength = c.FocalLength;
    ParralacticAngle = c.ParralacticAngle;
    RA0 = c.RA0;
    DEC0 = c.DEC0;
    AstromA = c.AstromA;
    AstromB = c.AstromB;
    AstromC = c.AstromC;
    AstromD = c.AstromD;
    AstromE = c.AstromE;
    AstromF = c.AstromF;
    RACenter = c.RACenter;
    DECCenter = c.DECCenter;
    FPDImage_ = c.FPDImage;
    HistoryArray_ = c.HistoryArray;
    CommentArray_ = c.CommentArray;
    OtherArray_ = c.OtherArray;
}

// Only the header lines and exposure facts of a staged camera raw file; the
// planes come from the de-mosaic step.
void mdiDoc::LoadDSLRHeaderLines() {
    try {
        const CCDImageRecord& c = KOR::CCDImage;
        OtherArray_ = c.OtherArray;
        CommentArray_ = c.CommentArray;
        FITSExposure = c.FITSExposure;
        FITSInstrument = c.FITSInstrument;
        Exposure = c.Exposure;
    } catch (...) {
        showMemberError("LoadDSLRHeaderLines");
    }
}

// This document into the record for the writers and the record-based stages.
// The record's binning, SIMPLE, BITPIX, NAXIS, BSCALE, BZERO and save fields
// stay as they were.
void mdiDoc::CopyDocToCCDImage() {
    CCDImageRecord& c = KOR::CCDImage;
    c.ImageType = ImageType;
    c.PixelWidth = PixelWidth;
    c.PixelHeight = PixelHeight;
    c.AspectRatio = AspectRatio;
    c.Gain = Gain;
    c.ReadoutNoise = ReadoutNoise;
    c.FileRoot = FileRoot;
    c.FileName = FileName;
    c.ImageWidth = ImageWidth;
    c.ImageHeight = ImageHeight;
    c.Xmax = Xmax;
    c.Ymax = Ymax;
    c.MinFPD = MinFPD;
    c.MaxFPD = MaxFPD;
    c.CameraType = CameraType;
    c.Exposure = Exposure;
    c.ImageTime = ImageTime;
    c.ImageDate = ImageDate;
    c.FileTimeSet = FileTimeSet;
    c.FileDateSet = FileDateSet;
    c.PixelSizeSet = PixelSizeSet;
    c.PixelSizeGuessed = PixelSizeGuessed;
    c.OriginalFileName = OriginalFileName;
    c.OriginalFilePath = OriginalFilePath;
    c.Temperature = Temperature;
    c.TemperatureSet = TemperatureSet;
    c.FITSFile = FITSFile;
    c.FITSBitPix = FITSBitPix;
    c.FITSDate = FITSDate;
    c.FITSExposure = FITSExposure;
    c.FITSInstrument = FITSInstrument;
    c.FITSObject = FITSObject;
    c.FITSObservat = FITSObservat;
    c.FITSObserver = FITSObserver;
    c.FITSTime = FITSTime;
    c.FITSTelescope = FITSTelescope;
    c.FITSFilter = FITSFilter;
    c.AstrometrySet = AstrometrySet;
    c.FocalLength = FocalLength;
    c.ParralacticAngle = ParralacticAngle;
    c.RA0 = RA0;
    c.DEC0 = DEC0;
    c.AstromA = AstromA;
    c.AstromB = AstromB;
    c.AstromC = AstromC;
    c.AstromD = AstromD;
    c.AstromE = AstromE;
    c.AstromF = AstromF;
    c.RACenter = RACenter;
    c.DECCenter = DECCenter;
    c.FPDImage = FPDImage_;
    if (ImageType == itColor) {
        c.HueImage = HueImage_;
        c.SatImage = SatImage_;
    }
    c.CommentArray = CommentArray_;
    // A history whose every line was deleted is staged as one empty line,
    // the record's own empty history.
    c.HistoryArray = HistoryArray_.isEmpty() ? QStringList{QString()} : HistoryArray_;
    c.OtherArray = OtherArray_;
}
