// The interactive open: files from the open dialog, the command line and the
// recent-files list become displayed documents, one per file; a file too large
// for the memory left is reported once and gives back what it took.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "../document/windowfixture.h"
#include "fileio/cameraformats.h"
#include "fileio/ccdimage.h"
#include "fileio/fitswrite.h"
#include "document/openimagedocs.h"
#include "fileio/tiffreader.h"
#include "fileio/tiffwriter.h"
#include "settings/cameras.h"
#include "fileio/masterstore.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "shell/dispatch.h"
#include "shell/frmkor.h"
#include "shell/startup.h"

namespace {

// Document windows in an offscreen MDI area. The program of these tests may
// already have its application object (the save window's tests make one).
class OpenImages : public DocTest {
protected:
    void SetUp() override {
        if (!QApplication::instance()) documentApp();
        DocTest::SetUp();
        area = new QMdiArea;
        area->resize(800, 600);
        area->show();
        DocManagement::SetWindowHost(area);
        ASSERT_TRUE(images.isValid() && other.isValid() && program.isValid());
        savedCameras = KOR::Cameras;
        KOR::Cameras = {KOR::UnknownCamera()};
        // The readers the start-up installs.
        FileIO::InstallCameraReaders();
        FileIO::InstallTIFFReader();
        savedFolder = QDir::currentPath();
        KOR::ImagePath = images.path();
        KOR::ProgramPath = program.path();
        DocManagement::RecentFiles.clear();
        FileIO::InitCCDImage();
    }
    void TearDown() override {
        QDir::setCurrent(savedFolder);
        KOR::Cameras = savedCameras;
        DocManagement::RecentFiles.clear();
        DocTest::TearDown();
        delete area;
        // The status window and closed documents go when their deletes run;
        // nothing may outlive the application object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A grey FITS file of w x h pixels, pixel (x, y) = 10 * x + y, written by our writer.
    static QString writeGreyFITS(const QString& path, int w = 5, int h = 4) {
        CCDImageRecord& r = stage(itImageFrame, w, h, path);
        r.FPDImage = planeOf(w, h, [](int x, int y) { return float(10 * x + y); });
        EXPECT_TRUE(FileIO::WriteFITSMono());
        FileIO::ClearCCDImage();
        return path;
    }
    // A colour FITS file (three planes): red 100, green 200, blue 300 + x.
    static QString writeColorFITS(const QString& path, int w = 3, int h = 2) {
        CCDImageRecord& r = stage(itColor, w, h, path);
        r.RedImage = planeOf(w, h, [](int, int) { return 100.0f; });
        r.GrnImage = planeOf(w, h, [](int, int) { return 200.0f; });
        r.BluImage = planeOf(w, h, [](int x, int) { return 300.0f + x; });
        EXPECT_TRUE(FileIO::WriteFITSColor());
        FileIO::ClearCCDImage();
        return path;
    }
    // A fresh staging record of the given kind and size, to be saved as path.
    static CCDImageRecord& stage(int32_t type, int w, int h, const QString& path) {
        FileIO::InitCCDImage();
        CCDImageRecord& r = KOR::CCDImage;
        r.ImageType = type;
        r.ImageWidth = int16_t(w);
        r.ImageHeight = int16_t(h);
        r.Xmax = int16_t(w - 1);
        r.Ymax = int16_t(h - 1);
        r.FileName = path;
        r.FITSSaveBitpix = 16;
        r.FITSSaveCoerce = 0;
        r.FITSSaveBZero = 0;
        r.FITSSaveBScale = 1;
        return r;
    }

    std::vector<QString> captions() const {
        std::vector<QString> out;
        for (int16_t i = 1; i <= DocManagement::UBoundDocs(); ++i)
            if (mdiDoc* d = DocManagement::DocOrNull(i)) out.push_back(d->Caption());
        return out;
    }
    int openDocs() const { return int(captions().size()); }

    QMdiArea* area = nullptr;
    QTemporaryDir images, other, program;
    std::vector<CameraSpec> savedCameras;
    QString savedFolder;
};

TEST_F(OpenImages, CommandLineFileInAnotherFolderOpensByItsFullPath) {
    const QString path = writeGreyFITS(other.filePath("m 31.fits"));
    KOR::CommandLine = path;
    FileIO::OpenImages(FileIO::OpenFromCommandLine);

    ASSERT_EQ(openDocs(), 1);
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    EXPECT_EQ(d.Caption(), QString("[%1] m 31.fits").arg(d.Number));
    EXPECT_EQ(d.FileName, path);
    EXPECT_EQ(d.ImageType, itImageFrame);
    EXPECT_EQ(d.ImageWidth, 5);
    EXPECT_EQ(d.ImageHeight, 4);
    EXPECT_EQ(d.GetFPDPixel(3, 2), 32.0f);
    EXPECT_FALSE(d.ImageModified);
    EXPECT_TRUE(KOR::ImageLoaded);
    EXPECT_EQ(DocManagement::RecentFiles, QStringList{path});
    EXPECT_EQ(QDir::currentPath(), QDir(images.path()).canonicalPath());  // the image folder stays current
    EXPECT_TRUE(ui.messages().empty());
    // The staging record is empty again for the next file.
    EXPECT_EQ(KOR::CCDImage.FPDImage.size(), 0u);
}

TEST_F(OpenImages, AGreyImageOffersTheMastersPresentEvenBeforeCalibrationIsReady) {
    Dispatch::RegisterBuiltCommands();
    frmKOR w;
    Calibration::InitializeMasterStore();
    Calibration::DarkLoaded = -1;
    KOR::CommandLine = writeGreyFITS(other.filePath("m31.fits"));
    FileIO::OpenImages(FileIO::OpenFromCommandLine);
    ASSERT_EQ(openDocs(), 1);
    EXPECT_TRUE(w.item("mnuSubDark")->isEnabled());
    EXPECT_FALSE(w.item("mnuDivFlat")->isEnabled());
    Calibration::InitializeMasterStore();
}

TEST_F(OpenImages, EveryFileOfASelectionOpensInOrderWithItsRoadsNames) {
    const QString grey = writeGreyFITS(images.filePath("dark.fit"));
    const QString colour = writeColorFITS(images.filePath("rgb.fits"));
    VBArray<float> r = planeOf(2, 2, [](int, int) { return 1000.0f; });
    VBArray<float> g = planeOf(2, 2, [](int, int) { return 2000.0f; });
    VBArray<float> b = planeOf(2, 2, [](int, int) { return 3000.0f; });
    const QString tiff = images.filePath("deep.tif");
    FileIO::WriteTIFF16RGB(tiff, r, g, b);
    QImage png(4, 3, QImage::Format_RGB32);
    png.fill(qRgb(10, 20, 30));
    const QString kit = images.filePath("moon.png");
    ASSERT_TRUE(png.save(kit));
    QImage mono(4, 3, QImage::Format_Grayscale8);
    mono.fill(77);
    const QString greyKit = images.filePath("lunar.png");
    ASSERT_TRUE(mono.save(greyKit));

    Ui::OpenResult chosen;
    chosen.paths = {grey, colour, tiff, kit, greyKit};
    chosen.folder = images.path();
    ui.opens.push_back(chosen);
    KOR::ImagePath = other.path();
    FileIO::OpenImages(FileIO::OpenFromDialog);

    ASSERT_EQ(ui.calls.front().kind, "open");
    EXPECT_EQ(ui.calls.front().title, "Open Image(s)");
    EXPECT_EQ(ui.calls.front().initialFolder, QDir(other.path()).canonicalPath());
    EXPECT_EQ(KOR::ImagePath, images.path());
    EXPECT_EQ(KOR::SelectedFilesFolder, images.path());
    EXPECT_EQ(KOR::SelectedFileName.count(QChar(0)), 5);
    for (const auto& m : ui.messages()) ADD_FAILURE() << m.title.toStdString() << ": " << m.text.toStdString();

    // caption after "[n] ", document type, FileName, recent-files entry.
    struct Row {
        QString caption;
        int32_t type;
        QString fileName;
        QString recent;  // the whole path, also where FileName is the name alone
    };
    const std::vector<Row> rows = {{"dark.fit", itImageFrame, grey, grey},
                                   {"rgb.fits", itColor, "rgb.fits", colour},
                                   {"deep.tif", itColor, "deep.tif", tiff},
                                   {"moon.png", itColor, kit, kit},
                                   {"lunar.png", itImageFrame, greyKit, greyKit}};
    ASSERT_EQ(openDocs(), int(rows.size()));
    QStringList recent;
    for (size_t i = 0; i < rows.size(); ++i) {
        mdiDoc& d = doc(int16_t(i + 1));
        SCOPED_TRACE(rows[i].caption.toStdString());
        EXPECT_EQ(d.Caption(), QString("[%1] ").arg(d.Number) + rows[i].caption);
        EXPECT_EQ(d.ImageType, rows[i].type);
        EXPECT_EQ(d.FileName, rows[i].fileName);
        recent.prepend(rows[i].recent);
        if (i > 0) {
            EXPECT_EQ(d.GetFITSHistory(d.FITSHistoryBound()), "Original image: " + rows[i].caption);
        }
    }
    EXPECT_EQ(DocManagement::RecentFiles, recent);
    EXPECT_EQ(DocManagement::CurrentDoc, 5);

    // Pixels: the grey kit file keeps its bytes; the colour ones are colour.
    EXPECT_EQ(doc(5).GetFPDPixel(1, 1), 77.0f);
    EXPECT_EQ(doc(1).GetFPDPixel(4, 3), 43.0f);
    EXPECT_EQ(doc(3).PixelWidth, 1.0f);
    EXPECT_EQ(doc(3).Gain, 1.0f);
    EXPECT_GT(doc(2).GetSatPixel(0, 0), 0.0f);
}

TEST_F(OpenImages, ACancelledDialogOpensNothingAndLeavesTheImageFolderCurrent) {
    FileIO::OpenImages(FileIO::OpenFromDialog);
    EXPECT_EQ(openDocs(), 0);
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].kind, "open");
    EXPECT_EQ(KOR::ImagePath, images.path());
    EXPECT_EQ(QDir::currentPath(), QDir(images.path()).canonicalPath());

    // An image folder that is gone: the program folder, without a word.
    KOR::ImagePath = images.filePath("gone");
    FileIO::OpenImages(FileIO::OpenFromDialog);
    EXPECT_EQ(ui.calls.back().initialFolder, QDir(program.path()).canonicalPath());
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(OpenImages, TheDialogListsOneFileByItsPathAndSeveralByFolderAndNames) {
    const QString a = images.filePath("a.fits"), b = images.filePath("b.fits");
    ui.opens.push_back({{a}, images.path(), 1});
    ui.opens.push_back({{a, b}, images.path(), 1});
    QStringList files;
    int count = 0;
    ASSERT_TRUE(FileIO::SelectImageFiles("Pick", files, count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(files, (QStringList{"", a}));
    EXPECT_EQ(KOR::SelectedFileName, a);
    ASSERT_TRUE(FileIO::SelectImageFiles("Pick", files, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(files, (QStringList{images.path(), "a.fits", "b.fits"}));
    EXPECT_EQ(KOR::SelectedFileName, images.path() + QChar(0) + "a.fits" + QChar(0) + "b.fits");
    EXPECT_EQ(ui.calls[0].title, "Pick");
    EXPECT_TRUE(ui.calls[0].text.startsWith("CCD Camera Files|*.p1;*.pa;*.pix;*.fit;*.fts;*.fits;"));
    EXPECT_TRUE(ui.calls[0].text.endsWith("|All Files| *.*"));
}

TEST_F(OpenImages, RefusedAndMissingFilesMakeNoDocument) {
    struct Case {
        QString name;
        QByteArray bytes;  // empty: no file
        QString title, textStart;
    };
    const std::vector<Case> cases = {
        {"anim.gif", "GIF89a", "", ""},
        {"shot.nef", "raw bytes", "", ""},
        {"notes.txt", "text", "", ""},
        {"missing.fits", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ui.calls.clear();
        const QString path = other.filePath(c.name);
        if (!c.bytes.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        KOR::CommandLine = path;
        panel.calls.clear();
        FileIO::OpenImages(FileIO::OpenFromCommandLine);
        EXPECT_EQ(openDocs(), 0);
        EXPECT_TRUE(DocManagement::RecentFiles.isEmpty());
        // The image list is refreshed after a refusal too.
        EXPECT_EQ(panel.calls, std::vector<QString>{"UpdateDocList"});
        const auto boxes = ui.messages();
        if (c.name == "anim.gif") {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].title, "KOR for Windows");
            EXPECT_EQ(boxes[0].text, "Korvane is unable to load images that use LZW compression.");
        } else if (c.name == "notes.txt") {
            EXPECT_TRUE(boxes.empty());  // an unknown suffix is ignored silently
        } else if (c.name == "missing.fits") {
            EXPECT_FALSE(boxes.empty());  // the loader says why
        } else if (c.name == "shot.nef") {
            ASSERT_EQ(boxes.size(), 2u);  // the raw opener's reason, then the road's
            EXPECT_EQ(boxes[0].text, "Unable to decode digital camera file.");
            EXPECT_EQ(boxes[0].title, "Korvane.DSLR.OpenDSLR");
            EXPECT_EQ(boxes[1].text, "Unable to open image.");
            EXPECT_EQ(boxes[1].title, "Korvane Advisory");
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].title, c.title);
            EXPECT_TRUE(boxes[0].text.startsWith(c.textStart)) << boxes[0].text.toStdString();
            EXPECT_TRUE(boxes[0].text.endsWith(path));
        }
    }
}

TEST_F(OpenImages, AKitFileWhoseNameHasNoDotIsCaptionedWithTheNameAndADot) {
    QImage png(2, 2, QImage::Format_RGB32);
    png.fill(qRgb(200, 100, 50));
    const QString path = other.filePath("moonpng");
    ASSERT_TRUE(png.save(path, "PNG"));
    KOR::CommandLine = path;
    FileIO::OpenImages(FileIO::OpenFromCommandLine);
    ASSERT_EQ(openDocs(), 1);
    const mdiDoc& d = doc(DocManagement::CurrentDoc);
    EXPECT_EQ(d.Caption(), QString("[%1] moonpng.").arg(d.Number));
    EXPECT_EQ(d.FileName, path);
}

TEST_F(OpenImages, RecentEntriesReopenAndANameAloneIsLookedForInTheImageFolder) {
    const QString grey = writeGreyFITS(other.filePath("flat.fits"));
    writeColorFITS(images.filePath("rgb.fits"));
    DocManagement::RecentFiles = {"rgb.fits", grey};

    FileIO::OpenImages(2);
    ASSERT_EQ(openDocs(), 1);
    EXPECT_EQ(doc(DocManagement::CurrentDoc).FileName, grey);
    EXPECT_EQ(DocManagement::RecentFiles, (QStringList{grey, "rgb.fits"}));

    FileIO::OpenImages(2);  // now the colour file's name alone
    ASSERT_EQ(openDocs(), 2);
    EXPECT_EQ(doc(DocManagement::CurrentDoc).Caption(), QString("[%1] rgb.fits").arg(doc(DocManagement::CurrentDoc).Number));
    EXPECT_EQ(doc(DocManagement::CurrentDoc).FileName, "rgb.fits");
    // Its new entry is the whole path ...
    const QString colour = QDir(images.path()).canonicalPath() + "/rgb.fits";
    EXPECT_EQ(DocManagement::RecentFiles, (QStringList{colour, grey, "rgb.fits"}));

    // ... so it reopens the same file while another folder is the image folder,
    // where another file of that name waits.
    writeColorFITS(other.filePath("rgb.fits"), 5, 5);
    KOR::ImagePath = other.path();
    FileIO::OpenImages(1);
    ASSERT_EQ(openDocs(), 3);
    EXPECT_EQ(doc(DocManagement::CurrentDoc).ImageWidth, 3);
    EXPECT_TRUE(ui.messages().empty());

    // A stored name alone still looks in the image folder.
    QFile::remove(other.filePath("rgb.fits"));
    DocManagement::RecentFiles = {"rgb.fits"};
    FileIO::OpenImages(1);
    EXPECT_EQ(openDocs(), 3);
    EXPECT_FALSE(ui.messages().empty());
}

TEST_F(OpenImages, ARelativeCommandLinePathIsTakenFromTheStartFolder) {
    writeGreyFITS(other.filePath("m42.fits"), 6, 2);   // folder A, where the program was started
    writeGreyFITS(images.filePath("m42.fits"), 5, 4);  // folder B, the image folder
    EXPECT_EQ(KOR::CommandLinePath("m42.fits", other.path()), other.filePath("m42.fits"));
    EXPECT_EQ(KOR::CommandLinePath("sub/../m42.fits", other.path()), other.filePath("m42.fits"));
    EXPECT_EQ(KOR::CommandLinePath("/data/m42.fits", other.path()), "/data/m42.fits");

    KOR::CommandLine = KOR::CommandLinePath("m42.fits", other.path());
    FileIO::OpenImages(FileIO::OpenFromCommandLine);
    ASSERT_EQ(openDocs(), 1);
    EXPECT_EQ(doc(DocManagement::CurrentDoc).ImageWidth, 6);
    EXPECT_EQ(doc(DocManagement::CurrentDoc).FileName, other.filePath("m42.fits"));
}

// A FITS image of w x h floats (planes of them along a third axis when more
// than one), all zero, that takes no room on the disk: a header and a hole.
QString writeSparseFITS(const QString& path, int w, int h, int planes) {
    QByteArray header;
    auto card = [&](const char* key, const QString& value) {
        header += (QString(key).leftJustified(8) + "= " + value.rightJustified(20)).leftJustified(80).toLatin1();
    };
    card("SIMPLE", "T");
    card("BITPIX", "-32");
    card("NAXIS", QString::number(planes > 1 ? 3 : 2));
    card("NAXIS1", QString::number(w));
    card("NAXIS2", QString::number(h));
    if (planes > 1) card("NAXIS3", QString::number(planes));
    header += QByteArray("END").leftJustified(80);
    header = header.leftJustified(2880);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(header);
    const qint64 data = qint64(w) * h * planes * 4;
    EXPECT_TRUE(f.resize(2880 + (data + 2879) / 2880 * 2880));
    return path;
}

// Resident memory of this process, in bytes: now (VmRSS) or at its peak
// since the last ResetPeak (VmHWM).
qint64 residentBytes(const char* field = "VmRSS:") {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field))) * 1024;
    return -1;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// While it lives, the process may map only `extra` bytes beyond what it maps
// now (the soft limit, so that the old one can be put back).
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(qint64 extra) {
        malloc_trim(0);
        getrlimit(RLIMIT_AS, &old_);
        std::ifstream statm("/proc/self/statm");
        qint64 pages = 0;
        statm >> pages;
        rlimit tight = old_;
        tight.rlim_cur = rlim_t(pages * sysconf(_SC_PAGESIZE) + extra);
        ok_ = setrlimit(RLIMIT_AS, &tight) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &old_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    bool ok_ = false;
};

// A document that cannot be made is reported by its creator only: the road
// then stops at the empty slot (error 9, left unshown) without a second
// message, and the staging record is given back. The creation fails where
// the first document enables the tool windows.
TEST_F(OpenImages, ADocumentThatCannotBeMadeIsReportedOnceByItsCreator) {
    struct FailingTool : ToolManagement::ToolWindow {
        bool failed = false;
        void UnloadTool() override {}
        void SetToolEnabled(bool) override {
            if (!std::exchange(failed, true)) throw std::bad_alloc();
        }
        void BringToFront() override {}
    } tool;
    ToolManagement::ToolLoaded("mdiPref", &tool);
    KOR::CommandLine = writeGreyFITS(images.filePath("m31.fits"));
    FileIO::OpenImages(FileIO::OpenFromCommandLine);
    ToolManagement::ToolUnloaded("mdiPref");
    ASSERT_TRUE(tool.failed);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows: CreateNewInstance");
    EXPECT_EQ(ui.messages()[0].text, "Error number 7 occurred.Out of memory");
    EXPECT_EQ(openDocs(), 0);
    EXPECT_EQ(KOR::CCDImage.FPDImage.size(), 0u);
}

// An image whose file loads into the staging record but whose document finds
// no memory: the open says "Out of memory" once, on every road, makes no
// document, gives back the staging planes and the half-made document, and the
// next file chosen with it still opens. Not for sanitizer builds: their
// allocator ends the process when an allocation fails.
TEST_F(OpenImages, AnImageTooLargeForTheMemoryLeftIsReportedOnceAndGivesItsMemoryBack) {
    constexpr qint64 MB = 1 << 20;
    QImage bitmap(12000, 12000, QImage::Format_Grayscale8);
    bitmap.fill(77);
    const QString png = images.filePath("big.png");
    ASSERT_TRUE(bitmap.save(png));
    bitmap = QImage();
    const QString grey = writeSparseFITS(images.filePath("big.fits"), 16000, 16000, 1);
    const QString colour = writeSparseFITS(images.filePath("bigrgb.fits"), 9000, 9000, 3);
    const QString small = writeGreyFITS(images.filePath("small.fits"));
    const QString warm = writeSparseFITS(images.filePath("warm.fits"), 3000, 3000, 1);
    enum class Road { Dialog, CommandLine, Recent };
    struct Case {
        const char* name;
        QString path;
        Road road;
        qint64 staged;  // a little less than what the read takes
        qint64 room;    // address space left for the open
    };
    // The room is the middle of the span, measured, where the file loads but
    // its document does not (the document's display needs more than its
    // planes, so the span reaches past their sum).
    const std::vector<Case> cases = {
        // Staging 977 MB, the document 1221 MB more: between 1200 and 2100 MB.
        {"grey FITS, dialog", grey, Road::Dialog, 900 * MB, 1650 * MB},
        {"grey FITS, command line", grey, Road::CommandLine, 900 * MB, 1650 * MB},
        {"grey FITS, recent file", grey, Road::Recent, 900 * MB, 1650 * MB},
        // Staging 927 MB, the document 1236 MB more: between 1500 and 2100 MB.
        {"colour FITS, dialog", colour, Road::Dialog, 850 * MB, 1800 * MB},
        // Qt's picture 137 MB and the kit's copy, the document 1236 MB more:
        // between 900 and 1500 MB.
        {"grey PNG, dialog", png, Road::Dialog, 130 * MB, 1200 * MB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocManagement::ResetForStartup();
        ui.calls.clear();
        // One open first, so that the libraries and the workers the open uses
        // are in before the readings.
        KOR::CommandLine = warm;
        FileIO::OpenImages(FileIO::OpenFromCommandLine);
        ASSERT_EQ(openDocs(), 1);
        const qint64 before = residentBytes();
        ResetPeak();
        Ui::OpenResult chosen;
        switch (c.road) {
        case Road::Dialog:
            chosen.paths = {c.path, small};
            chosen.folder = images.path();
            ui.opens.push_back(chosen);
            break;
        case Road::CommandLine:
            KOR::CommandLine = c.path;
            break;
        case Road::Recent:
            DocManagement::RecentFiles = {c.path};
            break;
        }
        {
            AddressSpaceLimit limit(c.room);
            ASSERT_TRUE(limit.ok());
            FileIO::OpenImages(c.road == Road::Dialog ? FileIO::OpenFromDialog
                               : c.road == Road::Recent ? 1
                                                        : FileIO::OpenFromCommandLine);
        }
        const qint64 after = residentBytes(), peak = residentBytes("VmHWM:");
        EXPECT_EQ(ui.messages().size(), 1u);
        for (const auto& m : ui.messages()) {
            EXPECT_EQ(m.title, "KOR for Windows");
            EXPECT_EQ(m.text, "Error number 7 occurred.Out of memory");
        }
        // The image before stays, and the dialog's second file opens.
        const std::vector<QString> open = captions();
        ASSERT_EQ(open.size(), c.road == Road::Dialog ? 2u : 1u);
        EXPECT_TRUE(open[0].endsWith("] warm.fits")) << open[0].toStdString();
        if (open.size() == 2) EXPECT_TRUE(open[1].endsWith("] small.fits")) << open[1].toStdString();
        EXPECT_EQ(KOR::CCDImage.FPDImage.size(), 0u);
        // The file was read: it was the document that found no memory.
        EXPECT_GT(peak - before, c.staged);
        EXPECT_LT(after - before, 16 * MB) << "before " << before / MB << " MB, after " << after / MB << " MB";
    }
}

}  // namespace
