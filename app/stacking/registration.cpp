// The greyscale pipelines join the auto-process run dispatch.
#include "autoprocess/rundispatch.h"
#include "stacking/greystack.h"

namespace MultiProc {

// Each name maps to a lambda taking the dispatcher's bool by reference; pipelines with no use for
// it leave it unnamed, and MedianStackMono reads it as its sigma-clip switch.
void RegisterGreyPipelines() {
    RegisterPipeline(QStringLiteral("AverageStackMono"), [](bool& IsAverage) { AverageStackMono(IsAverage); });
    RegisterPipeline(QStringLiteral("MedianStackMono"), [](bool& SigmaClip) { MedianStackMono(SigmaClip); });
    RegisterPipeline(QStringLiteral("IndividualFilesMono"), [](bool&) { IndividualFilesMono(); });
    RegisterPipeline(QStringLiteral("ManTrackStartMono"), [](bool&) { ManTrackStartMono(); });
    RegisterPipeline(QStringLiteral("ManTrackNextMono"), [](bool& Skip) { ManTrackNextMono(Skip); });
}

}  // namespace MultiProc
