// A grey plane written as a 32-bit float FITS file through the program's own
// writer, for the window tests that open image files.
#pragma once
#include <gtest/gtest.h>

#include <QString>

#include "fileio/documenttypes.h"
#include "fileio/ccdimage.h"
#include "fileio/fitswrite.h"
#include "safearray/vbarray.h"
#include "base/numberformat.h"

// exposure below 0 leaves the record's own; date and time go into the
// header when given.
inline void WritePlaneFITS(const QString& path, const VBArray<float>& p, float exposure = -1,
                           const QString& date = {}, const QString& time = {}) {
    FileIO::InitCCDImage();
    CCDImageRecord& r = KOR::CCDImage;
    r.ImageType = itImageFrame;
    r.ImageWidth = int16_t(p.count(1));
    r.ImageHeight = int16_t(p.count(2));
    r.Xmax = int16_t(r.ImageWidth - 1);
    r.Ymax = int16_t(r.ImageHeight - 1);
    r.FileName = path;
    r.FITSSaveBitpix = -32;
    r.FITSSaveBZero = 0;
    r.FITSSaveBScale = 1;
    if (exposure >= 0) {
        r.Exposure = exposure;
        r.FITSExposure = NumberFormat::General(exposure);
    }
    if (!date.isEmpty()) r.FITSDate = date;
    if (!time.isEmpty()) r.FITSTime = time;
    r.FPDImage = p;
    const bool written = FileIO::WriteFITSMono();
    FileIO::ClearCCDImage();
    ASSERT_TRUE(written);
}
