/*
 * Holds the steps the combine commands share. It turns the open dialog's selection into paths,
 * checks that the chosen files share one loadable kind and loads one frame into the staging
 * record. For the file and window routes it wraps a finished plane in a new grey document.
 * PickOpenImages and StillOpen work through DocHandle, so a window closed during a build is
 * reported instead of read. FirstFrame carries the camera and pixel fields of the first frame over
 * to the result.
 */
#include "combine/combineframes.h"

#include <QDir>

#include "cameraraw/dslr.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/frmmultiimageselect.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/fitsload.h"
#include "fileio/importimage.h"
#include "fileio/tiffreader.h"
#include "base/doevents.h"
#include "settings/shellstate.h"
#include "ui/ui.h"

namespace Median {
namespace {

const QString kProgramTitle = QStringLiteral("Korvane");
const QString kWindowsTitle = QStringLiteral("KOR for Windows");

void sayCombine(const QString& text, const QString& title) { Ui::get().msgBox(text, Ui::OKOnly, title); }

}  // namespace

// Bayer is not a colour kind here, because its mosaic is loaded and averaged as one plane.
bool IsColorKind(int32_t Kind) { return Kind == itColor || Kind == itColorFITS || Kind == itTIFF16; }

QStringList ChosenPaths(const QStringList& Files, int Count) {
    QStringList paths;
    // Files[0] is the folder and 1..Count are names within it. An empty folder means the entries
    // are taken as the paths themselves, and missing entries read as empty.
    const QDir folder(Files.value(0));
    for (int i = 1; i <= Count; ++i)
        paths << (Files.value(0).isEmpty() ? Files.value(i) : folder.filePath(Files.value(i)));
    return paths;
}

int32_t CommonFileKind(const QStringList& Paths, bool RefuseColor) {
    int32_t first = itNone;
    for (int i = 0; i < Paths.size(); ++i) {
        const int32_t kind = FileIO::GetImageTypeOfFile(Paths[i]);
        if (kind == itNone) {
            // An unrecognised GIF ends the check without a message; any other unsupported file is
            // named.
            if (FileIO::SuffixKey(Paths[i]) != QLatin1String("GIF"))
                sayCombine(QStringLiteral("Unsupported file type: ") + Paths[i], kProgramTitle);
            return itNone;
        }
        if (i == 0) first = kind;
        // Every file is compared with the first one's kind, so the first mismatch ends the check.
        if (kind != first) {
            sayCombine(QStringLiteral("All files must be of the same type (i.e. CCD Camera, PC color, etc..)"), kProgramTitle);
            return itNone;
        }
    }
    // The colour refusal comes only after every file has been typed and matched.
    if (RefuseColor && (first == itBayer || IsColorKind(first))) {
        sayCombine(QStringLiteral("This tool does not support color image files"), kProgramTitle);
        return itNone;
    }
    return first;
}

bool LoadFrame(const QString& Path, int32_t Kind) {
    CCDImageRecord& r = KOR::CCDImage;
    switch (Kind) {
    case itBayer: {
        if (!DSLR::OpenDSLR(Path)) return false;
        // Raw values are unsigned: 40000 must stay 40000.
        const VBArray<int16_t>& raw = KOR::DSLRData.RawImage;
        DSLR::RawImageToSingle(raw, r.FPDImage);
        // The size is taken from the raw mosaic's bounds.
        r.ImageWidth = int16_t(raw.ubound(1) + 1);
        r.ImageHeight = int16_t(raw.ubound(2) + 1);
        return true;
    }
    // 8-bit colour files fill the three byte planes along with the width and height.
    case itColor: return FileIO::ImportImage(Path, r.RedArray, r.GrnArray, r.BluArray, r.ImageWidth, r.ImageHeight);
    case itColorFITS: return FileIO::LoadColorFITS(Path);
    case itTIFF16: return FileIO::LoadTIFF16Color(Path);
    // Any other kind goes through the general loader into the grey plane.
    default: return FileIO::LoadImage(Path);
    }
}

FirstFrame FirstFrame::ofStaging() {
    const CCDImageRecord& r = KOR::CCDImage;
    return {r.CameraType, r.Bitpix, r.PixelWidth, r.PixelHeight};
}

FirstFrame FirstFrame::ofDocument(const mdiDoc& doc) {
    return {doc.CameraType, doc.Bitpix, doc.PixelWidth, doc.PixelHeight};
}

mdiDoc& NewCombinedDocument(const VBArray<float>& Plane, const FirstFrame& First, bool CopyBitpix,
                            const QString& Caption) {
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, itImageFrame);
    // The document takes the plane's element counts as its width and height.
    DocManagement::InitNewDocument(slot, int16_t(Plane.count(1)), int16_t(Plane.count(2)), 0);
    mdiDoc& d = DocManagement::Docs(slot);
    d.CopyToFPDImage(Plane);
    d.CameraType = First.CameraType;
    d.PixelHeight = First.PixelHeight;
    d.PixelWidth = First.PixelWidth;
    if (CopyBitpix) d.Bitpix = First.Bitpix;
    // The caption is prefixed with the document's number, for example "[4] Average Image".
    d.SetCaption(QStringLiteral("[%1] ").arg(d.Number) + Caption);
    // The panel shows the camera and pixel size of the current document.
    DisplayPanel::get().UpdateCameraSpecs();
    return d;
}

void ShowCombinedDocument(mdiDoc& doc) {
    doc.DisplayImage(true, false, false, 0, 0);
    DocManagement::SetMenusForImageType(itImageFrame);
}

std::vector<DocHandle> PickOpenImages(const QString& Message, int Minimum, const QString& TooFew) {
    // A first open document of 0 means no window is open.
    if (DocManagement::FirstOpenDoc() == 0) {
        sayCombine(QStringLiteral("No images currently loaded"), kWindowsTitle);
        return {};
    }
    KOR::DoEvents();
    // SelectedDocs and DialogMessage are the picker's inputs, and after Pick SelectedDocs holds
    // its choice.
    KOR::SelectedDocs.assign(1, 0);
    KOR::DialogMessage = Message;
    if (!frmMultiImageSelect::Pick()) return {};
    std::vector<DocHandle> docs;
    for (int16_t slot : KOR::SelectedDocs) docs.push_back(DocHandle::ofSlot(slot));
    if (int(docs.size()) < Minimum) {
        sayCombine(TooFew, kWindowsTitle);
        return {};
    }
    const mdiDoc& first = docs.front().require();
    // Every chosen window must match the first one's width and height.
    for (const DocHandle& h : docs) {
        const mdiDoc& d = h.require();
        if (d.ImageWidth != first.ImageWidth || d.ImageHeight != first.ImageHeight) {
            sayCombine(QStringLiteral("Images selected are of different sizes."), kWindowsTitle);
            return {};
        }
    }
    return docs;
}

bool StillOpen(const std::vector<DocHandle>& Docs) {
    try {
        // require throws KorError for a closed document, so the first closed window stops the
        // check and its message is shown.
        for (const DocHandle& h : Docs) h.require();
        return true;
    } catch (const KorError& e) {
        Ui::get().msgBox(QString::fromStdString(e.description()), Ui::Exclamation);
        return false;
    }
}

}  // namespace Median
