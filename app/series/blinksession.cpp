/*
 * Holds the blink tool's state, with every document tracked through a DocHandle so that a closed
 * document is detected even after its slot is reused. FillLists builds the two pick lists, and
 * Pick records a source; a pick in the first list also copies that image into the blink document,
 * re-creating the document if needed, and displays it. Before each step, CheckStep checks that the
 * blink document and both sources are still open and the same size. ShowNext then alternates
 * between the two sources through showSource, which copies the plane, geometry and stretch, and
 * adjusts only the window caption.
 */
#include "blinksession.h"

#include "document/doccopy.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "document/imagesize.h"
#include "ui/ui.h"

namespace Blink {

void ShowImageIn(const mdiDoc& source, mdiDoc& target) {
    target.CopyPlaneAndViewFrom(source);
    target.Xmax = source.Xmax;
    target.Ymax = source.Ymax;
    target.ImageWidth = source.ImageWidth;
    target.ImageHeight = source.ImageHeight;
    target.AspectRatio = source.AspectRatio;
    DocManagement::CopyDisplayStretch(source, target);
    // Drawing waits until the plane, bounds and stretch are all in place.
    target.Display_DrawChunk();
}

}  // namespace Blink

namespace {
const QString kBlinkCaption = QStringLiteral("Blink");
}  // namespace

bool BlinkSession::CreateBlinkDocument() {
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, itImageFrame);
    BlinkImage = DocHandle::ofSlot(slot);
    mdiDoc* doc = BlinkImage.get();
    // A slot without a live document means the creation failed.
    if (!doc) return false;
    doc->SetCaption(kBlinkCaption);
    return true;
}

void BlinkSession::FillLists() {
    for (size_t list = 0; list < Lists.size(); ++list) {
        Lists[list].clear();
        for (int16_t slot : DocManagement::GreyscaleSlots()) {
            const DocHandle doc = DocHandle::ofSlot(slot);
            // The alive check means that a blink document the user closed excludes nothing.
            if (BlinkImage.alive() && doc.slot() == BlinkImage.slot()) continue;
            Lists[list].push_back({DocManagement::Docs(slot).Caption(), slot, doc});
        }
        ImageChosen[list] = false;
    }
}

bool BlinkSession::Pick(int List, int Row) {
    const std::vector<Entry>& entries = Lists[size_t(List)];
    // A row outside the list returns before any state changes.
    if (Row < 0 || Row >= int(entries.size())) return false;
    const DocHandle picked = entries[size_t(Row)].Doc;
    // The choice is recorded before the liveness test, so a gone source stays chosen, and
    // CheckStep then reports SourceGone.
    Chosen[size_t(List)] = picked;
    Picked[size_t(List)] = true;
    mdiDoc* source = picked.get();
    if (!source) {
        Ui::get().msgBox(QStringLiteral("Image is no longer open"), Ui::OKOnly, QStringLiteral("KORVANE"));
        return false;
    }
    if (List == 0) {
        if (!BlinkImage.alive() && !CreateBlinkDocument()) return false;
        // Displayed before the geometry and the view go in: a new window's
        // first display re-centres it, and the blink window is to show the
        // part and the stretch the first image shows.
        DocManagement::CopyDocument(picked.slot(), BlinkImage.slot());
        BlinkImage.require().DisplayImage(true, false, false, 0, 0);
        // Both documents are fetched again after the copy and the display, and if either is gone
        // the pick ends with false.
        source = picked.get();
        mdiDoc* blink = BlinkImage.get();
        if (!source || !blink) return false;
        DocManagement::CopyViewGeometry(*source, *blink);
        // The first image is shown now; because SecondShown is cleared, the next ShowNext shows
        // the second image.
        showSource(*source);
    }
    ImageChosen[size_t(List)] = true;
    SecondShown = false;
    return true;
}

BlinkSession::Check BlinkSession::CheckStep(SizeRule rule) const {
    if (!BlinkImage.alive()) return Check::NoBlinkDocument;
    if (!Picked[0] || !Picked[1]) return Check::NotSameSize;
    const mdiDoc* first = Chosen[0].get();
    const mdiDoc* second = Chosen[1].get();
    if (!first || !second) return Check::SourceGone;
    // Bounds compares by slot through SameImageSize, and Dimensions compares the width and height
    // fields directly.
    const bool same = rule == SizeRule::Bounds ? KOR::SameImageSize(Chosen[0].slot(), Chosen[1].slot())
                                               : first->ImageWidth == second->ImageWidth &&
                                                     first->ImageHeight == second->ImageHeight;
    return same ? Check::Ready : Check::NotSameSize;
}

void BlinkSession::Report(Check check) const {
    if (check == Check::NotSameSize) {
        Ui::get().msgBox(QStringLiteral("Images are not the same size"), Ui::OKOnly,
                         QStringLiteral("KOR for Windows"));
    } else if (check == Check::SourceGone) {
        // require throws for a gone handle, so only the first closed source's message is shown.
        for (const DocHandle& doc : Chosen) {
            try {
                doc.require();
            } catch (const KorError& e) {
                Ui::get().msgBox(QString::fromStdString(e.description()), Ui::OKOnly, QStringLiteral("KORVANE"));
                return;
            }
        }
    }
}

void BlinkSession::ShowNext() {
    // When the second image is on display the first (index 0) is shown, otherwise the second.
    const mdiDoc* source = Chosen[SecondShown ? 0 : 1].get();
    if (!source || !BlinkImage.alive()) return;
    showSource(*source);
    SecondShown = !SecondShown;
}

void BlinkSession::CloseBlinkDocument() {
    if (BlinkImage.alive()) DocManagement::CloseToolDoc(BlinkImage.slot());
    // The handle is cleared even when the document was already gone, so alive() reads false
    // afterwards.
    BlinkImage = DocHandle();
}

// The slot record keeps "Blink"; only the window shows the source's name.
void BlinkSession::showSource(const mdiDoc& source) {
    // The caption is built before ShowImageIn, which copies the source into the blink document.
    const QString caption = QStringLiteral("Blink ") + source.Caption();
    Blink::ShowImageIn(source, BlinkImage.require());
    mdiDoc* blink = BlinkImage.get();
    if (!blink) return;
    blink->SetCaption(caption);
    // The blink document's slot record is set back to "Blink" after the window caption is changed.
    DocManagement::DocSlots[size_t(BlinkImage.slot())].Caption = kBlinkCaption;
}
