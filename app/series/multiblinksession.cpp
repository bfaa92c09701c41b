/*
 * Handles the multi-blink window's three documents through DocHandle. Missing documents are remade
 * hidden, and a file is read through CCDImage into a pair document. The set A document is copied
 * into the display document, and the registration halves are applied to both pair documents.
 * Filled marks which pair documents hold a completed load.
 */
#include "series/multiblinksession.h"

#include "autoprocess/transforms.h"
#include "fileio/mastermenus.h"
#include "fileio/masterstore.h"
#include "document/displaypanel.h"
#include "document/doccopy.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/zt900.h"
#include "series/blinksession.h"
#include "document/imagesize.h"
#include "base/stringops.h"

namespace MultiBlink {

namespace {

// A live handle is kept as it is. Otherwise a hidden image-frame document is created and the
// handle takes its slot, which is alive only if creation worked.
bool makeHidden(DocHandle& handle) {
    if (handle.alive()) return true;
    int16_t slot = 0;
    DocManagement::CreateHiddenInstance(slot, itImageFrame);
    handle = DocHandle::ofSlot(slot);
    return handle.alive();
}

}  // namespace

bool Session::MakeDocuments() {
    if (!makeHidden(DisplayDoc)) return false;
    for (size_t s = 0; s < PairDocs.size(); ++s) {
        if (PairDocs[s].alive()) continue;
        // A remade pair document is empty, so its set must be loaded again before PairHeld reads
        // true.
        Filled[s] = false;
        if (!makeHidden(PairDocs[s])) return false;
    }
    return true;
}

bool Session::LoadPairImage(int Set, const QString& Path) {
    const DocHandle handle = PairDocs[size_t(Set)];
    // The file is read into the current document, so the pair document is made current first.
    DocManagement::CurrentDoc = handle.slot();
    handle.require();
    if (!FileIO::LoadImage(Path)) return false;
    mdiDoc& d = handle.require();
    const CCDImageRecord& r = KOR::CCDImage;
    // The document is sized and filled while CCDImage still holds the file; ClearCCDImage comes
    // only after both steps.
    d.InitDoc(r.ImageWidth, r.ImageHeight, 0);
    d.LoadDocData();
    FileIO::ClearCCDImage();
    KOR::ImageLoaded = true;
    d.SetCaption(QStringLiteral("[%1]").arg(d.Number) + Path);
    d.ImageModified = false;
    d.HistoryChange = false;
    // Only the set A load refreshes the display panel and the menus; the set B load leaves them
    // alone.
    if (Set == 0) {
        DisplayPanel::get().ShowPanel();
        DisplayPanel::get().UpdateCameraSpecs();
        DocManagement::SetMenusForImageType(itImageFrame);
        if (Calibration::DarkLoaded) Calibration::Menus::SetItemEnabled("mnuSubDark", true);
        if (Calibration::FlatLoaded) Calibration::Menus::SetItemEnabled("mnuDivFlat", true);
    }
    DocManagement::AddRecentFile(d.FileName);
    d.UpdateDisplaySettings();
    d.DisplayImage(true, false, false, 0, 0);
    if (!d.FITSFile) FileIO::BuildFITSHeader(d);
    // Filled is set only at the end. An unreadable file returns earlier and leaves the flag as it
    // was.
    Filled[size_t(Set)] = true;
    return true;
}

void Session::PrepareDisplay() {
    const mdiDoc& first = PairDocs[0].require();
    DocManagement::CopyDocument(PairDocs[0].slot(), DisplayDoc.slot());
    DocManagement::CopyViewGeometry(first, DisplayDoc.require());
    ShowPairImage(0);
    DisplayDoc.require().DisplayImage(true, true, false, 0, 0);
}

void Session::ShowPairImage(int Set) {
    const mdiDoc& source = PairDocs[size_t(Set)].require();
    mdiDoc& display = DisplayDoc.require();
    Blink::ShowImageIn(source, display);
    display.SetCaption(QStringLiteral("Blink: ") + source.FileName);
}

bool Session::AllOpen() const { return DisplayDoc.alive() && PairDocs[0].alive() && PairDocs[1].alive(); }

bool Session::PairHeld() const { return Filled[0] && Filled[1] && PairDocs[0].alive() && PairDocs[1].alive(); }

bool Session::SameSize() const { return KOR::SameImageSize(PairDocs[0].slot(), PairDocs[1].slot()); }

bool Session::TransformPair(const HalfTransform& first, const HalfTransform& second) {
    std::array<VBArray<float>, 2> planes;
    const std::array<const HalfTransform*, 2> halves{&first, &second};
    bool done = true;
    // The loop stops at the first failed transform, so set B is not tried after set A fails. Each
    // plane is kept aside because the next CopyDocToCCDImage overwrites the shared record.
    for (size_t s = 0; s < 2 && done; ++s) {
        PairDocs[s].require().CopyDocToCCDImage();
        CCDImageRecord& r = KOR::CCDImage;
        const HalfTransform& t = *halves[s];
        try {
            done = MultiProc::TransformImage(r, t.CentreX, t.CentreY, t.dX, t.dY, t.Angle, t.Scale, t.Scale) == 0;
        } catch (const KorError&) {
            done = false;  // a scale of 0
        }
        if (done) planes[s] = r.FPDImage;
    }
    // The shared record is cleared on both paths before any document changes, so a failure leaves
    // both pair documents untouched.
    FileIO::ClearCCDImage();
    if (!done) return false;
    for (size_t s = 0; s < 2; ++s) {
        mdiDoc& d = PairDocs[s].require();
        d.CopyToFPDImage(planes[s]);
        d.DisplayImage(false, false, false, 0, 0);
    }
    return true;
}

void Session::CloseDocuments() {
    for (DocHandle* h : {&DisplayDoc, &PairDocs[0], &PairDocs[1]}) {
        // Every handle is reset, even one whose document was already gone, so AllOpen reads false
        // afterwards.
        if (h->alive()) DocManagement::CloseToolDoc(h->slot());
        *h = DocHandle();
    }
}

}  // namespace MultiBlink
