// The kernels of the median and sigma-clip stacks and the normalisation that
// feeds them. The pipelines store each aligned frame in MultiProc::TempFiles
// (read again from its own file when it is that file's plane as loaded, in
// memory while there is room, else in a temporary raw float file,
// ImageHeight rows of ImageWidth floats, no header); after the last frame a
// kernel combines them a band of rows at a time on the cores. The kernels
// own the frames: on every path they are deleted and TempFiles is empty.
#pragma once
#include <QByteArray>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

#include "combine/framefiles.h"
#include "fileio/ccdimage.h"
#include "fileio/planesource.h"
#include "safearray/vbarray.h"
#include "tempfile/tempfile.h"

namespace MultiProc {

// Where the run's prepared frames wait for the kernel: a frame that nothing
// changed since its FITS file was loaded in that file, any other in memory
// while the frames kept there, this one included, take no more than the
// memory limit, else in its own temporary raw float file. A frame of whole
// numbers within 16 bits (0 .. 65535, or -32768 .. 32767; no -0, NaN or
// fraction) is kept in memory in two bytes a sample, as most cameras' frames
// are. Either way the kernel reads back exactly the values stored.
// Monochrome runs use colour 0; colour runs the colours 0 red, 1 green,
// 2 blue, each with the same number of frames. Frame j (1 .. Frames()) of a
// colour is the j-th frame added to it; frame 1 is the master.
class RunTempFiles {
public:
    RunTempFiles() = default;
    RunTempFiles(const RunTempFiles&) = delete;
    RunTempFiles& operator=(const RunTempFiles&) = delete;

    // A new, empty "kor…" file for the next frame of Colour; KorError 75
    // when the temporary folder refuses it.
    const TempFile& Add(int Colour = 0);
    // Keeps Plane (its data block, bit for bit) as the next frame of Colour.
    // KorError 75 when a file is needed and the folder refuses it; false
    // when the file cannot be written. A large frame's file is written while
    // the caller goes on (the next frame loads meanwhile); a failure of that
    // write is the answer of the next Store, and the kernel cannot read the
    // frame. A plane that holds exactly plane SourcePlane of the FITS file
    // Source as loaded is read again from that file (FileIO::PlaneSource),
    // and the kernel cannot read it once the file has changed. A float
    // plane the store no longer needs (read from its source, packed, or
    // written) is offered to the next FITS load (FileIO::OfferPlane) until
    // the frames are read (Rows) or the store is erased.
    bool Store(VBArray<float> Plane, int Colour = 0, const QString& Source = {}, int SourcePlane = 0);
    // The same for a copy of Plane; a frame kept in 16 bits is packed
    // straight from it.
    bool StoreCopy(const VBArray<float>& Plane, int Colour = 0, const QString& Source = {}, int SourcePlane = 0);
    // The file of a frame kept in a file (an empty owner for one in memory).
    const TempFile& operator()(int Colour, int Frame) const { return colours_[size_t(Colour)][size_t(Frame - 1)].file; }
    // n: the number of frames (of colour 0).
    int Frames() const { return int(colours_[0].size()); }
    bool Empty() const { return colours_[0].empty() && colours_[1].empty() && colours_[2].empty(); }
    // The frames of colour c as the combining core reads them, every write
    // finished.
    const Median::FrameRows& Rows(int c);
    // Deletes every file and frees every frame now.
    void Erase();
    ~RunTempFiles() { Erase(); }

    // The bytes of frames kept in memory at most: by default a quarter of
    // the memory free when the run's first frame is stored, of which frames
    // kept as floats take at most 128 MiB; frames read from their source
    // files take none. SetMemoryLimit fixes it (0 sends every frame to a
    // temporary file, none to its source), UseFreeMemory returns to the
    // default.
    static void SetMemoryLimit(size_t Bytes);
    static void UseFreeMemory();

private:
    struct Stored {
        TempFile file;
        QByteArray path;
        VBArray<float> plane;  // a frame kept in memory as it came
        std::unique_ptr<FileIO::PlaneSource> source;  // or read from its file
        std::unique_ptr<uint16_t[]> packed;  // or in 16 bits: value = sample + base
        size_t packedCount = 0;
        float base = 0;
        bool unwritten = false;  // its file could not be written
    };
    // The limit taken when the first frame of a run comes.
    void beginRun();
    // Plane read from its source file, when it holds that file's plane.
    bool storeSource(const VBArray<float>& Plane, int Colour, const QString& Source, int SourcePlane);
    // Plane kept in memory in 16 bits, when it fits there so and packs.
    bool storePacked(const VBArray<float>& Plane, int Colour);
    // Plane kept as it is, in memory or in a file.
    bool storeWhole(VBArray<float> Plane, int Colour);
    // Waits for the write in flight; false when it failed (its frame is
    // then marked unwritten).
    bool settle();
    class ColourRows : public Median::FrameRows {
    public:
        explicit ColourRows(const std::vector<Stored>& frames) : frames_(frames) {}
        int Frames() const override { return int(frames_.size()); }
        const float* Rows(int K, size_t First, size_t Count, VBArray<float>& Scratch) const override;
        // A temporary file is opened under an exclusive lock for each read.
        bool OneReaderAtATime(int K) const override { return !frames_[size_t(K)].path.isEmpty(); }

    private:
        const std::vector<Stored>& frames_;
    };

    std::array<std::vector<Stored>, 3> colours_;
    std::array<ColourRows, 3> rows_{ColourRows(colours_[0]), ColourRows(colours_[1]), ColourRows(colours_[2])};
    size_t inMemory_ = 0, limit_ = 0, inFloats_ = 0, floatLimit_ = 0;
    // Frames read from their source files, each holding its file open, and
    // how many may: a quarter of the process's open-file limit.
    size_t sources_ = 0, sourceLimit_ = 0;
    // The write in flight: its thread, the plane it writes, the frame it
    // fills and its outcome.
    std::thread writer_;
    VBArray<float> writing_;
    int writtenColour_ = 0;
    size_t writtenFrame_ = 0;
    bool writeOk_ = true;
    std::exception_ptr writeError_;
};

extern RunTempFiles TempFiles;
// Each frame's mean over the background region and its factor: (1 .. n) for
// monochrome runs, (0 .. 2, 1 .. n) for colour runs.
extern VBArray<float> RoiMeans, FrameFactors;

// The samples of Planes where Coverage (their size, moved with the frame by
// the alignment: 1 inside the frame, 0 where no sample of it lands) is 0
// become NaN, so that the kernels leave them out.
void MarkUncovered(const VBArray<float>& Coverage, std::initializer_list<VBArray<float>*> Planes);

// Image.FPDImage becomes the per-pixel median (the lower middle value for an
// even count) of the n frames of TempFiles, frame j multiplied by
// Factors(j) (1 .. n) first; the size comes from Image. A sample marked NaN
// (MarkUncovered) is left out of its pixel, and a pixel without any other is
// 0. True when it finished; after a failed read the plane keeps what it held.
bool TempFileMedian(CCDImageRecord& Image, const VBArray<float>& Factors);
// The same per colour into OutR, OutG and OutB with Factors(colour, j).
// After a failed read the planes are not a result.
bool TempFileMedianRGB(const CCDImageRecord& Image, VBArray<float>& OutR, VBArray<float>& OutG, VBArray<float>& OutB,
                       const VBArray<float>& Factors);
// The sigma-clipped mean with multiplier K in place of the median.
bool TempFileSigmaClip(CCDImageRecord& Image, const VBArray<float>& Factors, float K);
bool TempFileSigmaClipRGB(const CCDImageRecord& Image, VBArray<float>& OutR, VBArray<float>& OutG,
                          VBArray<float>& OutB, const VBArray<float>& Factors, float K);

// The mean of Plane's pixels inside the background region (KOR::ROIX1 ..
// ROIX1 + ROIWidth - 1, ROIY1 .. ROIY1 + ROIHeight - 1), those outside the
// plane left out. KorError 6 when the region covers none of it. With
// Coverage (Plane's size, moved with an aligned frame as MarkUncovered reads
// it) only the pixels the frame covers count, so the zeros the alignment
// brought in do not pull the mean down. A pixel that is not finite (a blank
// one, NaN) never counts. A region with no pixel left has the mean 0, which
// keeps the frame's factor at 1.
float RoiMean(const VBArray<float>& Plane, const VBArray<float>* Coverage = nullptr);

// Factors(i) = the mean of all RoiMeans / RoiMeans(i), so every frame comes
// to the common level. A frame whose mean is not above 0, or a run whose
// mean is not above 0, keeps factor 1: dividing by such a level would turn
// the frame upside down. Factors is dimensioned like RoiMeans here.
void NormFactors(const VBArray<float>& RoiMeans, VBArray<float>& Factors);
// The same per colour over RoiMeans(colour, 1 .. n).
void NormFactorsRGB(const VBArray<float>& RoiMeans, VBArray<float>& Factors);

}  // namespace MultiProc
