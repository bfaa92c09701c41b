/*
 * Image list files are read and written through the program's open and save dialogs, plus helpers
 * that test and compare paths and make a temporary file. A loaded list always holds an empty
 * string at index 0, and its entries start at index 1. The saver expects that same layout and
 * writes from index 1 on. Both list functions pause the tool timer while a dialog is open and
 * restart it on every way out.
 */
#include "fileio/filehelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "fileio/openimages.h"
#include "fileio/savefitsas.h"
#include "ui/ui.h"
#include "wholefile/wholefile.h"

namespace FileIO {

namespace {

// The filter text pairs a label and a pattern with "|"; filterIndex 1 selects the first pair, the
// list files.
const QString kListFilter = QStringLiteral("List Files (*.lst)|*.lst|All Files|*.*");

// Shows an exclamation box; the save path passes an empty title.
void warn(const QString& text, const QString& title) {
    Ui::Message m;
    m.text = text;
    m.title = title;
    m.icon = Ui::Exclamation;
    Ui::get().message(m);
}

// The reading rule of list files: an LF ends an entry, a CR is dropped
// wherever it stands, text after the last LF is no entry.
QStringList parseList(const QByteArray& bytes) {
    // The leading empty entry keeps index 0 free, so "a\r\nb\n" gives {"", "a", "b"} and "a\nb"
    // gives {"", "a"}.
    QStringList files{QString()};
    QByteArray entry;
    for (char c : bytes) {
        if (c == '\n') {
            files << QString::fromUtf8(entry);
            entry.clear();
        } else if (c != '\r') {
            entry += c;
        }
    }
    return files;
}

}  // namespace

TempFile GetTempFileName() { return TempFile::create(QStringLiteral("kor")); }

bool FileExists(const QString& Path) {
    const QFileInfo info(Path);
    // A directory or a missing path fails here with a message; an existing empty file reaches the
    // size test and fails silently.
    if (!info.isFile()) {
        Ui::get().msgBox(QStringLiteral("File not found:") + Path, Ui::OKOnly, QStringLiteral("Korvane"));
        return false;
    }
    return info.size() > 0;
}

bool LoadImageList(QStringList& Files) {
    ToolTimer(false);
    EnterImageFolder();
    Ui::OpenRequest req;
    req.title = QStringLiteral("Load List");
    req.filter = kListFilter;
    req.filterIndex = 1;
    req.initialFolder = QDir::currentPath();
    req.initialName = QStringLiteral("*.lst");
    const Ui::OpenResult res = Ui::get().openFiles(req);
    if (res.cancelled()) {
        ToolTimer(true);
        return false;
    }
    QFile f(res.paths.front());
    const bool read = f.open(QIODevice::ReadOnly);
    const QByteArray bytes = read ? f.readAll() : QByteArray();
    // The error is checked after readAll as well, so a read that fails partway is refused rather
    // than parsed short.
    if (!read || f.error() != QFileDevice::NoError) {
        warn(QStringLiteral("Error encountered while trying to open file, please retry."),
             QStringLiteral("KOR for Windows"));
        ToolTimer(true);
        return false;
    }
    Files = parseList(bytes);
    ToolTimer(true);
    return true;
}

void SaveImageList(const QStringList& Files, const QString& DefaultName) {
    // Index 0 is never an entry, so a size below 2 means there is nothing to write.
    if (Files.size() < 2) {
        Ui::get().msgBox(QStringLiteral("List is empty"), Ui::OKOnly, QStringLiteral("KOR for Windows"));
        return;
    }
    ToolTimer(false);
    EnterImageFolder();
    Ui::SaveRequest req;
    req.title = QStringLiteral("Save List As");
    req.filter = kListFilter;
    req.filterIndex = 1;
    req.initialFolder = QDir::currentPath();
    req.initialName = DefaultName;
    req.overwritePrompt = false;  // asked below, with No as the default
    const Ui::SaveResult res = Ui::get().saveFile(req);
    ToolTimer(true);
    if (res.cancelled()) return;
    // The dialog's own overwrite prompt is off (see above), so this call alone decides whether an
    // existing file is replaced.
    if (!MayOverwrite(res.path)) return;
    // Written beside the old file and renamed over it only when complete.
    QByteArray list;
    for (qsizetype i = 1; i < Files.size(); ++i) list += Files[i].toUtf8() + "\r\n";
    if (!WriteWholeFile(res.path, list)) warn(QStringLiteral("Error occurred trying to save file, please retry."), QString());
}

QString CanonicalPath(const QString& path) {
    const QFileInfo f(path);
    const QString c = f.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so such a path is only made
    // absolute.
    return c.isEmpty() ? f.absoluteFilePath() : c;
}

bool SameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    const QFileInfo fa(a), fb(b);
    // Canonical paths are compared only when both files exist; otherwise links are not resolved
    // and only "." and ".." steps are cleaned away.
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

}  // namespace FileIO
