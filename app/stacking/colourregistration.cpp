// The colour pipelines join the auto-process run dispatch.
#include "autoprocess/rundispatch.h"
#include "stacking/colourstack.h"

namespace MultiProc {

// Each name is paired with a lambda that takes the dispatch's bool by reference; the pipelines
// that use a flag get it passed on, so they can read or change it, and the others ignore it.
void RegisterColourPipelines() {
    RegisterPipeline(QStringLiteral("AverageStackColor"), [](bool& IsAverage) { AverageStackColor(IsAverage); });
    RegisterPipeline(QStringLiteral("MedianStackColor"), [](bool& SigmaClip) { MedianStackColor(SigmaClip); });
    RegisterPipeline(QStringLiteral("IndividualFilesColor"), [](bool&) { IndividualFilesColor(); });
    RegisterPipeline(QStringLiteral("AverageStackDSLR"), [](bool& IsAverage) { AverageStackDSLR(IsAverage); });
    RegisterPipeline(QStringLiteral("MedianStackDSLR"), [](bool& SigmaClip) { MedianStackDSLR(SigmaClip); });
    RegisterPipeline(QStringLiteral("IndividualFilesDSLR"), [](bool&) { IndividualFilesDSLR(); });
    RegisterPipeline(QStringLiteral("ManTrackStartColor"), [](bool&) { ManTrackStartColor(); });
    // The Next entries pass the flag on as Skip, while the Start entries, like the
    // individual-files ones, take none.
    RegisterPipeline(QStringLiteral("ManTrackNextColor"), [](bool& Skip) { ManTrackNextColor(Skip); });
    RegisterPipeline(QStringLiteral("ManTrackStartDSLR"), [](bool&) { ManTrackStartDSLR(); });
    RegisterPipeline(QStringLiteral("ManTrackNextDSLR"), [](bool& Skip) { ManTrackNextDSLR(Skip); });
}

}  // namespace MultiProc
