#include "document/fileheader.h"

#include "document/openimagedocs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "base/hooks.h"
#include "document/mdilog.h"
#include "error/korerror.h"
#include "fileio/camerasupport.h"
#include "fileio/filetype.h"
#include "fileio/mdifitsheader.h"
#include "fileio/openimages.h"
#include "fileio/tiffreader.h"
#include "settings/startup.h"
#include "settings/datalogger.h"
#include "ui/ui.h"

namespace FileIO {

namespace {

const QString kTitle = QStringLiteral("KOR for Windows");
const QString kCRLF = QStringLiteral("\r\n");
constexpr int kFITSQuestionAfter = 360;
constexpr int kSBIGLines = 32;

// The open dialog of both commands: the image folder (the program folder when
// it cannot be entered), one file; the chosen
// file's folder becomes the image folder. Empty on Cancel.
QString chooseFile(Ui::OpenRequest req) {
    ToolTimer(false);
    EnterImageFolder();
    req.initialFolder = QDir::currentPath();
    req.multiple = false;
    const Ui::OpenResult res = Ui::get().openFiles(req);
    ToolTimer(true);
    if (res.cancelled()) return {};
    const QString path = res.paths.front();
    KOR::ImagePath = res.folder.isEmpty() ? QFileInfo(path).absolutePath() : res.folder;
    return path;
}

[[noreturn]] void pastEnd() { throw KorError::standard(62, "ShowFileHeader"); }

QFile& openOrFail(QFile& f) {
    if (!QFileInfo(f.fileName()).isFile()) throw KorError::standard(53, "ShowFileHeader");
    if (!f.open(QIODevice::ReadOnly)) throw KorError::standard(75, "ShowFileHeader");
    return f;
}

// The text header of a file in the header window, line by line: read appends
// each line and may show the lines so far; it answers False when the user
// stopped it. A complete header also goes to the data log; a run-time error
// keeps the lines shown and gets its box.
using AddLine = std::function<void(const QString&)>;
using ShowLines = std::function<void()>;
void showTextHeader(const QString& caption, const QString& heading, const QString& path,
                    const std::function<bool(QFile&, const AddLine&, const ShowLines&)>& read) {
    QString text;
    QString report = heading + kCRLF + path + kCRLF;
    const AddLine add = [&](const QString& line) {
        text += line + kCRLF;
        report += line + kCRLF;
    };
    const ShowLines show = [&] { mdiFITSHeader::ShowText(caption, text); };
    show();
    QFile f(path);
    bool complete = false;
    try {
        openOrFail(f);
        complete = read(f, add, show);
    } catch (const KorError& e) {
        show();
        Camera::ReportRunTimeError(e);
        return;
    }
    show();
    if (complete) DataLogger::DataLog(report + kCRLF);
}

// Cards until the one that begins "END     "; the question after 360 cards is
// asked once. A file that ends inside a card is an input past its end.
bool readFITSCards(QFile& f, const AddLine& add, const ShowLines& show) {
    for (int i = 0;; ++i) {
        if (!f.seek(qint64(i) * 80)) pastEnd();
        const QByteArray bytes = f.read(80);
        if (bytes.size() < 80) pastEnd();
        const QString card = QString::fromLatin1(bytes);
        add(card);
        if (i + 1 == kFITSQuestionAfter + 1) {
            show();
            if (Ui::get().msgBox(QStringLiteral("FITS header exceeds 360 card images, do you want to continue?"),
                                 Ui::YesNo, kTitle) != Ui::Yes)
                return false;
        }
        if (card.startsWith(QLatin1String("END     "))) return true;
    }
}

// The first 32 text lines: a line ends at CR, LFs are dropped.
bool readSBIGLines(QFile& f, const AddLine& add, const ShowLines&) {
    for (int n = 0; n < kSBIGLines && !f.atEnd(); ++n) {
        QByteArray line;
        char c = 0;
        for (;;) {
            if (!f.getChar(&c)) pastEnd();
            if (c == '\r') break;
            if (c != '\n') line += c;
        }
        add(QString::fromLatin1(line));
    }
    return true;
}

void showTIFF(const QString& path) {
    TIFFTags tags;
    QString dump;
    ReadTIFFTags(path, tags, dump);
    mdiFITSHeader::ShowText(QStringLiteral("TIFF Header: ") + path, dump + kCRLF);
    DataLogger::DataLog(QStringLiteral("TIFF HEADER") + kCRLF + dump + kCRLF);
}

}  // namespace

void ShowFileHeader() {
    Ui::OpenRequest req;
    req.title = QStringLiteral("Select File");
    req.filter = QStringLiteral(
        "FITS Files (*.fit;*.fts;*.fits)|*.fit;*.fts;*.fits|SBIG Files (*.st*;*.237;*.sbi;*.sbig;*.255)|*.st*;*.237;"
        "*.sbi;*.sbig;*.255|TIFF Files (*.tif)|*.tif|Digital Camera Files |*.bay;*.bmq;*.cr2;*.crw;*.cs1;*.dc2;*.dcr;"
        "*.dng;*.erf;*.fff;*.hdr;*.k25;*.kdc;*.mdc;*.mos;*.mrw;*.nef;*.orf;*.pef;*.pxn;*.raf;*.raw;*.rdc;*.sr2;*.srf;"
        "*.sti;*.x3f |All Files with supported headers|*.fit;*.fts;*.fits;*.st*;*.237;*.sbi;*.sbig;*.255;*.tif");
    req.filterIndex = 5;
    const QString path = chooseFile(req);
    if (path.isEmpty()) return;
    KOR::SelectedFileName = path;
    const QString key = SuffixKey(path);
    if (IsFITSKey(key))
        return showTextHeader(QStringLiteral("FITS Header: ") + path, QStringLiteral("FITS HEADER"), path,
                              readFITSCards);
    if (IsSBIGKey(key))
        return showTextHeader(QStringLiteral("SBIG Header: ") + path, QStringLiteral("SBIG File HEADER"), path,
                              readSBIGLines);
    if (key == QLatin1String("TIF")) return showTIFF(path);
    if (IsCameraRawKey(key)) {
        KOR::RequireHook(FileIO::openHooks().DescribeCameraRaw, "FileIO::OpenHooks::DescribeCameraRaw")(path, true);
        return;
    }
    Ui::get().msgBox(QStringLiteral("Image is not a FITS file"), Ui::OKOnly, kTitle);
}

void OpenLogFile() {
    Ui::OpenRequest req;
    req.title = QStringLiteral("Open Log File");
    req.filter = QStringLiteral("CCD Log and text Files (*.dat;*.txt)|*.dat;*.txt|All Files (*.*)|*.*");
    req.filterIndex = 1;
    req.initialName = QStringLiteral("log.dat");
    const QString path = chooseFile(req);
    if (path.isEmpty()) return;
    if (!mdiLog::ShowFile(path, path)) {
        Ui::Message m;
        m.text = QStringLiteral("Error encountered while trying to open file, please retry.");
        m.title = kTitle;
        m.icon = Ui::Exclamation;
        Ui::get().message(m);
        ToolTimer(true);
    }
}

}  // namespace FileIO
