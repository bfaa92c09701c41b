/*
 * Ties a handle to one document by slot and running Number, set by ofSlot or current; get, require
 * and stillOpen check both again on each call.
 */
#include "dochandle.h"

#include "docmanagement.h"
#include "mdidoc.h"
#include "error/korerror.h"
#include "ui/ui.h"

DocHandle DocHandle::ofSlot(int16_t slot) {
    DocHandle h;
    if (mdiDoc* doc = DocManagement::DocOrNull(slot)) {
        h.slot_ = slot;
        h.number_ = doc->Number;
    }
    return h;
}

DocHandle DocHandle::current() {
    if (DocManagement::FirstOpenDoc() == 0) return {};
    return ofSlot(DocManagement::CurrentDoc);
}

mdiDoc* DocHandle::get() const {
    if (slot_ == 0) return nullptr;
    mdiDoc* doc = DocManagement::DocOrNull(slot_);
    // A document later put into the same slot has a new Number, so it fails this test.
    return doc && doc->Number == number_ ? doc : nullptr;
}

mdiDoc& DocHandle::require() const {
    if (mdiDoc* doc = get()) return *doc;
    // An empty handle has number_ 0 and gets the no-image message.
    throw KorError(91,
                   number_ ? "Image [" + std::to_string(number_) + "] has been closed."
                           : std::string("No image is open."),
                   "DocHandle");
}

bool DocHandle::stillOpen() const {
    if (alive()) return true;
    try {
        require();
    } catch (const KorError& e) {
        Ui::get().msgBox(QString::fromStdString(e.description()), Ui::Exclamation);
    }
    return false;
}
