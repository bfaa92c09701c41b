#include "geometry/registration.h"

#include "autoprocess/alignment.h"
#include "document/dochandle.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"

namespace Registration {

bool AlignSlave(const DocHandle& slave, int16_t AlignMode, float Radius, StarPair& s) {
    CCDImageRecord record;
    slave.require().CopyDocToRecord(record);
    if (AlignMode == 2)
        MultiProc::AlignTwoStarsMono(record, Radius, s.Ref1X, s.Ref1Y, s.Ref2X, s.Ref2Y, s.Track1X, s.Track1Y,
                                     s.Track2X, s.Track2Y);
    else
        MultiProc::AlignOneStarMono(record, Radius, s.Ref1X, s.Ref1Y, s.Track1X, s.Track1Y);
    mdiDoc* d = slave.get();
    if (!d) return false;
    d->CopyToFPDImage(record.FPDImage);
    d->DisplayImage(true, false, false, 0, 0);
    return true;
}

}  // namespace Registration
