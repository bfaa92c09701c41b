// The individual-file output of the auto-process: each processed frame of an
// "Individual Files" run becomes a file of its own in the window's save
// folder, named by its source file's root name, in the chosen file type.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

struct MultiProcVariables;

namespace MultiProc {

// ".fts", ".fit", ".tif", ".jpg", ".bmp" for FileType 0 to 4; empty for any other.
QString OutputExtension(int32_t fileType);
// SaveDir + "/" + the source's name without folder and extension + the extension.
QString OutputPath(const QString& saveDir, const QString& sourceFileName, int32_t fileType);
// The source, in sources, that path would replace; empty when none.
QString ReplacedSource(const QString& path, const QStringList& sources);

// True when path does not exist, or the user answered Yes to "The file:
// <path> already exists. Overwrite?" (No the default).
bool ConfirmOverwrite(const QString& path);

// Writes the master document (window.MasterDoc) for the frame of
// SourceFileName: FITS with the batch FITS-save values (the staging record
// then holds the master's copy), TIFF at KOR::TIFFDepth, JPEG and BMP through
// the imaging kit from the 8-bit display. Asks before replacing an existing
// file when PromptOverWrite is set. True when the file was written; a failed
// write has shown its one message. Errors of the TIFF writers and a master
// that has gone pass to the caller.
bool SaveOutputFile(const QString& SourceFileName, const MultiProcVariables& window);

}  // namespace MultiProc
