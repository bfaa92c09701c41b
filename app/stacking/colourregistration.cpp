// The colour pipelines join the auto-process run dispatch.
#include "autoprocess/rundispatch.h"
#include "stacking/colourstack.h"

namespace MultiProc {

void RegisterColourPipelines() {
    RegisterPipeline(QStringLiteral("AverageStackColor"), [](bool& IsAverage) { AverageStackColor(IsAverage); });
    RegisterPipeline(QStringLiteral("MedianStackColor"), [](bool& SigmaClip) { MedianStackColor(SigmaClip); });
    RegisterPipeline(QStringLiteral("IndividualFilesColor"), [](bool&) { IndividualFilesColor(); });
    RegisterPipeline(QStringLiteral("AverageStackDSLR"), [](bool& IsAverage) { AverageStackDSLR(IsAverage); });
    RegisterPipeline(QStringLiteral("MedianStackDSLR"), [](bool& SigmaClip) { MedianStackDSLR(SigmaClip); });
    RegisterPipeline(QStringLiteral("IndividualFilesDSLR"), [](bool&) { IndividualFilesDSLR(); });
}

}  // namespace MultiProc
