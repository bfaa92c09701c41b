// BatchRename: the new names of the batch rename dialog, checked as a whole
// before any file changes, and the renames themselves, each of which never
// replaces a file.
#pragma once
#include <QString>
#include <QStringList>

namespace BatchRename {

// Name followed by Text ("Append string"), or Text followed by Name.
QString NewName(const QString& Name, const QString& Text, bool Prepend);

// Checks every new name of Names (bare names in Folder) before anything is
// renamed. Empty when all may go ahead; otherwise the message to show: the
// empty text's request, or "Cannot rename <name>: <reason>." for the first
// name that fails ("/", a backslash or a control character in the text, "."
// or "..", more than 255 bytes, a name that exists).
QString Check(const QString& Folder, const QStringList& Names, const QString& Text, bool Prepend);

// Renames From to To, failing rather than replacing a file that exists or
// giving the file another name than To (a NUL, or a character the file name
// encoding cannot hold). False with the reason.
bool RenameExclusive(const QString& From, const QString& To, QString& Reason);

// Check, then the renames in list order. Empty on success; otherwise the
// message to show. A rename that fails half-way stops the run, and those
// already done stay done.
QString RenameAll(const QString& Folder, const QStringList& Names, const QString& Text, bool Prepend);

}  // namespace BatchRename
