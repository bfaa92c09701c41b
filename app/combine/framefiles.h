// The frames of a file median or sigma clip, staged on disk: each prepared
// frame goes whole into its own temporary raw float file ("kor…" in the
// system's temporary folder) and the combination is built a piece of pixels
// at a time on each core from those files, so memory holds a piece of every
// frame per core and the result, never a third frame. The files go when the
// owner does.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <vector>

#include "safearray/vbarray.h"
#include "tempfile/tempfile.h"

namespace KOR {
class StatusSession;
}

namespace Median {

// The ascending order of the per-pixel selections: every number before NaN,
// NaNs equal among themselves, so every sort ends within its values.
inline bool NumbersFirst(float a, float b) { return a < b || (a == a && b != b); }
// The same order as a type of its own, so that the selections inline it.
struct NumbersFirstOrder {
    bool operator()(float a, float b) const { return NumbersFirst(a, b); }
};

// Element M of the N values in ascending order (the values are reordered).
float SelectElement(float* Values, int N, int M);
// The median of files and runs: element (N - 1) \ 2, the lower of the two
// middle values for even N.
inline float LowerMedian(float* Values, int N) { return SelectElement(Values, N, (N - 1) / 2); }

// The rule that turns one pixel's N values (contiguous, free to reorder)
// into the result.
using PixelRule = std::function<float(float* Values, int N)>;

// LowerMedian over values already in ascending order.
inline float LowerMedianOfSorted(float* Values, int N) { return Values[(N - 1) / 2]; }

// A rule over sixteen pixels' values, each pixel's already in ascending
// order: Sorted[k * 16 + p] is pixel p's k-th smallest of N, its result
// goes to Out[p].
using LaneRule = std::function<void(const float* Sorted, int N, float* Out)>;
// LowerMedianOfSorted of the sixteen pixels.
void LowerMedianLanes(const float* Sorted, int N, float* Out);

// Rule over the pixel's numbers alone: a NaN marks a sample that lies
// outside its frame after alignment and takes no part. A pixel without a
// number is 0.
float RuleOverNumbers(const PixelRule& Rule, float* Values, int N);

// Where the combining core finds the staged frames: Rows gives Count values
// of frame K (0-based) from element First on, either where they already lie
// or read into Scratch (dimensioned here); nullptr when they cannot be read.
// Called from several threads at once, each with its own Scratch: for one
// frame too, unless OneReaderAtATime(K) says that frame cannot be read so.
class FrameRows {
public:
    virtual ~FrameRows() = default;
    virtual int Frames() const = 0;
    virtual const float* Rows(int K, size_t First, size_t Count, VBArray<float>& Scratch) const = 0;
    virtual bool OneReaderAtATime(int) const { return true; }
};

// Count floats of the raw float file at Path from element First on, read
// into Scratch (dimensioned here); nullptr when they cannot be read.
const float* ReadRawRows(const QByteArray& Path, size_t First, size_t Count, VBArray<float>& Scratch);

// Frames staged in temporary raw float files, one frame a file.
class FileRows : public FrameRows {
public:
    explicit FileRows(const std::vector<TempFile>& Files);
    int Frames() const override { return int(paths_.size()); }
    const float* Rows(int K, size_t First, size_t Count, VBArray<float>& Scratch) const override;

private:
    std::vector<QByteArray> paths_;
};

// The combining core: Result (W x H, dimensioned here) = Rule over every
// pixel's values in frame order, frame k's multiplied by Factors[k] first
// when Factors is not empty. Bands of rows are combined on the cores, each
// pixel alone, so the result is the serial one. Status, when given, shows
// ProgressBase plus the row. Each value is read once, each core reading the
// pixels it combines. On a failed read it tells nobody: Result is erased
// and FailedFile, when given, names the frame's index (the first failing
// frame of the first failing band); false. With SkipNaN a core's
// share of pixels that holds a NaN is combined by RuleOverNumbers; any other
// share, and everything without SkipNaN, by Rule itself.
//
// A rule that starts by sorting the values in NumbersFirst order (a median,
// the sigma-clipped mean) may come with OnSorted, the same rule over values
// already sorted, or over sixteen pixels' sorted values at once: pixels
// whose values hold no NaN and no -0 are then sorted sixteen at a time and
// handed to it, with the same results.
struct SortedRule {
    PixelRule Pixel;  // one pixel's sorted values
    LaneRule Lanes;   // sixteen pixels' at once, when not empty
};
bool CombineRows(const FrameRows& Frames, int16_t W, int16_t H, const std::vector<float>& Factors,
                 const PixelRule& Rule, VBArray<float>& Result, KOR::StatusSession* Status, float ProgressBase = 0,
                 int* FailedFile = nullptr, bool SkipNaN = false, const SortedRule* OnSorted = nullptr);

class FrameFiles {
public:
    // Errors are reported under "KOR for Windows: " + Operation.
    explicit FrameFiles(QString Operation) : operation_(std::move(Operation)) {}

    // Writes the plane to a new temporary file on a thread of its own while
    // the caller loads the next frame, so that a night's loading costs the
    // longer of reading and writing a frame, not their sum. The plane's block
    // goes with the write, and Plane comes back with the block of the write
    // before (empty at first), which a load of the same size refills in
    // place. False after "File Error" and the path (or the temporary folder
    // when no file could be made) of this or the write before. Finish waits
    // for the last write and hands its plane back to Plane.
    bool Add(VBArray<float>& Plane);
    bool Finish(VBArray<float>& Plane);
    int Count() const { return int(files_.size()); }

    // Result (W x H) = Rule over every pixel's values, frame k's multiplied
    // by Factors[k] first when Factors is not empty. Status, when given,
    // shows the row. False after the message of a failed read; Result is
    // then emptied. OnSorted as for CombineRows.
    bool Combine(int16_t W, int16_t H, const std::vector<float>& Factors, const PixelRule& Rule,
                 VBArray<float>& Result, KOR::StatusSession* Status, const SortedRule* OnSorted = nullptr);

    // Deletes every temporary file now.
    void Clear() { files_.clear(); }

private:
    void fileError(const QString& where) const;
    // The write under way, if any: false after its message.
    bool waitForWrite();

    QString operation_;
    std::vector<TempFile> files_;
    VBArray<float> writing_;
    // Last, so that it goes first: its end waits for the write, before the
    // plane and the file the write uses go.
    std::future<int32_t> pending_;
};

}  // namespace Median
