// The survey catalogue readers: the first byte chooses which file the rest
// of the input becomes (0 the GSC regions table, 1 a GSC region file, 2 a
// USNO zone index ".acc", 3 a zone data file ".cat"); the catalogue's other
// files are valid, written by the tests' own writers. The input then goes
// through the reader's whole load, as a user's would.
#include "../tests/astrometry/surveycatalogues.h"
#include "astrometry/gscreader.h"
#include "astrometry/overlay/astrooverlay.h"
#include "astrometry/usnoreader.h"
#include "fuzzsupport.h"
#include "settings/startup.h"

using namespace SurveyCatalogues;

namespace {

const Zone& southZone() {
    static const Zone z({zoneStar(6, -1, 100), zoneStar(6.1, -2, 1000000120), zoneStar(6.2, -1, 7)});
    return z;
}

// The catalogue folder, made once per process in the scratch folder.
QString catalogueRoot() {
    static const QString root = [] {
        const QString r = fuzz::scratchPath("survey");
        writeFile(r + "/Tables/Regions.tbl", regionsTable({region(1, 5, 7, -5, 5)}));
        writeFile(r + "/GSC/N0000/0001.gsc", regionFile({{90, 0, 10}, {90.5, 1, 12.5}}));
        southZone().write(r, "zone0825");
        Zone({zoneStar(6.05, 1, 100)}).write(r, "zone0900");
        return r;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QString root = catalogueRoot();
    KOR::HubblePath = KOR::USNOPath = KOR::USNOSAPath = root;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    fuzz::freshOpen();  // boxes: their default; dialogs: cancelled
    Astrometry::AstroOverlay ov;
    ov.Field.CDRA = 6, ov.Field.CDDec = 0, ov.Field.CDField = 7.5, ov.Field.MagLimit = 2500;
    bool ref = false;
    switch (data[0] % 4) {
        case 0:
            writeFile(root + "/Tables/Regions.tbl", bytes);
            Astrometry::LoadHubbleCDROMStars(ov, ref);
            writeFile(root + "/Tables/Regions.tbl", regionsTable({region(1, 5, 7, -5, 5)}));
            break;
        case 1:
            writeFile(root + "/GSC/N0000/0001.gsc", bytes);
            Astrometry::LoadHubbleCDROMStars(ov, ref);
            break;
        case 2:
            writeFile(root + "/zone0825.acc", bytes);
            Astrometry::LoadUSNOA20Stars(ov, ref);
            writeFile(root + "/zone0825.acc", southZone().acc());
            break;
        case 3:
            writeFile(root + "/zone0825.cat", bytes);
            Astrometry::LoadUSNOStars(ov, ref);
            writeFile(root + "/zone0825.cat", southZone().cat());
            break;
    }
    return 0;
}
