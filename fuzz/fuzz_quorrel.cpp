// The Quorrel star-atlas reader: the input becomes band file 20 of an atlas
// folder whose probe file is valid, and goes through the reader's whole load
// (kor32fp's FileSize, kor32's LoadQuorrel, the scan) for a field in that
// band. A clock that moves a second at every reading makes the waits for a
// missing (empty) band file instant.
#include <QDateTime>

#include "../tests/astrometry/surveycatalogues.h"
#include "../tests/kor32/quorrelfiles.h"
#include "astrometry/overlay/astrooverlay.h"
#include "astrometry/quorrelreader.h"
#include "fuzzsupport.h"
#include "settings/startup.h"
#include "base/clock.h"

namespace {

QString atlasRoot() {
    static const QString root = [] {
        const QString r = fuzz::scratchPath("quorrel");
        const quorrelfiles::Bytes probe = quorrelfiles::bandFile({{100, 0, 900}});
        SurveyCatalogues::writeFile(r + "/00.gsc", QByteArray(reinterpret_cast<const char*>(probe.data()),
                                                              qsizetype(probe.size())));
        int64_t readings = 0;
        Clock::SetSource([readings]() mutable { return QDateTime(QDate(2026, 1, 5), QTime(12, 0)).addSecs(readings++); });
        return r;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString root = atlasRoot();
    KOR::QuorrelPath = root + '/';
    SurveyCatalogues::writeFile(root + "/20.gsc", QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    fuzz::freshOpen();  // boxes: their default; dialogs: cancelled
    Astrometry::AstroOverlay ov;
    // 6.5 … 7.5 h, 37 … 39°: band 20 alone.
    ov.Field.CDRA = 7, ov.Field.CDDec = 38, ov.Field.CDField = 2, ov.Field.MagLimit = 2500;
    bool ref = false;
    Astrometry::LoadQuorrelCDROMStars(ov, ref);
    return 0;
}
