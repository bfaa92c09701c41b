/*
 * Picks pipeline names as a family plus a kind suffix and looks them up in a name-keyed registry
 * that pipelines fill through RegisterPipeline. It also holds the records a run shares across
 * calls: the manual frame, the prepared master and an optional copy of the master's plane before
 * the enhancement.
 */
#include "autoprocess/rundispatch.h"

#include <QHash>

#include "autoprocess/multiprocstate.h"
#include "fileio/documenttypes.h"

namespace MultiProc {
namespace {

QHash<QString, Pipeline>& registry() {
    static QHash<QString, Pipeline> r;
    return r;
}

const char* suffix(FileKind kind) {
    switch (kind) {
    case FileKind::Grey:
        return "Mono";
    case FileKind::CameraColour:
        return "DSLR";
    case FileKind::Colour8:
        break;
    }
    return "Color";
}

// Bayer, colour FITS and 16-bit TIFF sources all count as camera colour and share the DSLR
// pipelines.
bool cameraColourType(int32_t t) { return t == itBayer || t == itColorFITS || t == itTIFF16; }

}  // namespace

FileKind KindOfFiles(int32_t sourceImageType, bool imageIsBayer) {
    // A grey frame counts as camera colour when Image is Bayer is set, so it takes the DSLR
    // pipelines.
    if (sourceImageType == itImageFrame) return imageIsBayer ? FileKind::CameraColour : FileKind::Grey;
    return cameraColourType(sourceImageType) ? FileKind::CameraColour : FileKind::Colour8;
}

FileKind KindOfContinuation(int32_t sourceImageType) {
    // Unlike KindOfFiles, this ignores the Bayer flag, and any type that is neither itColor nor a
    // camera-colour type falls to Grey.
    if (sourceImageType == itColor) return FileKind::Colour8;
    return cameraColourType(sourceImageType) ? FileKind::CameraColour : FileKind::Grey;
}

PipelineChoice ChoosePipeline(FileKind kind, int32_t procMode, bool manual) {
    PipelineChoice c;
    QString family;
    if (manual) {
        family = QStringLiteral("ManTrackStart");
    } else {
        switch (procMode) {
        case pmAverageStack:
        case pmSumStack:
            family = QStringLiteral("AverageStack");
            c.hasArgument = true;
            // Average gets true and Sum gets false; for example, pmSumStack with a grey kind gives
            // AverageStackMono with argument false.
            c.argument = procMode == pmAverageStack;
            break;
        case pmMedianStack:
        case pmSigmaClipStack:
            family = QStringLiteral("MedianStack");
            c.hasArgument = true;
            // Median gets false and sigma-clip gets true, both under the MedianStack family.
            c.argument = procMode == pmSigmaClipStack;
            break;
        case pmIndividualFiles:
            family = QStringLiteral("IndividualFiles");
            break;
        default:
            return c;  // no pipeline: the name stays empty
        }
    }
    c.name = family + QLatin1String(suffix(kind));
    return c;
}

QString ContinuationName(int32_t sourceImageType) {
    return QStringLiteral("ManTrackNext") + QLatin1String(suffix(KindOfContinuation(sourceImageType)));
}

// insert replaces any earlier pipeline of the same name.
void RegisterPipeline(const QString& name, Pipeline pipeline) { registry().insert(name, std::move(pipeline)); }

void UnregisterPipeline(const QString& name) { registry().remove(name); }

const Pipeline* FindPipeline(const QString& name) {
    auto it = registry().constFind(name);
    // The pointer refers into the hash, so it is only good until the registry next changes.
    return it == registry().constEnd() ? nullptr : &it.value();
}

CCDImageRecord& ManualFrame() {
    static CCDImageRecord record;
    return record;
}

CCDImageRecord& PreparedMaster() {
    static CCDImageRecord record;
    return record;
}

namespace {
VBArray<float>& planeBeforeEnhancement() {
    static VBArray<float> plane;
    return plane;
}
}  // namespace

const VBArray<float>& MasterBeforeEnhancement() {
    const VBArray<float>& own = planeBeforeEnhancement();
    // An empty own plane means the master's pixels were left as prepared, so the prepared master's
    // plane stands in.
    return own.empty() ? PreparedMaster().FPDImage : own;
}

void SetMasterBeforeEnhancement(VBArray<float> Plane) { planeBeforeEnhancement() = std::move(Plane); }

}  // namespace MultiProc
