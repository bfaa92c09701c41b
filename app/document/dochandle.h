// DocHandle: how a tool remembers a document between two of its actions. It
// holds the slot and the document's running Number, so a document that was
// closed reads as gone even after a new document took its slot. Check it
// before every use; a tool never reads or writes another image in its place.
#pragma once
#include <QString>
#include <cstdint>

class mdiDoc;

class DocHandle {
public:
    DocHandle() = default;
    // The document of a slot as it is now; an empty handle when the slot holds none.
    static DocHandle ofSlot(int16_t slot);
    // The current document; an empty handle when no document is open.
    static DocHandle current();

    int16_t slot() const { return slot_; }
    int32_t number() const { return number_; }
    // The document, or nullptr when it has gone away (or the handle is empty).
    mdiDoc* get() const;
    bool alive() const { return get() != nullptr; }
    // The document; a document that has gone away raises KorError 91 with the
    // message a tool shows when it ends its action.
    mdiDoc& require() const;
    // True while the document is open; otherwise shows require()'s message
    // and answers false.
    bool stillOpen() const;

private:
    int16_t slot_ = 0;
    int32_t number_ = 0;
};
