// The blink tool without its window: the blink document, the two source
// images, the pick lists' entries and which image is on display. The window
// (mdiBlink) owns the timer and the buttons; everything it decides on is here,
// so the multi-blink, movie and slide-show tools can step documents the same
// way.
//
// Every document is held by DocHandle: a source or blink document the user
// has closed reads as gone even after another document took its slot.
#pragma once
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "document/dochandle.h"

class mdiDoc;

namespace Blink {

// Puts source on display in target: its plane and its 8-bit view, then
// Xmax, Ymax, ImageWidth, ImageHeight, AspectRatio and the display settings
// (mode, black, white, low and high points, negative, ignore, gamma), and
// draws the visible part. Nothing is measured or re-mapped, so the image
// shows with the stretch it has in its own window.
void ShowImageIn(const mdiDoc& source, mdiDoc& target);

}  // namespace Blink

class BlinkSession {
public:
    // One entry of a pick list: the document's caption and slot when the
    // list was filled, and the document itself.
    struct Entry {
        QString Caption;
        int16_t Slot = 0;
        DocHandle Doc;
    };

    // Why a step cannot show the next image.
    enum class Check {
        Ready,
        NoBlinkDocument,  // the user closed the blink document
        NotSameSize,      // sizes differ, or a list has never had a pick
        SourceGone,       // a picked source has been closed
    };
    // Manual and Auto compare Xmax and Ymax; a timer tick compares ImageWidth
    // and ImageHeight.
    enum class SizeRule { Bounds, Dimensions };

    DocHandle BlinkImage;
    std::array<DocHandle, 2> Chosen;  // FirstImage, SecondImage
    std::array<bool, 2> Picked{};     // a pick was made in that list since the window opened
    std::array<bool, 2> ImageChosen{};  // a pick was made since the lists were filled
    bool SecondShown = false;
    std::array<std::vector<Entry>, 2> Lists;

    // A new, empty grey document captioned "Blink"; it becomes the current
    // document. False when none could be made (the table has said why).
    bool CreateBlinkDocument();
    // Both lists refilled with the open grey documents in slot order, the
    // blink document left out; ImageChosen cleared. The chosen sources and
    // SecondShown stay.
    void FillLists();
    // A pick of entry Row in list List (0 first, 1 second). A row outside the
    // list picks nothing (false). A document that has gone shows "Image is no
    // longer open" and changes nothing else (false). Otherwise the source is
    // chosen; a first image is copied whole into the blink document (made
    // again when the user closed it) with its view geometry and displayed;
    // the next step shows the second image.
    bool Pick(int List, int Row);
    bool BothChosen() const { return ImageChosen[0] && ImageChosen[1]; }

    Check CheckStep(SizeRule rule) const;
    // The message of a check: "Images are not the same size" or the closed
    // source's own message; nothing for Ready and NoBlinkDocument.
    void Report(Check check) const;
    // Shows the first image when the second is on display, else the second,
    // and turns SecondShown over. Call after CheckStep answered Ready.
    void ShowNext();
    // Closes the blink document (window and slot) when it is still open.
    void CloseBlinkDocument();

private:
    void showSource(const mdiDoc& source);
};
