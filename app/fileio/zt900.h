// ZT900 camera images (one image in two or three files whose names differ in
// their last two characters, with an exposure log beside them), and the FITS
// texts a document made from any non-FITS camera file receives.
#pragma once
#include <QString>
#include <QVariant>

#include "fileio/fitstext.h"      // KOR::HeaderHasObserver, KOR::HeaderHasInstrument
#include "settings/startup.h"     // KOR::UserName, UserInst, UserLoc

namespace FileIO {

// Reads the image named by CCDImage.FileName: ".P1" to ".P3" give 378 x 242,
// ".PA", ".PB" 252 x 242. Date, time and exposure come from the first
// "log*.dat" of the image's folder when it lists the image, from the file's
// modification time otherwise. The process's current folder is not changed.
bool LoadZT900();

// Looks the image FileName up in the log LogName; true with Date
// ("yyyy-mm-dd"), Time ("hh:mm:ss") and Exposure (seconds) set when found,
// false with them untouched otherwise (also for any unreadable log).
bool ReadZT900Log(const QString& LogName, const QString& FileName, QVariant& Date, QVariant& Time, float& Exposure);

// The nine converted header values: each card composed and padded to 80
// columns, then read back as a FITS header would be.
struct ConvertedHeader {
    QString Object, Date, Time, Telescope, Instrument, Observer, Observat, Exposure, Comment;
};
// Taken from the given exposure, date and time, or, when the exposure is 0,
// from the modification time of fileName with exposure 0.
ConvertedHeader ConvertedHeaderTexts(float exposure, const QVariant& imageDate, const QVariant& imageTime,
                                     const QString& fileName);

// Gives a document, made from a non-FITS file, its FITS texts (the current
// document's: app/document/currentheader.h). The instrument and observer are put in
// only when the file did not supply them.
template <typename Doc>
void BuildFITSHeader(Doc& d) {
    const ConvertedHeader h = ConvertedHeaderTexts(d.Exposure, d.ImageDate, d.ImageTime, d.FileName);
    d.FITSObject = h.Object;
    d.FITSDate = h.Date;
    d.FITSTime = h.Time;
    d.FITSTelescope = h.Telescope;
    if (!KOR::HeaderHasInstrument) d.FITSInstrument = h.Instrument;
    if (!KOR::HeaderHasObserver) d.FITSObserver = h.Observer;
    d.FITSObservat = h.Observat;
    d.FITSExposure = h.Exposure;
    d.FITSComment = h.Comment;
}

}  // namespace FileIO
