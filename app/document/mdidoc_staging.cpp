// Transfer between a document and the staging record KOR::CCDImage that the
// file loaders fill and the writers and batch stages read. Arrays are copied,
// never shared.
#include "fileio/ccdimage.h"
#include "mdidoc.h"
#include "base/procerror.h"

namespace {

// The fields a document and the record both carry, either way.
template <class From, class To>
void copyCommonFields(const From& f, To& t) {
    t.PixelWidth = f.PixelWidth;
    t.PixelHeight = f.PixelHeight;
    t.AspectRatio = f.AspectRatio;
    t.Gain = f.Gain;
    t.ReadoutNoise = f.ReadoutNoise;
    t.FileRoot = f.FileRoot;
    t.FileName = f.FileName;
    t.ImageWidth = f.ImageWidth;
    t.ImageHeight = f.ImageHeight;
    t.Xmax = f.Xmax;
    t.Ymax = f.Ymax;
    t.CameraType = f.CameraType;
    t.Exposure = f.Exposure;
    t.ImageTime = f.ImageTime;
    t.ImageDate = f.ImageDate;
    t.FileTimeSet = f.FileTimeSet;
    t.FileDateSet = f.FileDateSet;
    t.PixelSizeSet = f.PixelSizeSet;
    t.PixelSizeGuessed = f.PixelSizeGuessed;
    t.TemperatureSet = f.TemperatureSet;
    t.Temperature = f.Temperature;
    t.FITSFile = f.FITSFile;
    t.FITSBitPix = f.FITSBitPix;
    t.FITSDate = f.FITSDate;
    t.FITSExposure = f.FITSExposure;
    t.FITSInstrument = f.FITSInstrument;
    t.FITSObject = f.FITSObject;
    t.FITSObservat = f.FITSObservat;
    t.FITSObserver = f.FITSObserver;
    t.FITSTime = f.FITSTime;
    t.FITSTelescope = f.FITSTelescope;
    t.FITSFilter = f.FITSFilter;
    t.OriginalFilePath = f.OriginalFilePath;
    t.OriginalFileName = f.OriginalFileName;
    // Out as well as in: a midpoint left over from another image must not
    // reach this image's file.
    t.ImageDateMidpoint = f.ImageDateMidpoint;
    t.ImageTimeMidpoint = f.ImageTimeMidpoint;
    t.AstrometrySet = f.AstrometrySet;
    t.FocalLength = f.FocalLength;
    t.ParralacticAngle = f.ParralacticAngle;
    t.RA0 = f.RA0;
    t.DEC0 = f.DEC0;
    t.AstromA = f.AstromA;
    t.AstromB = f.AstromB;
    t.AstromC = f.AstromC;
    t.AstromD = f.AstromD;
    t.AstromE = f.AstromE;
    t.AstromF = f.AstromF;
    t.RACenter = f.RACenter;
    t.DECCenter = f.DECCenter;
}

}  // namespace

// A staged image into this new document; its type, extremes and display
// settings stay as they are (the first display computes the statistics).
void mdiDoc::LoadDocData() {
    const CCDImageRecord& c = KOR::CCDImage;
    copyCommonFields(c, *this);
    binmode = c.binmode;
    Simple = c.Simple;
    Bitpix = c.Bitpix;
    Naxis = c.Naxis;
    FITSBScale = c.FITSBScale;
    FITSBZero = c.FITSBZero;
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
void mdiDoc::CopyDocToCCDImage() { CopyDocToRecord(KOR::CCDImage); }

void mdiDoc::CopyDocToRecord(CCDImageRecord& c) {
    c.ImageType = ImageType;
    c.MinFPD = MinFPD;
    c.MaxFPD = MaxFPD;
    copyCommonFields(*this, c);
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
