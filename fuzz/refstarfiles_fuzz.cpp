// libFuzzer harness of one reference-star file reader (chosen by
// KOR_FUZZ_READER): the input becomes a file that the reader opens by its
// path, as a load from the Astrometry Tool does. A reader may raise KorError;
// anything else (a crash, a sanitizer report, a hang, memory beyond the
// limit) is a fault.
#include <QFile>
#include <cstddef>
#include <cstdint>

#include "astrometry/catalogues/refstarfiles.h"
#include "error/korerror.h"
#include "tempfile/tempfile.h"

namespace {

void read(Astrometry::OverlayStarList& list, const QString& path) {
#if KOR_FUZZ_READER == 1
    Astrometry::LoadHSTRefStars(list, path);
#elif KOR_FUZZ_READER == 2
    Astrometry::LoadGSCStars(list, path);
#elif KOR_FUZZ_READER == 3
    Astrometry::LoadDAT1Stars(list, path);
#elif KOR_FUZZ_READER == 4
    Astrometry::LoadBinStars(list, path, 2500);
#elif KOR_FUZZ_READER == 5
    Astrometry::LoadHTMLStars2(list, path);
#else
#error "KOR_FUZZ_READER names no reader"
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
