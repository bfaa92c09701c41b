#include "imagecommands.h"

#include <QDialog>
#include <cmath>
#include <memory>

#include "document/displaypanel.h"
#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"
#include "fileio/savefitsas.h"
#include "frmchangecaption.h"
#include "frmkor.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace KOR {
namespace {

using DocManagement::Docs;

QString numbered(int32_t number, const QString& text) {
    return QStringLiteral("[") + QString::number(number) + QStringLiteral("] ") + text;
}

// Sets a caption the image lists show at once (a new document is listed
// before it has a name).
void setCaptionListed(mdiDoc& d, const QString& caption) {
    d.SetCaption(caption);
    DisplayPanel::get().UpdateDocList();
}

// A new document of the source's type holding a full copy of it; the new one
// is current afterwards. The new window's show lets events run: a source
// that went meanwhile leaves no new document, shows the handle's message and
// gives nullptr.
mdiDoc* copyOf(int16_t srcSlot) {
    const DocHandle source = DocHandle::ofSlot(srcSlot);
    int16_t newSlot = 0;
    DocManagement::CreateNewInstance(newSlot, source.require().ImageType);
    if (!source.alive()) {
        DocManagement::DiscardHalfMade(newSlot);
        source.stillOpen();
        return nullptr;
    }
    DocManagement::CopyDocument(srcSlot, newSlot);
    return &Docs(newSlot);
}

struct Binning {
    int factor;
    void (mdiDoc::*bin)();
    const char* refusal;
    const char* title;
    const char* name;  // history line, and the caption between the numbers
};

void binPixels(const Binning& b) {
    if (DocManagement::FirstOpenDoc() == 0) return;
    const int16_t srcSlot = DocManagement::CurrentDoc;
    const mdiDoc& src = Docs(srcSlot);
    if (src.ImageWidth % b.factor != 0 || src.ImageHeight % b.factor != 0) {
        Ui::get().msgBox(QString::fromLatin1(b.refusal), Ui::OKOnly, QString::fromLatin1(b.title));
        return;
    }
    const int32_t srcNumber = src.Number;
    mdiDoc* copy = copyOf(srcSlot);
    if (!copy) return;
    mdiDoc& made = *copy;
    (made.*b.bin)();
    if (!made.DisplayImage(true, true, false, 0, 0)) return;
    made.AddFITSHistory(QString::fromLatin1(b.name));
    setCaptionListed(made, numbered(made.Number, QString::fromLatin1(b.name) + QStringLiteral(": [") +
                                            QString::number(srcNumber) + QStringLiteral("]")));
    // The binned pixels no longer match the plate constants.
    made.AstrometrySet = false;
}

void testImage(int32_t type, int16_t width, int16_t height, void (mdiDoc::*pattern)(), const char* name) {
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, type);
    DocManagement::InitNewDocument(slot, width, height, 0);
    mdiDoc& d = Docs(slot);
    (d.*pattern)();
    setCaptionListed(d, numbered(d.Number, QString::fromLatin1(name)));
    d.DisplayImage(true, true, false, 0, 0);
}

// The current document when one is open, else nullptr.
mdiDoc* openCurrent() {
    return DocManagement::FirstOpenDoc() == 0 ? nullptr : DocManagement::DocOrNull(DocManagement::CurrentDoc);
}

// Stages the current document and runs the save dialog; onWritten runs once
// the save window has written the file, with the path it was written to.
void stageAndSave(const std::function<void(const QString& path)>& onWritten) {
    mdiDoc& doc = Docs(DocManagement::CurrentDoc);
    doc.CopyDocToCCDImage();
    if (CCDImage.FITSObject.isEmpty()) CCDImage.FITSObject = CCDImage.FileRoot;
    if (!onWritten) {
        FileIO::SaveFITSAs();
        return;
    }
    // The staging record may be refilled by another open while the save window
    // waits, so the chosen path is kept here.
    auto chosen = std::make_shared<QString>();
    FileIO::SaveFITSAs(
        [chosen](const QString& path) {
            *chosen = path;
            return true;
        },
        [chosen, onWritten] { onWritten(*chosen); });
}

}  // namespace

void CopyCurrentImage() {
    const int16_t srcSlot = DocManagement::CurrentDoc;
    const QString original = Docs(srcSlot).OriginalFileName;
    mdiDoc* copy = copyOf(srcSlot);
    if (!copy) return;
    mdiDoc& made = *copy;
    setCaptionListed(made, numbered(made.Number, original + QStringLiteral(" (copy)")));
    DocManagement::SetMenusForImageType(made.ImageType);
    made.DisplayImage(false, false, false, 0, 0);
}

void BinPixels2x2() {
    binPixels({2, &mdiDoc::BinPixels2x2, "Image dimensions must be even number of pixels.", "Bin Pixels 2x2",
               "Binned 2x2"});
}

void BinPixels3x3() {
    binPixels({3, &mdiDoc::BinPixels3x3, "Image dimensions must be evenly divisible by 3.", "Bin Pixels 3x3",
               "Binned 3x3"});
}

void GrayscaleTestImage() { testImage(itImageFrame, 640, 320, &mdiDoc::Grayscale_TestImage, "Grayscale Test Image"); }

void ColorTestImage() { testImage(itColor, 640, 480, &mdiDoc::Color_TestImage, "Color Test Image"); }

void RemoveOffset() {
    mdiDoc& doc = Docs(DocManagement::CurrentDoc);
    // AddConst reports its own failure; the display shows whatever it left.
    doc.AddConst(-doc.MinFPD);
    doc.DisplayImage(true, false, false, 0, 0);
}

void CenterImage() {
    mdiDoc* doc = openCurrent();
    if (!doc) return;
    doc->CenterX = int16_t(std::nearbyint((double(doc->Xmax) + 1) / 2));
    doc->CenterY = int16_t(std::nearbyint((double(doc->Ymax) + 1) / 2));
    doc->DisplayImage(false, true, false, 0, 0);
}

void FitToScreen() {
    if (mdiDoc* doc = openCurrent()) doc->Display_SizeToFullScreen();
}

void ShrinkwrapImage() {
    if (mdiDoc* doc = openCurrent()) doc->DisplayImage(false, true, false, 0, 0);
}

void ChangeCurrentImageCaption() {
    const DocHandle current = DocHandle::current();
    mdiDoc& doc = current.require();
    frmChangeCaption dialog(doc.Caption(), frmKOR::instance());
    if (dialog.exec() != QDialog::Accepted) return;
    current.require().SetCaption(dialog.Caption());
    DisplayPanel::get().UpdateDocList();
}

void SaveAsFITSMenu() {
    const DocHandle saved = DocHandle::current();
    // Renamed only once the file exists: a cancelled dialog, No to the
    // overwrite question, a cancelled or failed save leave the name alone.
    stageAndSave([saved](const QString& path) {
        mdiDoc* doc = saved.get();
        if (!doc || doc->ImageType != itImageFrame) return;
        setCaptionListed(*doc, numbered(doc->Number, StringOps::FileTitleFromPath(path) + QStringLiteral(".") +
                                                          StringOps::ExtensionFromPath(path)));
        doc->FITSFile = true;
        doc->FileName = path;
    });
}

void SaveAsFITSToolbar() { stageAndSave({}); }

}  // namespace KOR
