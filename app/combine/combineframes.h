// What the combining commands share: the files an open dialog chose, the
// check of their kinds before anything is read, the loading of one frame
// file of any kind into the staging record, the first frame's attributes,
// the new result window, and the choice of open images to combine.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "document/dochandle.h"
#include "safearray/vbarray.h"

class mdiDoc;

namespace Median {

// The kinds read as three planes: 8-bit colour, colour FITS, 16-bit colour TIFF.
bool IsColorKind(int32_t Kind);

// The full paths of the names an open dialog returned (FileIO::SelectImageFiles:
// Files(0) the folder and Files(1..Count) the names in it, or Files(1) alone a
// full path), in the order chosen.
QStringList ChosenPaths(const QStringList& Files, int Count);

// The kind (FileIO::GetImageTypeOfFile) the named files share, found before
// any of them is read; itNone after telling the user why not: a name of no
// kind the program reads ("Unsupported file type: <path>"; a GIF file's
// message is the dispatch's), a kind other than the first name's, or, with
// RefuseColor, a colour or camera raw kind.
int32_t CommonFileKind(const QStringList& Paths, bool RefuseColor);

// Reads one frame file of the given kind into KOR::CCDImage, as the master
// builders take it: camera raw as its undemosaiced mosaic in FPDImage (with
// ImageWidth and ImageHeight of the raw array), 8-bit colour into RedArray,
// GrnArray and BluArray, colour FITS and 16-bit colour TIFF into RedImage,
// GrnImage and BluImage, every other kind through FileIO::LoadImage. False
// when the reader failed; it has told the user why.
bool LoadFrame(const QString& Path, int32_t Kind);

// What a combined image takes from its first frame.
struct FirstFrame {
    int16_t CameraType = 0;
    int16_t Bitpix = 0;
    float PixelWidth = 0, PixelHeight = 0;

    static FirstFrame ofStaging();
    static FirstFrame ofDocument(const mdiDoc& doc);
};

// A new current grey document of the plane's size holding Plane, with the
// first frame's camera and pixel size (and its Bitpix when CopyBitpix),
// shown on the display panel and captioned "[<number>] " + Caption.
mdiDoc& NewCombinedDocument(const VBArray<float>& Plane, const FirstFrame& First, bool CopyBitpix,
                            const QString& Caption);
// Displays a new combined document and sets the menus for a grey image.
void ShowCombinedDocument(mdiDoc& doc);

// The open-images commands' choice of documents: "No images currently
// loaded" when none is open, the picker captioned Message, at least Minimum
// documents (else the message TooFew), all of the first one's size ("Images
// selected are of different sizes."). The chosen documents in the picker's
// order; empty after a message or when the picker was closed.
std::vector<DocHandle> PickOpenImages(const QString& Message, int Minimum, const QString& TooFew);

// Every document of the run is still open; false after showing the message
// of the first that was closed (while the run let events through).
bool StillOpen(const std::vector<DocHandle>& Docs);

}  // namespace Median
