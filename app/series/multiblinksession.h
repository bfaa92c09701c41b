// The documents of the multi-blink window without the window: the display
// document the user watches and the two hidden pair documents that hold the
// loaded set A and set B images, all by DocHandle. A document the user has
// closed reads as gone even after another took its slot; the next pair load
// makes it again, hidden.
#pragma once
#include <QString>
#include <array>

#include "document/dochandle.h"
#include "series/multiblinkregister.h"

class mdiDoc;

namespace MultiBlink {

// The owner id of the window's overlay marks (ttMultiBlink).
constexpr int32_t kTool = 62;
constexpr int32_t kYellow = 65535, kGreen = 65280;

class Session {
public:
    DocHandle DisplayDoc;
    std::array<DocHandle, 2> PairDocs;
    // The pair document holds an image of a load (it has a plane).
    std::array<bool, 2> Filled{};

    // Makes, hidden and empty, each of the three documents that is not open
    // (display, set A, set B, in that order); none becomes current, so the
    // image the user works on stays current. False when one could not be
    // made (the table has said why).
    bool MakeDocuments();
    // One file into pair document Set (0 set A, 1 set B): read, copied in,
    // captioned "[<Number>]<path>", added to the recent files and displayed
    // with the panel's current settings; a non-FITS file gets a built FITS
    // header. The set A load also refreshes the panel's imager values and the
    // menus. False, with the document as it was, when the file cannot be read.
    bool LoadPairImage(int Set, const QString& Path);
    // The display document made a full copy of the set A document with its
    // view geometry, then shown the set A image and displayed.
    void PrepareDisplay();
    // The plane, view, size and stretch of pair document Set into the display
    // document, captioned "Blink: <file name>". Nothing is re-mapped.
    void ShowPairImage(int Set);

    bool AllOpen() const;
    // Both pair documents open and filled by a load.
    bool PairHeld() const;
    // Same Xmax and Ymax of the two pair documents.
    bool SameSize() const;
    // Both pair documents through MultiProc::TransformImage, each by its half;
    // each is changed only when both transforms succeed (status 0).
    bool TransformPair(const HalfTransform& first, const HalfTransform& second);
    // Closes the documents still open.
    void CloseDocuments();
};

}  // namespace MultiBlink
