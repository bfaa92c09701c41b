// The run dispatch of the auto-process: which stacking pipeline a run hands
// its work to, by the kind of the image files, the process type and the
// tracking mode, and which continuation carries a manual run on. The
// pipelines register themselves under their names; the window asks for the
// one it needs and refuses a run whose pipeline is not registered.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>

#include "fileio/ccdimage.h"

namespace MultiProc {

// The kind of the image files, from the master's image type and "Image is Bayer".
enum class FileKind { Grey, CameraColour, Colour8 };
FileKind KindOfFiles(int32_t sourceImageType, bool imageIsBayer);
// The kind a manual continuation is chosen by: the image type alone.
FileKind KindOfContinuation(int32_t sourceImageType);

// The pipeline a run starts and the argument it is given (hasArgument false:
// the pipeline takes none and ignores the one it receives).
struct PipelineChoice {
    QString name;  // "AverageStackMono", "ManTrackStartDSLR", ...
    bool hasArgument = false;
    bool argument = false;
};
PipelineChoice ChoosePipeline(FileKind kind, int32_t procMode, bool manual);
// "ManTrackNextMono", "ManTrackNextColor" or "ManTrackNextDSLR".
QString ContinuationName(int32_t sourceImageType);

// A pipeline: its Boolean argument by reference (Average, SigmaClip or Skip).
using Pipeline = std::function<void(bool&)>;
void RegisterPipeline(const QString& name, Pipeline pipeline);
void UnregisterPipeline(const QString& name);
// The registered pipeline of that name, or nullptr.
const Pipeline* FindPipeline(const QString& name);

// The record a manual run keeps the frame on show in while it waits for
// picks; the manual OK tracks on it, so an open meanwhile cannot change it.
CCDImageRecord& ManualFrame();

// The master as the master load prepared it, the record an automatic run
// starts from (an image opened between the load and OK changes the staging
// record, not this), and its plane before the enhancement, which the median
// and sigma-clip runs combine like every other frame: a plane of its own
// when the enhancement or a turn changed the master's pixels, else the
// prepared master's own.
CCDImageRecord& PreparedMaster();
const VBArray<float>& MasterBeforeEnhancement();
// Plane as the master's plane before the enhancement; an empty plane when
// the prepared master's is the same.
void SetMasterBeforeEnhancement(VBArray<float> Plane);

}  // namespace MultiProc
