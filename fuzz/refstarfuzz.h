// What the reference-star harnesses share: the input becomes a file that the
// reader opens by its path, as a load from the Astrometry Tool does. A reader
// may raise KorError; anything else (a crash, a sanitizer report, a hang,
// memory beyond the limit) is a fault.
#pragma once
#include <QFile>
#include <cstddef>
#include <cstdint>

#include "astrometry/catalogues/refstarfiles.h"
#include "error/korerror.h"
#include "tempfile/tempfile.h"

namespace refstarfuzz {

template <typename Reader>
int run(const uint8_t* data, size_t size, Reader read) {
    static TempFile file = TempFile::create(QStringLiteral("korfuzz"));
    QFile f(file.path());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();
    Astrometry::OverlayStarList list;
    try {
        read(list, file.path());
    } catch (const KorError&) {
    }
    return 0;
}

}  // namespace refstarfuzz
