// Small file helpers: temporary files and the non-empty-file test; image list
// files (".lst", one path per line) read and written through their dialogs.
#pragma once
#include <QString>
#include <QStringList>

#include "tempfile/tempfile.h"


namespace FileIO {

// A new, empty file "kor…" in the system's temporary folder; the file goes
// when the returned owner does.
TempFile GetTempFileName();

// True when the file's length is above 0. An empty file answers False
// silently; a missing or unreadable one after "File not found:<path>".
bool FileExists(const QString& Path);

// Asks for a list file and reads it: Files(0) stays empty, Files(1..n) are
// the entries (an LF ends one, CRs are dropped, text after the last LF is no
// entry). False on Cancel or when the file cannot be read (after a message).
bool LoadImageList(QStringList& Files);

// Asks for a file name (DefaultName shown) and writes Files(1..) as UTF-8
// lines ending CR LF. The old file is replaced only by a complete new one.
void SaveImageList(const QStringList& Files, const QString& DefaultName);

// The path with links resolved when the file exists, otherwise made absolute.
QString CanonicalPath(const QString& path);

// Whether two paths name one file: both resolved when both exist, otherwise
// compared as absolute, cleaned paths. An empty path names no file.
bool SameFile(const QString& a, const QString& b);


}  // namespace FileIO
