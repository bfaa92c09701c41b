// The file a document came from, for the reports' path tests
// (fileio/filehelpers.h: SameFile, CanonicalPath).
#pragma once
#include <QString>

class mdiDoc;

namespace FileIO {

// The file an image was opened from ("<folder>/<name>"); empty for an image
// made in the program. Reports use it to refuse writing over the image.
QString DocumentFilePath(const mdiDoc& d);

}  // namespace FileIO
