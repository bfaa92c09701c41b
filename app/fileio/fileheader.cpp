/*
 * File commands that show a chosen file's header or open a log file, both through one open dialog
 * that updates the image folder. ShowFileHeader records the file as KOR::SelectedFileName and, by
 * suffix key, shows FITS cards, the first SBIG text lines or a TIFF tag dump in the header window.
 * It then writes the same text to the data log, while camera raw and other suffixes get only a
 * message. A KorError while reading shows what was read so far and reports the error, with nothing
 * logged. OpenLogFile shows the chosen file in the log window.
 */
#include "fileio/fileheader.h"

#include <QFile>
#include <QFileInfo>

#include "document/mdilog.h"
#include "error/korerror.h"
#include "fileio/camerasupport.h"
#include "fileio/filetype.h"
#include "fileio/mdifitsheader.h"
#include "fileio/openimages.h"
#include "fileio/tiffreader.h"
#include "settings/startup.h"
#include "shell/datalogger.h"
#include "ui/ui.h"

namespace FileIO {

namespace {

const QString kTitle = QStringLiteral("KOR for Windows");
const QString kCRLF = QStringLiteral("\r\n");
// The question comes once, after card index 360, the 361st card, has been read.
constexpr int kFITSQuestionAfter = 360;
constexpr int kSBIGLines = 32;

// The open dialog of both commands: the image folder, one file; the chosen
// file's folder becomes the image folder. Empty on Cancel.
QString chooseFile(Ui::OpenRequest req) {
    // The timer is off while the dialog is open; EnterImageFolder runs before KOR::ImagePath is
    // read as the starting folder.
    ToolTimer(false);
    EnterImageFolder();
    req.initialFolder = KOR::ImagePath;
    req.multiple = false;
    const Ui::OpenResult res = Ui::get().openFiles(req);
    ToolTimer(true);
    if (res.cancelled()) return {};
    const QString path = res.paths.front();
    // The dialog's reported folder wins; otherwise the chosen file's folder is used.
    KOR::ImagePath = res.folder.isEmpty() ? QFileInfo(path).absolutePath() : res.folder;
    return path;
}

// Every short read raises standard error 62; openOrFail raises 53 when the path is not a regular
// file and 75 when it cannot be opened.
[[noreturn]] void pastEnd() { throw KorError::standard(62, "ShowFileHeader"); }

QFile& openOrFail(QFile& f) {
    if (!QFileInfo(f.fileName()).isFile()) throw KorError::standard(53, "ShowFileHeader");
    if (!f.open(QIODevice::ReadOnly)) throw KorError::standard(75, "ShowFileHeader");
    return f;
}

// Cards until the one that begins "END     "; the question after 360 cards is
// asked once. A file that ends inside a card is an input past its end. The
// window shows every card read, also when the loop stops early.
void showFITS(const QString& path) {
    const QString caption = QStringLiteral("FITS Header: ") + path;
    QString text;
    QString report = QStringLiteral("FITS HEADER") + kCRLF + path + kCRLF;
    // Shown empty before reading, so the window is up even if the open fails.
    mdiFITSHeader::ShowText(caption, text);
    QFile f(path);
    try {
        openOrFail(f);
        for (int i = 0;; ++i) {
            // Each card is the 80 bytes at i * 80; a short last card goes through pastEnd.
            if (!f.seek(qint64(i) * 80)) pastEnd();
            const QByteArray bytes = f.read(80);
            if (bytes.size() < 80) pastEnd();
            const QString card = QString::fromLatin1(bytes);
            text += card + kCRLF;
            report += card + kCRLF;
            if (i + 1 == kFITSQuestionAfter + 1) {
                mdiFITSHeader::ShowText(caption, text);
                if (Ui::get().msgBox(QStringLiteral("FITS header exceeds 360 card images, do you want to continue?"),
                                     Ui::YesNo, kTitle) != Ui::Yes)
                    return;
            }
            // The END card is added before the test, so it is shown too.
            if (card.startsWith(QLatin1String("END     "))) break;
        }
    } catch (const KorError& e) {
        mdiFITSHeader::ShowText(caption, text);
        Camera::ReportRunTimeError(e);
        return;
    }
    mdiFITSHeader::ShowText(caption, text);
    // The log gets the header only after an END card.
    DataLogger::DataLog(report + kCRLF);
}

// The first 32 text lines: a line ends at CR, LFs are dropped.
void showSBIG(const QString& path) {
    const QString caption = QStringLiteral("SBIG Header: ") + path;
    QString text;
    QString report = QStringLiteral("SBIG File HEADER") + kCRLF + path + kCRLF;
    mdiFITSHeader::ShowText(caption, text);
    QFile f(path);
    try {
        openOrFail(f);
        // End of file is checked only before a line: a last line without CR throws through
        // pastEnd, and the lines read so far are shown.
        for (int n = 0; n < kSBIGLines && !f.atEnd(); ++n) {
            QByteArray line;
            char c = 0;
            for (;;) {
                if (!f.getChar(&c)) pastEnd();
                // CR ends a line and LF is dropped, so both CRLF and a lone CR split lines.
                if (c == '\r') break;
                if (c != '\n') line += c;
            }
            text += QString::fromLatin1(line) + kCRLF;
            report += QString::fromLatin1(line) + kCRLF;
        }
    } catch (const KorError& e) {
        mdiFITSHeader::ShowText(caption, text);
        Camera::ReportRunTimeError(e);
        return;
    }
    mdiFITSHeader::ShowText(caption, text);
    DataLogger::DataLog(report + kCRLF);
}

void showTIFF(const QString& path) {
    TIFFTags tags;
    QString dump;
    // Whatever ReadTIFFTags leaves in dump is shown and logged as it is.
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
    // The suffix key alone picks the reader; the file's content is not checked.
    if (IsFITSKey(key)) return showFITS(path);
    if (IsSBIGKey(key)) return showSBIG(path);
    if (key == QLatin1String("TIF")) return showTIFF(path);
    if (IsCameraRawKey(key)) {
        // The camera raw description comes with the raw decoder's reader.
        Ui::get().msgBox(QStringLiteral("Camera raw headers are not available in this version of Korvane: ") + path,
                         Ui::OKOnly, kTitle);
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
    // A failed open is reported, and the timer is set running.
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
