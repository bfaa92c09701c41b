/*
 * Loads one frame of the planetary run into the working window named by the handle it is given.
 * Grey frames go through the file reader and its staging record, colour frames through the image
 * importer's three byte planes. Both paths size and caption the document as "[n] path", make it
 * the current document, set the menus for its image type and display it with the levels
 * recomputed. The staging record is cleared once its data sits in the document. The colour path
 * lets events run between its stages, so it fetches the document again from the handle after each
 * one.
 */
#include "geometry/planetaryload.h"

#include <QMdiSubWindow>

#include "document/displaypanel.h"
#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/fitstext.h"
#include "fileio/importimage.h"
#include "fileio/zt900.h"
#include "base/doevents.h"
#include "base/mdistat.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "ui/ui.h"

namespace Planetary {
namespace {

// Every display of the run: new pixels and new sizes, the levels recomputed.
void displayFrame(mdiDoc& d) { d.DisplayImage(true, true, false, 0, 0); }

// The document's number in brackets, then the full path: document 3 gives "[3] " followed by the
// path.
QString frameCaption(const mdiDoc& d, const QString& path) {
    return QStringLiteral("[%1] ").arg(d.Number) + path;
}

}  // namespace

bool LoadGreyFrame(const DocHandle& h, const QString& path) {
    bool loaded;
    {
        // The guard is scoped to the read alone, so it has ended before the window is touched.
        KOR::BatchRunningGuard batch;
        loaded = FileIO::LoadImage(path);
    }
    if (!loaded) return false;
    // The document is taken from the handle only after the reader has run, not before.
    mdiDoc& d = h.require();
    CCDImageRecord& r = KOR::CCDImage;
    d.ImageType = itImageFrame;
    d.InitDoc(r.ImageWidth, r.ImageHeight, 0);
    d.LoadDocData();
    // Cleared only after LoadDocData has copied the staging record into the document.
    FileIO::ClearCCDImage();
    KOR::ImageLoaded = true;
    d.SetCaption(frameCaption(d, path));
    // A fresh load counts as unmodified and with no history change; both flags are set after the
    // caption and display settings, which come before them.
    d.ImageModified = false;
    d.HistoryChange = false;
    DocManagement::CurrentDoc = h.slot();
    DisplayPanel::get().ShowPanel();
    DisplayPanel::get().UpdateCameraSpecs();
    DocManagement::SetMenusForImageType(itImageFrame);
    DocManagement::AddRecentFile(d.FileName);
    d.UpdateDisplaySettings();
    // The view centres on half of Xmax and Ymax, rounded, so an Xmax of 640 centres at 320.
    d.SetDisplayCenter(NumberFormat::RoundToInt16(double(d.Xmax) / 2), NumberFormat::RoundToInt16(double(d.Ymax) / 2));
    displayFrame(d);
    // A header is built only when the source was not FITS, so the document has one either way.
    if (!d.FITSFile) FileIO::BuildFITSHeader(d);
    return true;
}

bool LoadColourFrame(const DocHandle& h, const QString& path) {
    BusyCursor hourglass;
    // Eight steps, matching the setProgress calls 1 to 8 below.
    KOR::StatusSession status(QStringLiteral("Loading Color Image"), 8, KOR::StatusSession::Button::Hidden);
    KOR::SetHeightTwips(&mdiStat::get(), mdiStat::CompactTwips);
    KOR::DoEvents();
    status.setProgress(1);
    VBArray<uint8_t> red, grn, blu;
    int16_t width = 0, height = 0;
    const bool imported = FileIO::ImportImage(path, red, grn, blu, width, height);
    status.setProgress(2);
    // A refused import returns before the staging record or the window is touched.
    if (!imported) return false;
    KOR::CCDImage.RedArray = red;
    KOR::CCDImage.GrnArray = grn;
    KOR::CCDImage.BluArray = blu;
    status.setProgress(3);
    {
        mdiDoc& d = h.require();
        d.ImageType = itColor;
        d.InitDoc(width, height, 0);
        d.SetCaption(frameCaption(d, path));
        d.CopyToRGBArrays(red, grn, blu);
        status.setProgress(4);
        d.Display_SizeDisplay();
        d.Display_DrawChunk();
    }
    // Each stage shows its caption and runs events, then returns the document fetched anew through
    // the handle, because the events may have run any other code in between.
    const auto stage = [&](const char* caption) {
        status.setCaption(QString::fromLatin1(caption));
        KOR::DoEvents();
        return &h.require();
    };
    stage("Converting color image to HSL colorspace")->Color_CombineRGBytes_to_LumHueSat();
    status.setProgress(5);
    // These stages only show their captions and run events; no work is attached to them.
    stage("Updating display settings");
    status.setProgress(6);
    stage("Calculating Image Statistics");
    status.setProgress(7);
    mdiDoc& d = *stage("Displaying image with new statistics");
    DocManagement::CurrentDoc = h.slot();
    displayFrame(d);
    status.setProgress(8);
    if (QMdiSubWindow* w = d.Window()) w->show();
    // The history records the source path of the frame.
    d.AddFITSHistory(QStringLiteral("Original image: ") + path);
    DocManagement::SetMenusForImageType(itColor);
    FileIO::ClearCCDImage();
    return true;
}

}  // namespace Planetary
