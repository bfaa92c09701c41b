// What the reference-star harnesses share: the input becomes a file that the
// reader opens by its path, as a load from the Astrometry Tool does. A reader
// may raise KorError; anything else (a crash, a sanitizer report, a hang,
// memory beyond the limit) is a fault.
#pragma once
#include <cstddef>
#include <cstdint>

#include "astrometry/catalogues/refstarfiles.h"
#include "error/korerror.h"
#include "fuzzsupport.h"

namespace refstarfuzz {

template <typename Reader>
int run(const uint8_t* data, size_t size, Reader read) {
    const QString path = fuzz::writeInput(QStringLiteral("refstars"), data, size);
    fuzz::ui().calls.clear();
    Astrometry::OverlayStarList list;
    try {
        read(list, path);
    } catch (const KorError&) {
    }
    return 0;
}

}  // namespace refstarfuzz
