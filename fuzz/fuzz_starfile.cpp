// Star lists of the Magnitude Measurement Tool: a .STAR keyword file and the
// old .VSD text list, each read into a star table.
#include "error/korerror.h"
#include "fuzzsupport.h"
#include "mmt/stardata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString star = fuzz::writeInput("s.STAR", data, size);
    const QString vsd = fuzz::writeInput("s.VSD", data, size);
    fuzz::ui().calls.clear();
    try {
        MMTStarData d;
        (void)d.ReadStarFile(star);
        (void)d.DataDump("after .STAR");
        d.SortStars();
    } catch (const KorError&) {
    }
    try {
        MMTStarData d;
        d.ReadOldStarFile(vsd);
        (void)d.DataDump("after .VSD");
    } catch (const KorError&) {
    }
    return 0;
}
