#include "document/openimagedocs.h"

#include <optional>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QScopedValueRollback>

#include "binder/binder.h"
#include "error/korerror.h"
#include "fileio/dslr.h"
#include "document/dochandle.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "base/runlock.h"
#include "base/procerror.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/fitsload.h"
#include "fileio/importimage.h"
#include "fileio/tiffreader.h"
#include "document/currentheader.h"
#include "settings/shellstate.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "base/mdistat.h"
#include "base/hooks.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace FileIO {

OpenHooks& openHooks() {
    static OpenHooks h;
    return h;
}

namespace {

const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpCopyByteArrayToSingleArray{
    "libkor32fp.so", "fpCopyByteArrayToSingleArray"};

const QString kAdvisory = QStringLiteral("Korvane Advisory");

void advise(const QString& text) { Ui::get().msgBox(text, Ui::OKOnly, kAdvisory); }

void showFPStatus(int32_t status) {
    if (status == 0) return;
    Ui::Message m;
    m.text = KOR::FPStatusText(status);
    m.title = QStringLiteral("KOR for Windows");
    Ui::get().message(m);
}

// A full path as the list's folder and name.
void splitPath(const QString& path, QStringList& Files) {
    Files = QStringList{StringOps::FolderOfPath(path), StringOps::FileOfPath(path)};
}

// The document the road in progress made, so that a road that runs out of
// memory later on can give it back.
DocHandle* roadDocument = nullptr;

mdiDoc& newDocument(int32_t type, int16_t width, int16_t height) {
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, type);
    if (roadDocument && slot != 0) *roadDocument = DocHandle::ofSlot(slot);
    DocManagement::InitNewDocument(slot, width, height, 0);
    return DocManagement::Docs(slot);
}

bool outOfMemory() { return KorError::fromCurrentException().number() == 7; }

void setNamedCaption(mdiDoc& d, const QString& name) { d.SetCaption(QStringLiteral("[%1] %2").arg(d.Number).arg(name)); }

// The caption text of the colour roads: the file's title, "." and its extension.
QString titleAndExtension(const QString& path) {
    return StringOps::FileTitleFromPath(path) + QLatin1Char('.') + StringOps::ExtensionFromPath(path);
}

void showDocument(mdiDoc& d) {
    if (QMdiSubWindow* w = d.Window()) w->show();
}

DocHandle openGrey(const QString& Path, const QString& FileName) {
    if (!LoadImage(Path)) return {};
    CCDImageRecord& r = KOR::CCDImage;
    mdiDoc& d = newDocument(itImageFrame, r.ImageWidth, r.ImageHeight);
    // The magnitude tools ask for their images calibrated as they open; the
    // calibration reports its own failures.
    if (openHooks().CalibrateWhileOpening) openHooks().CalibrateWhileOpening(r.FPDImage);
    d.LoadDocData();
    ClearCCDImage();
    DisplayPanel::get().ShowPanel();
    KOR::ImageLoaded = true;
    if (d.FITSFile) d.FITSHeaderPopulate();
    setNamedCaption(d, FileName);
    DisplayPanel::get().UpdateCameraSpecs();
    d.ImageModified = false;
    d.HistoryChange = false;
    DisplayPanel::get().GetDefaultDisplayValues();
    // The display lets events run: what is read afterwards is read before.
    const QString opened = d.FileName;
    const bool fits = d.FITSFile;
    const DocHandle handle = DocHandle::ofSlot(d.Tag);
    if (!d.DisplayImage(true, true, false, 0, 0)) return {};
    DocManagement::SetMenusForImageType(itImageFrame);
    if (openHooks().OfferMasters) openHooks().OfferMasters();
    DocManagement::AddRecentFile(opened);
    if (!fits) BuildFITSHeader();
    return handle;
}

DocHandle openCameraRaw(const QString& Path, const QString& Folder, const QString& FileName) {
    if (!openHooks().OpenCameraRaw || !openHooks().OpenCameraRaw(Path)) {
        advise(QStringLiteral("Unable to open image."));
        return {};
    }
    CCDImageRecord& r = KOR::CCDImage;
    mdiDoc* d = &newDocument(itColor, r.ImageWidth, r.ImageHeight);
    const DocHandle handle = DocHandle::ofSlot(d->Tag);
    d->IsBayer = true;
    d->CopyToDSLRData();
    BusyCursor hourglass;
    KOR::StatusSession status(QStringLiteral("Rendering image..."), 6, KOR::StatusSession::Button::Hidden);
    // Events run at each status update: a document closed meanwhile ends the
    // road, and the staging record is freed all the same.
    const auto gone = [&] {
        if ((d = handle.get())) return false;
        ClearCCDImage();
        return true;
    };
    status.step(1);
    status.step(2);
    KOR::RequireHook(openHooks().DescribeCameraRaw, "FileIO::OpenHooks::DescribeCameraRaw")(Path, false);
    if (gone()) return {};
    d->ImageDate = r.ImageDate;
    d->ImageTime = r.ImageTime;
    d->Exposure = r.Exposure;
    d->ImageDateMidpoint = r.ImageDateMidpoint;
    d->ImageTimeMidpoint = r.ImageTimeMidpoint;
    int16_t mode = DSLR::rsmInt;
    const bool converted = openHooks().DeBayerize(mode);
    if (gone()) return {};
    // A conversion that built no planes leaves no black window behind.
    if (!converted) {
        ClearCCDImage();
        DocManagement::CloseToolDoc(handle.slot());
        advise(QStringLiteral("Unable to open image."));
        return {};
    }
    d->LoadDSLRHeaderLines();
    d->Xmax = int16_t(r.ImageWidth - 1);
    d->Ymax = int16_t(r.ImageHeight - 1);
    ClearCCDImage();
    KOR::ImageLoaded = true;
    setNamedCaption(*d, QStringLiteral("DSLR Image: ") + FileName);
    d->FileName = d->OriginalFileName = FileName;
    d->OriginalFilePath = Folder;
    d->ImageModified = false;
    d->HistoryChange = false;
    DisplayPanel::get().ShowPanel();
    d->PixelHeight = d->PixelWidth = d->Gain = d->ReadoutNoise = 1.0f;
    status.step(3);
    status.setCaption(QStringLiteral("Displaying image..."));
    status.step(6);
    if (gone()) return {};
    d->AddFITSHistory(QStringLiteral("Original filetitle: ") + FileName);
    static const char* const methods[] = {"Bilinear", "VNG", "AHD", "PPG"};
    if (KOR::DeBayerMethod >= 0 && KOR::DeBayerMethod <= 3)
        d->AddFITSHistory(QStringLiteral("Converted from raw DSLR image using %1 Bayer interpolation")
                              .arg(QLatin1String(methods[KOR::DeBayerMethod])));
    const auto display = [&](const char* history, bool coerce, float white, int32_t menus) {
        if (history) d->AddFITSHistory(QString::fromLatin1(history));
        if (menus == itImageFrame) d->ImageType = itImageFrame;
        d->DisplayImage(true, true, coerce, 0, white);
        DocManagement::SetMenusForImageType(menus);
    };
    switch (KOR::WhiteBalance) {
    case DSLR::wbAutoStretch: display("AutoWB and AutoStretch", true, 65535, itColor); break;
    case DSLR::wbCamera: display("WB by camera scale factors, no stretch", true, 4095, itColor); break;
    case DSLR::wbScaleFactors:
        display(nullptr, true, 4095, itColor);
        d->AddFITSHistory(QStringLiteral("WB by scale factors, no stretch"));
        break;
    case DSLR::wbMonochrome: display("Monochrome by scale factors, no stretch", false, 0, itImageFrame); break;
    case DSLR::wbRawBayer: display("Raw Bayer array, no stretch", false, 0, itImageFrame); break;
    default: break;
    }
    if (gone()) return {};  // the display let events run
    showDocument(*d);
    d->FileName = FileName;
    DocManagement::AddRecentFile(d->FileName);
    return handle;
}

// Colour FITS (three planes) and 16-bit colour TIFF share one road; they
// differ in the loader, its message and the display levels.
DocHandle openColorPlanes(const QString& Path, const QString& FileName, bool tiff) {
    BusyCursor hourglass;
    KOR::StatusSession status(QStringLiteral("Loading image..."), 6, KOR::StatusSession::Button::Hidden);
    status.step(1);
    const bool loaded = tiff ? LoadTIFF16Color(Path) : LoadColorFITS(Path);
    status.step(2);
    if (!loaded) {
        advise(tiff ? QStringLiteral("Unable to open 16-bit TIFF image.")
                    : QStringLiteral("Unable to open color FITS image."));
        return {};
    }
    CCDImageRecord& r = KOR::CCDImage;
    mdiDoc& d = newDocument(itColor, r.ImageWidth, r.ImageHeight);
    status.step(3);
    d.LoadDocData();
    setNamedCaption(d, titleAndExtension(Path));
    status.setCaption(QStringLiteral("Preparing color..."));
    d.Color_CombineRGBImages_to_LumHueSat(r.RedImage, r.GrnImage, r.BluImage, 0, 0, 0, 1, 1, 1);
    ClearCCDImage();
    status.step(4);
    d.ImageModified = false;
    d.HistoryChange = false;
    DisplayPanel::get().ShowPanel();
    if (tiff) d.PixelHeight = d.PixelWidth = d.Gain = d.ReadoutNoise = 1.0f;
    DisplayPanel::get().UpdateCameraSpecs();
    status.step(5);
    status.setCaption(QStringLiteral("Displaying image..."));
    DisplayPanel::get().GetDefaultDisplayValues();
    // The display and the step let events run.
    const DocHandle handle = DocHandle::ofSlot(d.Tag);
    if (tiff)
        d.DisplayImage(true, true, true, 0, 65535);
    else
        d.DisplayImage(true, true, false, 0, 255);
    status.step(6);
    if (!handle.alive()) return {};
    showDocument(d);
    d.FileName = FileName;
    d.AddFITSHistory(QStringLiteral("Original image: ") + FileName);
    // The entry holds the whole path: a name alone would reopen whatever file
    // of that name the image folder holds then.
    DocManagement::AddRecentFile(QFileInfo(Path).absoluteFilePath());
    DocManagement::SetMenusForImageType(d.ImageType);
    return DocHandle::ofSlot(d.Tag);
}

DocHandle openThroughKit(const QString& Path, const QString& FileName, VBArray<uint8_t>& red, VBArray<uint8_t>& grn,
                    VBArray<uint8_t>& blu) {
    BusyCursor hourglass;
    KOR::StatusSession status(QStringLiteral("Loading image..."), 6, KOR::StatusSession::Button::Hidden);
    status.step(1);
    int16_t width = 0, height = 0;
    const bool loaded = ImportImage(Path, red, grn, blu, width, height);
    status.step(2);
    if (!loaded) {
        advise(QStringLiteral("Unable to open 24-bit RGB image."));
        return {};
    }
    const bool colour = KOR::CCDImage.Bitpix == 24;
    mdiDoc& d = newDocument(colour ? itColor : itImageFrame, width, height);
    status.step(3);
    setNamedCaption(d, titleAndExtension(Path));
    if (colour) {
        d.CopyToRGBArrays(red, grn, blu);
        status.step(4);
        d.Display_SizeDisplay();
        d.Display_DrawChunk();
        status.setCaption(QStringLiteral("Preparing color..."));
        d.Color_CombineRGBytes_to_LumHueSat();
    } else {
        VBArray<float> grey(red.lbound(1), red.ubound(1), red.lbound(2), red.ubound(2));
        const int32_t st = fpCopyByteArrayToSingleArray(grey.ppsa(), red.ppsa());
        if (st != 0) showFPStatus(st);
        d.CopyToFPDImage(grey);
        status.step(4);
    }
    red = {};
    grn = {};
    blu = {};
    status.step(5);
    status.setCaption(QStringLiteral("Displaying image..."));
    DisplayPanel::get().GetDefaultDisplayValues();
    // The display and the step let events run.
    const DocHandle handle = DocHandle::ofSlot(d.Tag);
    d.DisplayImage(true, true, true, 0, 255);
    status.step(6);
    if (!handle.alive()) return {};
    showDocument(d);
    d.FileName = FileName;
    BuildFITSHeader();
    d.AddFITSHistory(QStringLiteral("Original image: ") + FileName);
    d.FileName = Path;
    DocManagement::AddRecentFile(d.FileName);
    DocManagement::SetMenusForImageType(d.ImageType);
    return DocHandle::ofSlot(d.Tag);
}

}  // namespace

DocHandle OpenImageAsDocument(const QString& Folder, const QString& FileName) {
    const QString Path = Folder.isEmpty() ? FileName : Folder + QLatin1Char('/') + FileName;
    VBArray<uint8_t> red, grn, blu;
    // Every road, also a refusal, a failure or an error, ends here.
    struct CommonEnd {
        ~CommonEnd() {
            try {
                ToolManagement::ReinitOpenTools();
                DisplayPanel::get().UpdateDocList();
            } catch (...) {
            }
        }
    } end;
    const int32_t code = GetImageTypeOfFile(Path);
    InitCCDImage();
    DocHandle made;
    const QScopedValueRollback<DocHandle*> road(roadDocument, &made);
    DocHandle opened;
    try {
        switch (code) {
            case itNone:
                return {};
            case itImageFrame:
                opened = openGrey(Path, FileName);
                break;
            case itBayer:
                opened = openCameraRaw(Path, Folder, FileName);
                break;
            case itColorFITS:
                opened = openColorPlanes(Path, FileName, false);
                break;
            case itTIFF16:
                opened = openColorPlanes(Path, FileName, true);
                break;
            default:
                opened = openThroughKit(Path, FileName, red, grn, blu);
                break;
        }
    } catch (...) {
        // A road that fails gives back what it staged; VBArray keeps a block
        // through a smaller redim, so the record is emptied here.
        ClearCCDImage();
        red = {};
        grn = {};
        blu = {};
        // Running out of memory is reported by nobody on the way: it is said
        // here, once, and the half-made document goes. Other errors pass on
        // as they were, shown or left unshown by the road.
        if (!outOfMemory()) throw;
        if (made.alive()) DocManagement::DiscardHalfMade(made.slot());
        ReportLoadError();
        return {};
    }
    if (!opened.alive()) ClearCCDImage();
    return opened;
}

void OpenImages(int Source) {
    QStringList Files;
    int Count = 0;
    if (Source == OpenFromDialog) {
        if (!SelectImageFiles(QStringLiteral("Open Image(s)"), Files, Count)) return;
        if (Count == 1) splitPath(Files[1], Files);
    } else if (Source == OpenFromCommandLine) {
        Count = 1;
        splitPath(KOR::CommandLine, Files);
    } else {
        if (Source > DocManagement::RecentFiles.size()) return;
        Count = 1;
        splitPath(DocManagement::RecentFiles[Source - 1], Files);
    }
    EnterImageFolder();
    // Many files: no other command starts between two of them.
    std::optional<KOR::RunLock> lock;
    if (Count > 1) lock.emplace();
    for (int i = 1; i <= Count; ++i) {
        try {
            OpenImageAsDocument(Files[0], Files[i]);
        } catch (...) {
            // The road that failed has ended; the next file opens from the
            // program's folder.
            QDir::setCurrent(KOR::ProgramPath);
        }
    }
}

}  // namespace FileIO
