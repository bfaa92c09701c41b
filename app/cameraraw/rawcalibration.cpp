// The calibration commands of camera documents: a raw camera document is
// calibrated on its raw values and demosaiced again in place; a Bayer-array
// document has its one mosaic plane calibrated in place. The masters are
// subtracted and divided unscaled, whatever the calibration setup's dark mode.
#include <functional>

#include "fileio/masterstore.h"
#include "cameraraw/dslr.h"
#include "cameraraw/rawcalls.h"
#include "document/displaypanel.h"
#include "document/dochandle.h"
#include "document/mdidoc.h"
#include "base/doevents.h"
#include "base/frmmsg.h"
#include "base/mdistat.h"
#include "settings/placement.h"
#include "ui/ui.h"

namespace DSLR {
namespace {

using namespace Calls;
using KOR::StatusSession;

void sayRawCalibration(const char* text) { Ui::get().msgBox(QString::fromLatin1(text), Ui::OKOnly, QStringLiteral("Korvane")); }

const char* const kAlreadyCalibrated = "This DSLR image has already been calibrated";
const char* const kNotInitialized = "Calibration not initialized";

// The raw values of the document, or empty after the refusal: a Bayer-array
// document has none, and Calibrate and Flat Field erase them. (The flag
// DSLR_Calibrated says nothing here: the open's dark subtraction sets it and
// keeps the values.)
VBArray<int16_t> rawValuesOf(mdiDoc& d) {
    VBArray<int16_t> raw;
    d.CopyFromRawImage(raw);
    if (raw.dims() != 2) sayRawCalibration("This image has no raw camera values to calibrate.");
    return raw;
}

// The raw command's status window (progress 0 .. 8, Cancel hidden), its
// document looked up again after every update: events ran meanwhile, and a
// document closed then ends the command (error 91) without touching another.
class RawStatus {
public:
    RawStatus(const DocHandle& h, const char* caption)
        : h_(h), status_(QString::fromLatin1(caption), 8, StatusSession::Button::Hidden) {}
    mdiDoc& step(float value, const char* caption = nullptr) {
        if (caption) status_.setCaption(QString::fromLatin1(caption));
        status_.step(value);
        return h_.require();
    }

private:
    const DocHandle& h_;
    StatusSession status_;
};

// Demosaics the document's new working plane again with the current Bayer
// settings and the document's own camera description, then displays it with
// the caption's suffix. A conversion that built no planes (it said why, or
// the document closed) ends here.
void renderAgain(const DocHandle& h, const char* suffix) {
    {
        mdiDoc& d = h.require();
        // The demosaic reads its pattern and matrix from the camera record,
        // which the last raw file opened may have filled for another camera.
        d.CopyFromDSLRData();
        KOR::DSLRData.RawImage.erase();
    }
    int16_t mode = rsmSng;
    if (!DeBayerize(mode, h)) {
        h.require();
        return;
    }
    StatusSession status(QStringLiteral("Displaying calibrated image..."), 8, StatusSession::Button::Hidden);
    status.step(8);
    mdiDoc& d = h.require();
    DisplayPanel::get().GetDefaultDisplayValues();
    const QString caption = d.Caption() + QString::fromLatin1(suffix);
    if (!d.DisplayImage(true, false, false, 0, 0)) return;
    d.SetCaption(caption);
}

// Stores the calibrated working array as the document's plane: the raw
// values go, and the document cannot be calibrated again.
void storeCalibrated(mdiDoc& d, const VBArray<float>& work, VBArray<int16_t>& raw) {
    raw.erase();
    d.DSLR_Calibrated = true;
    d.Erase_RawImage();
    d.CopyToFPDImage(work);
}

// A raw command once its refusals have passed: the working array (the raw
// values read unsigned), Apply on it and the document (false: stopped after
// its message, nothing changed), then the demosaic and display.
void rawCommand(const DocHandle& h, VBArray<int16_t>& raw, const char* caption, const char* suffix,
                const std::function<bool(VBArray<float>& work, mdiDoc& doc)>& Apply) {
    BusyCursor hourglass;
    {
        RawStatus status(h, caption);
        mdiDoc& doc = status.step(1);
        VBArray<float> work;
        RawImageToSingle(raw, work);
        if (!Apply(work, doc)) return;
        status.step(7, "Rendering calibrated image...");
    }
    renderAgain(h, suffix);
}

// The message window of the Bayer-array commands (870 twips, no button).
class MessageWindow {
public:
    explicit MessageWindow(const char* text) {
        frmMsg& m = frmMsg::get();
        m.lblMsg->setText(QString::fromLatin1(text));
        KOR::SetHeightTwips(&m, frmMsg::ButtonHiddenTwips);
        KOR::OuterWindow(&m)->show();
        KOR::DoEvents();
    }
    ~MessageWindow() { frmMsg::unload(); }
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;
};

// One master applied to a Bayer-array document's plane.
void bayerStep(bool dark) {
    const DocHandle h = DocHandle::current();
    h.require();
    BusyCursor hourglass;
    MessageWindow msg(dark ? "Dark subtracting Bayer array image..." : "Flat-fielding Bayer array image...");
    mdiDoc& d = h.require();
    VBArray<float> work;
    d.CopyFromFPDImage(work);
    VBArray<float>& master = dark ? Calibration::MasterDark : Calibration::MasterFlat;
    if (!SameUpperBounds(master, work)) {
        sayRawCalibration(dark ? "Raw Bayer image and dark frame are not the same size."
                 : "Raw Bayer image and flat frame are not the same size.");
        return;
    }
    if (dark) fpDrkSub(work.ppsa(), master.ppsa());
    else fpDivArrays(work.ppsa(), master.ppsa());
    d.AddFITSHistory(QString::fromLatin1(dark ? "Dark-subtracted" : "Flat-fielded"));
    d.CopyToFPDImage(work);
    d.SetCaption(d.Caption() + QString::fromLatin1(dark ? ": Dark-subtracted" : ": Flat-fielded"));
}

}  // namespace

void CalibrateRawImage() {
    using namespace Calibration;
    const DocHandle h = DocHandle::current();
    mdiDoc& d = h.require();
    if (d.DSLR_Calibrated) return sayRawCalibration(kAlreadyCalibrated);
    if ((DarkEnabled && !DarkLoaded) || (FlatEnabled && !FlatLoaded)) return sayRawCalibration(kNotInitialized);
    if (DefectEnabled) return sayRawCalibration("Defect correction is not supported for Raw DSLR images.");
    VBArray<int16_t> raw = rawValuesOf(d);
    if (raw.empty()) return;
    // Nothing to apply: the raw values must stay.
    if (!DarkEnabled && !FlatEnabled) return sayRawCalibration("No calibration step is enabled.");
    rawCommand(h, raw, "Calibrating digital camera image...", ": Calibrated", [&](VBArray<float>& work, mdiDoc& doc) {
        // Both sizes are tested before anything changes.
        if (DarkEnabled && !SameUpperBounds(MasterDark, work))
            return sayRawCalibration("Raw DSLR image and dark frame are not the same size."), false;
        if (FlatEnabled && !SameUpperBounds(MasterFlat, work))
            return sayRawCalibration("Raw DSLR image and flat frame are not the same size."), false;
        if (DarkEnabled) {
            fpDrkSub(work.ppsa(), MasterDark.ppsa());
            doc.AddFITSHistory(QStringLiteral("Dark-subtracted"));
        }
        if (FlatEnabled) {
            fpDivArrays(work.ppsa(), MasterFlat.ppsa());
            doc.AddFITSHistory(QStringLiteral("Flat-fielded"));
        }
        storeCalibrated(doc, work, raw);
        return true;
    });
}

void DarkSubtractRawImage() {
    using namespace Calibration;
    const DocHandle h = DocHandle::current();
    mdiDoc& d = h.require();
    if (!DarkLoaded) return sayRawCalibration(kNotInitialized);
    VBArray<int16_t> raw = rawValuesOf(d);
    if (raw.empty()) return;
    rawCommand(h, raw, "Dark Subtracting digital camera image...", ": Dark-Subtracted",
               [&](VBArray<float>& work, mdiDoc& doc) {
                   if (!SameUpperBounds(MasterDark, work))
                       return sayRawCalibration("Raw DSLR image and dark frame are not the same size."), false;
                   fpDrkSub(work.ppsa(), MasterDark.ppsa());
                   doc.AddFITSHistory(QStringLiteral("Dark-subtracted"));
                   doc.CopyToFPDImage(work);
                   // Back into the raw values, truncated and kept within 0 .. 65535.
                   SingleToRawImage(work, raw);
                   doc.CopyToRawImage(raw);
                   return true;
               });
}

void FlatFieldRawImage() {
    using namespace Calibration;
    const DocHandle h = DocHandle::current();
    mdiDoc& d = h.require();
    if (d.DSLR_Calibrated) return sayRawCalibration(kAlreadyCalibrated);
    if (!FlatLoaded) return sayRawCalibration(kNotInitialized);
    VBArray<int16_t> raw = rawValuesOf(d);
    if (raw.empty()) return;
    rawCommand(h, raw, "Flat-fielding digital camera image...", ": Calibrated", [&](VBArray<float>& work, mdiDoc& doc) {
        if (!SameUpperBounds(MasterFlat, work)) return sayRawCalibration("Raw DSLR image and flat frame are not the same size."), false;
        fpDivArrays(work.ppsa(), MasterFlat.ppsa());
        doc.AddFITSHistory(QStringLiteral("Flat-fielded"));
        storeCalibrated(doc, work, raw);
        return true;
    });
}

void DarkSubtractBayerImage() { bayerStep(true); }

void FlatFieldBayerImage() { bayerStep(false); }

}  // namespace DSLR
