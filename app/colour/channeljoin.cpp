/*
 * Joins grey channel documents into one new colour document. join checks that every handle still
 * names a document and that all match red's size, reads the red, green and blue planes, and only
 * then creates the document. The new window is hidden while it is filled, and a scoped guard shows
 * it again on every way out.
 */
#include "channeljoin.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <array>

#include "colorops.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"

namespace ChannelJoin {
namespace {

// The join of both windows; L is null for the RGB join.
int16_t join(const DocHandle* L, const DocHandle& R, const DocHandle& G, const DocHandle& B) {
    mdiDoc* r = R.get();
    mdiDoc* g = G.get();
    mdiDoc* b = B.get();
    mdiDoc* l = L ? L->get() : nullptr;
    // A luminance handle that was passed but has closed is refused like a missing channel.
    if (!r || !g || !b || (L && !l)) {
        ColorOps::Advise(L ? QStringLiteral("You must select four images...")
                           : QStringLiteral("You must select three images..."));
        return 0;
    }
    // Compares the 0-based upper bounds Xmax and Ymax with red's.
    const auto sameSize = [r](const mdiDoc* d) { return d->Xmax == r->Xmax && d->Ymax == r->Ymax; };
    if (!sameSize(g) || !sameSize(b) || (l && !sameSize(l))) {
        ColorOps::Advise(QStringLiteral("Images not same size..."));
        return 0;
    }
    std::array<VBArray<float>, 3> rgb;
    r->GetWholeImage(rgb[0]);
    g->GetWholeImage(rgb[1]);
    b->GetWholeImage(rgb[2]);

    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, itColor);
    mdiDoc* made = DocManagement::DocOrNull(slot);
    if (!made) return 0;  // the table has shown why
    // Hidden while it is built, shown again on every way out while the
    // document stands (a failed InitDoc removes it with its window).
    struct Hidden {
        QPointer<QMdiSubWindow> w;
        int16_t slot;
        const mdiDoc* doc;
        ~Hidden() {
            if (w && DocManagement::DocOrNull(slot) == doc) w->show();
        }
    } hidden{made->Window(), slot, made};
    if (hidden.w) hidden.w->hide();
    // Width and height are the bounds plus one: Xmax 1023 gives 1024.
    DocManagement::InitNewDocument(slot, int16_t(r->Xmax + 1), int16_t(r->Ymax + 1), 0);
    DocManagement::CopyDocAttributes(R.slot(), slot);
    made->ImageType = itColor;
    // e.g. new number 9 from documents 2, 3 and 4 gives "[9] Joined RGB [2]+[3]+[4]".
    QString caption = QStringLiteral("[%1] Joined %2").arg(made->Number).arg(l ? "LRGB " : "RGB ");
    if (l) caption += QStringLiteral("[%1]+").arg(l->Number);
    caption += QStringLiteral("[%1]+[%2]+[%3]").arg(r->Number).arg(g->Number).arg(b->Number);
    made->SetCaption(caption);
    made->AddFITSHistory(QStringLiteral("Joined RGB Channels"));
    made->Color_CombineRGBImages_to_LumHueSat(rgb[0], rgb[1], rgb[2], 0, 0, 0, 1, 1, 1);
    // The fourth document's plane replaces the luminance that the colour model computed, unscaled.
    if (l) {
        VBArray<float> lum;
        l->GetWholeImage(lum);
        made->PutWholeImage(lum);
    }
    // Shown before the display call; the guard's later show only repeats it.
    if (hidden.w) hidden.w->show();
    made->DisplayImage(true, false, false, 0, 0);
    return slot;
}

}  // namespace

int16_t JoinRGB(const DocHandle& R, const DocHandle& G, const DocHandle& B) { return join(nullptr, R, G, B); }

int16_t JoinLRGB(const DocHandle& L, const DocHandle& R, const DocHandle& G, const DocHandle& B) {
    return join(&L, R, G, B);
}

}  // namespace ChannelJoin
