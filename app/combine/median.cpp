/*
 * Combines image frames pixel by pixel into a median or a sigma-clipped mean, in three ways: files
 * chosen in a dialog, open documents, and master calibration frames for the setup window. File and
 * master runs load each frame into the shared staging record KOR::CCDImage, pass its plane to a
 * FrameFiles writer, call Finish, and then call Combine with a plain rule plus a sorted and a
 * sixteen-lane rule. Open-image runs read pixels straight from the documents in bands of rows,
 * spread over the cores. The sigma clip has a scalar version and a vector version; the vector
 * width is chosen once at start-up from what the processor supports.
 */
#include "combine/median.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "binder/binder.h"
#include "fileio/masterstore.h"
#include "fileio/dslr.h"
#include "combine/framefiles.h"
#include "combine/lanesort.h"
#include "combine/frmenterk.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "base/procerror.h"
#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/openimages.h"
#include "base/mdistat.h"
#include "base/overcores.h"
#include "base/runlock.h"
#include "ui/ui.h"

namespace KOR {
// The file and open-image sigma commands copy this value into their rules when a run starts, so a
// change during a run has no effect on it.
float SigmaK = 3.0f;
bool SigmaDialogOK = false;
}  // namespace KOR

namespace Median {
namespace {

// Resolved by name from the shared library; the median builders use only the mean it returns and
// discard the other moments.
const binder::Export<int32_t(SAFEARRAY**, float, float*, float*, float*, float*, float*)> fpStats_Moments{
    "libkor32fp.so", "fpStats_Moments"};
// Used only with weights 1 and -1 and a third argument of 0, writing into its first plane, to take
// the flat-dark off each flat.
const binder::Export<int32_t(float, SAFEARRAY**, float, SAFEARRAY**, float, SAFEARRAY**)> fpMerge{"libkor32fp.so",
                                                                                                  "fpMerge"};

const QString kWindowsTitle = QStringLiteral("KOR for Windows");
const QString kMedianOperation = QStringLiteral("Median Image");
const QString kSigmaOperation = QStringLiteral("Sigma-Clip Image");
const QString kSigmaTooFew = QStringLiteral("Need at least 5 images to create a Sigma-Clip Average image.");

// Pairs of description and pattern, each separated by '|', in the order the dialog lists them.
const QString kFrameFilter = QStringLiteral(
    "ZT900 252x242 Files (*.pa)|*.pa|ZT900 378x242 Files (*.p1)|*.p1|Any ZT900 File (*.pa;*.p1)|*.pa;*.p1|"
    "ZT700 Files (*.pix)|*.pix|FITS Files (*.fit;*.fts)|*.fit;*.fts|"
    "SBIG Files (*.st*;*.237;*.sbi;*.sbig;*.255)|*.st*;*.237;*.sbi;*.sbig;*.255|"
    "12-Bit Formats (*.lnx;*.ccd)|*.lnx;*.ccd|Starlight Express MX5 (*.mx5)|*.mx5|"
    "All Formats(*.p1;*.pa;*.pix;*.fit;*.fts;*.st*;*.sbi;*.sbig;*.237;*.255;*.08b;*.lnx;*.ccd;*.mx5)|"
    "*.p1;*.pa;*.pix;*.fit;*.fts;*.st*;*.sbi;*.sbig;*.237;*.255;*.08b;*.lnx;*.ccd;*.mx5|All Files (*.*)|*.*");

// An OK-only message box, titled with the application title unless another title is given.
void say(const QString& text, const QString& title = kWindowsTitle) { Ui::get().msgBox(text, Ui::OKOnly, title); }
void sizeMismatch() { say(QStringLiteral("Files not of the same size!")); }

// Half-way positions go to the even one.
int middlePosition(int first, int last) {
    // When first + last is even, the middle is exact.
    const int s = first + last;
    if (s % 2 == 0) return s / 2;
    // Odd sums fall halfway, so the even neighbour is taken: 0..3 gives 2, 1..4 gives 2, 0..5
    // gives 2.
    const int lower = (s - 1) / 2;
    return lower % 2 == 0 ? lower : lower + 1;
}

using Status = std::optional<KOR::StatusSession>;

// The file dialog of the file commands; false on Cancel.
bool chooseFrameFiles(const QString& title, QStringList& paths) {
    QStringList Files;
    int Count = 0;
    // The chosen names and their count are turned into full paths by ChosenPaths.
    if (!FileIO::SelectImageFiles(title, Files, Count, kFrameFilter, 9)) return false;
    paths = ChosenPaths(Files, Count);
    return true;
}

// Runs the image-file command's result window.
void showFileResult(const VBArray<float>& plane, const FirstFrame& first, const QString& caption,
                    const QString& history) {
    mdiDoc& d = NewCombinedDocument(plane, first, true, caption);
    // History, comments and other cards are cleared, so the result holds only this combine's
    // history line.
    d.ClearHistory();
    d.ClearComments();
    d.ClearOther();
    d.AddFITSHistory(history);
    ShowCombinedDocument(d);
}

// Both open-images commands after the picker: a band of rows at a time,
// each pixel's values read from the documents, the rule applied alone to each.
bool combineOpenImages(const std::vector<DocHandle>& docs, const QString& status, const PixelRule& rule,
                       const QString& caption, const QString& history) {
    // The first document sets the result's size and the attributes copied into the new document.
    const mdiDoc& firstDoc = docs.front().require();
    const FirstFrame first = FirstFrame::ofDocument(firstDoc);
    const int16_t W = firstDoc.ImageWidth, H = firstDoc.ImageHeight;
    const int n = int(docs.size());
    VBArray<float> result(0, W - 1, 0, H - 1);
    {
        KOR::RunLock lock;
        // Progress runs from 0 to the first document's Ymax and is updated once per band.
        KOR::StatusSession progress(status, float(firstDoc.Ymax), KOR::StatusSession::Button::Hidden);
        // Documents may have been closed since they were picked; in that case nothing is made and
        // the result is false.
        if (!StillOpen(docs)) return false;
        std::vector<const mdiDoc*> source;
        // Pointers are taken only after the open check, while the run lock is held.
        for (const DocHandle& h : docs) source.push_back(&h.require());
        constexpr int kBand = 16;
        for (int y0 = 0; y0 < H; y0 += kBand) {
            progress.setProgress(float(y0));
            const int rows = std::min(kBand, H - y0);
            // The band's pixels are numbered 0 .. rows * W - 1 and split into ranges across the
            // cores.
            Parallel::OverCores(
                size_t(rows) * size_t(W),
                [&](size_t b, size_t e) {
                    // Each range gets its own buffer, because the rule may reorder it;
                    // SigmaClipMeanOf sorts it in place.
                    std::vector<float> v(static_cast<size_t>(n));
                    for (size_t i = b; i < e; ++i) {
                        // Index to pixel: x = i mod W and y = y0 + i / W. With W = 100 and i =
                        // 250, x is 50 and y is y0 + 2.
                        const auto x = int16_t(i % size_t(W));
                        const auto y = int16_t(y0 + int(i / size_t(W)));
                        for (int j = 0; j < n; ++j) v[size_t(j)] = source[size_t(j)]->GetPixelValue(x, y);
                        // Each pixel is written by exactly one index, so the ranges never write
                        // the same element.
                        result(x, y) = rule(v.data(), n);
                    }
                },
                4096);
        }
    }
    mdiDoc& d = NewCombinedDocument(result, first, false, caption);
    // The local plane is released once the document has been made from it.
    result.erase();
    d.AddFITSHistory(history);
    ShowCombinedDocument(d);
    return true;
}

// The file commands after the dialog: the count and kind checks, K for the
// sigma clip, then the core and the result window.
bool combineFileCommand(const QStringList& paths, FileCombine how) {
    const bool sigma = how == FileCombine::SigmaClip;
    // The count check comes before any file is read or K is asked.
    if (sigma && paths.size() < 5) {
        say(kSigmaTooFew);
        return false;
    }
    if (CommonFileKind(paths, true) == itNone) return false;
    // K is asked before the run, so CombineFrameFiles reads the K just entered in KOR::SigmaK.
    if (sigma && !frmEnterK::Ask()) return false;
    VBArray<float> result;
    FirstFrame first;
    if (!CombineFrameFiles(paths, how, result, first)) return false;
    const int n = int(paths.size());
    if (sigma)
        showFileResult(result, first, kSigmaOperation, QStringLiteral("Sigma-Clip Image from %1 images").arg(n));
    else
        showFileResult(result, first, kMedianOperation, QStringLiteral("Median of %1 images").arg(n));
    return true;
}

// Dark, flat, bias and flat-dark are the only frame types a median master accepts.
bool isMaster(int32_t t) { return t == itDarkFrame || t == itFlatFrame || t == itBiasFrame || t == itFlatDarkFrame; }

// Adds each loaded frame to the setup window's list for its type; flat-darks are not listed.
void listFrame(int32_t frameType, const QString& path) {
    switch (frameType) {
    case itDarkFrame: Calibration::AddDarkArrayItem(path); break;
    case itFlatFrame: Calibration::AddFlatArrayItem(path); break;
    case itBiasFrame: Calibration::AddBiasArrayItem(path); break;
    default: break;
    }
}

// Dark, flat and bias results go to the calibration store; a flat-dark is left as the staging
// record's plane, together with its size.
void storeMaster(VBArray<float>& result, int32_t frameType, int16_t W, int16_t H, int16_t count,
                 const QString& firstFile) {
    CCDImageRecord& r = KOR::CCDImage;
    if (frameType == itDarkFrame || frameType == itFlatFrame || frameType == itBiasFrame) {
        Calibration::StoreBuiltMaster(frameType, std::move(result), count, firstFile);
        // The setup window takes the dark's type from here, as after an
        // average: a grey master dark gets its hot-pixel table.
        if (frameType == itDarkFrame) r.ImageType = itImageFrame;
        return;
    }
    // The result's plane is moved into the record, and the width and height are set to match it.
    r.FPDImage = std::move(result);
    r.ImageWidth = W;
    r.ImageHeight = H;
}

// Frees the record's three colour planes and the raw camera image, which a Bayer load leaves
// filled.
void releaseRaw() {
    CCDImageRecord& r = KOR::CCDImage;
    r.RedImage.erase();
    r.GrnImage.erase();
    r.BluImage.erase();
    KOR::DSLRData.RawImage.erase();
}

// The two median master builders; FlatDark given for the flat one.
bool medianMaster(QStringList& FileNames, int Count, int32_t FrameType, const VBArray<float>* FlatDark,
                  bool Normalize, QWidget* LockedWindow) {
    // The guard's destructor empties FileNames on every exit, including returns from inside the
    // try block and exceptions.
    struct EmptyNames {
        QStringList& names;
        ~EmptyNames() { names.clear(); }
    } emptyNames{FileNames};
    try {
        // Element 0 is unused, so Count can be at most size - 1. A list of 6 names allows Count
        // from 1 to 5.
        if (Count < 1 || Count > FileNames.size() - 1 || !isMaster(FrameType)) return false;
        // The previous master dark or flat is cleared before anything is loaded, so a failure
        // below leaves none in place.
        if (FrameType == itDarkFrame) Calibration::ClearMasterDark();
        if (FrameType == itFlatFrame) Calibration::NewFlat();
        const QStringList paths = FileNames.mid(1, Count);
        const int32_t kind = CommonFileKind(paths, false);
        if (kind == itNone) return false;
        if (IsColorKind(kind)) {
            say(QStringLiteral("This tool does not support color image files"), QStringLiteral("Korvane"));
            return false;
        }
        // The border width ignored by the moments, taken from the display panel.
        const float border = DisplayPanel::get().GetIgnore();
        KOR::RunLock lock({LockedWindow});
        Status status;
        // A status bar is shown only when there is more than one frame.
        if (Count > 1)
            status.emplace(FlatDark ? QStringLiteral("Median: Loading files & subtracting darkframe")
                                    : QStringLiteral("Median: Loading files"),
                           float(Count), KOR::StatusSession::Button::Hidden, 1.0f);
        FrameFiles frames(kMedianOperation);
        // One level per frame. It stays 0 without Normalize, and is then never read.
        std::vector<float> level(size_t(Count), 0.0f);
        int16_t W = 0, H = 0;
        CCDImageRecord& r = KOR::CCDImage;
        for (int i = 1; i <= Count; ++i) {
            if (status) status->setProgress(float(i));
            KOR::SelectedFileName = paths[i - 1];
            if (!LoadFrame(KOR::SelectedFileName, kind)) return false;
            // With a flat-dark, the raw planes of a Bayer frame are freed after each load instead
            // of once at the end.
            if (FlatDark && kind == itBayer) releaseRaw();
            if (Normalize || FlatDark) {
                float mean = 0, avgDev = 0, variance = 0, sd = 0, skew = 0;
                fpStats_Moments(r.FPDImage.ppsa(), border, &mean, &avgDev, &variance, &sd, &skew);
                // The level is the frame's mean before the flat-dark is taken off.
                if (Normalize) level[size_t(i - 1)] = mean;
            }
            listFrame(FrameType, paths[i - 1]);
            // The first frame sets the size that every later frame must match.
            if (i == 1) {
                W = r.ImageWidth;
                H = r.ImageHeight;
            } else if (r.ImageHeight != H || r.ImageWidth != W) {
                sizeMismatch();
                return false;
            }
            // A loader that kept no plane of the frame's size gives nothing to combine.
            if (r.FPDImage.dims() != 2 || r.FPDImage.count(1) != uint32_t(W) || r.FPDImage.count(2) != uint32_t(H)) {
                sizeMismatch();
                return false;
            }
            if (FlatDark) {
                if (FlatDark->dims() != 2 || FlatDark->count(1) != uint32_t(W) || FlatDark->count(2) != uint32_t(H)) {
                    say(QStringLiteral("Flats and Flat-Darks are of different sizes!"));
                    return false;
                }
                // In the staging plane itself: the flat build empties the
                // record afterwards, and no third plane is held.
                VBArray<float> dark = *FlatDark;
                // Staging plane = staging plane - copy of the flat-dark. The copy exists only to
                // get a writable array from the const input.
                fpMerge(1.0f, r.FPDImage.ppsa(), -1.0f, dark.ppsa(), 0.0f, r.FPDImage.ppsa());
            }
            // The staging plane goes to the write; the next load refills the
            // block of the write before it.
            if (!frames.Add(r.FPDImage)) return false;
        }
        // After Finish, the staging record again holds the last frame's plane.
        if (!frames.Finish(r.FPDImage)) return false;
        VBArray<float> result;
        if (Count < 2) {
            // A single frame is its own median and is copied without combining.
            result = r.FPDImage;
        } else {
            std::vector<float> factor;
            if (Normalize) {
                float sum = 0;
                for (float m : level) sum += m;
                // Each frame's factor scales its level to the average level. Levels 100 and 300
                // give a = 200 and factors 2 and 0.667.
                const float a = sum / float(Count);
                for (float m : level) {
                    // A zero level would divide by zero; the error thrown here is shown by the
                    // catch below.
                    if (m == 0) throw KorError::standard(11);
                    factor.push_back(a / m);
                }
            }
            // The loading bar is closed before the combining bar opens.
            status.reset();
            KOR::StatusSession pass(FlatDark && Normalize ? QStringLiteral("Median: Calculating normalized median")
                                                          : QStringLiteral("Median: Calculating median"),
                                    float(H - 1), KOR::StatusSession::Button::Hidden);
            // The scalar and sixteen-lane lower medians over values that are already sorted.
            const SortedRule onSorted{LowerMedianOfSorted, LowerMedianLanes};
            // An empty factor list means the frames are not scaled.
            if (!frames.Combine(W, H, factor, LowerMedian, result, &pass, &onSorted)) return false;
        }
        frames.Clear();
        // Without a flat-dark, a Bayer run's raw planes are freed here, once.
        if (!FlatDark && kind == itBayer) releaseRaw();
        // Count is narrowed to int16_t for the store.
        storeMaster(result, FrameType, W, H, int16_t(Count), paths.front());
        return true;
    } catch (...) {
        // Any exception ends here with the error shown under the median title; the guard still
        // empties FileNames.
        KOR::ShowErrorUnderTitle(QStringLiteral("KOR for Windows: ") + kMedianOperation);
        return false;
    }
}

}  // namespace

float SigmaClipMeanOf(float* V, int Lo, int Hi, float K) {
    // Only the Hi - Lo + 1 values from V are sorted, with NaN placed after every number.
    std::sort(V, V + (Hi - Lo + 1), NumbersFirstOrder{});
    return SigmaClipMeanOfSorted(V, Lo, Hi, K);
}

float SigmaClipMeanOfSorted(const float* V, int Lo, int Hi, float K) {
    const int n = Hi - Lo + 1;
    if (n < 2) return V[0];
    // Maps a position Lo .. Hi to its index in V.
    auto at = [&](int i) { return V[i - Lo]; };
    // One acceptance flag per position: on the stack for as many frames as
    // the lanes take, else reused by the calls of one thread.
    char local[LaneSorter::kMaxFrames];
    // Used only when there are more positions than the stack buffer holds; it is refilled with
    // zeros on each call.
    thread_local std::vector<char> spare;
    char* flags = local;
    if (n > int(sizeof local)) {
        spare.assign(size_t(n), 0);
        flags = spare.data();
    } else {
        std::fill_n(local, n, char(0));
    }
    auto ok = [flags, Lo](int i) -> char& { return flags[i - Lo]; };
    int first = Lo, last = Hi;
    int m = middlePosition(Lo, Hi);
    // The starting centre is the middle value, and the starting spread is the second largest less
    // the second smallest; for 0..4 that is V[3] - V[1].
    float c = at(m);
    float s = at(Hi - 1) - at(Lo + 1);
    // At most 11 passes; each one rejects values, measures the spread again and moves the centre.
    for (int iteration = 1; iteration <= 11; ++iteration) {
        const float t = K * s;
        int k = 0;
        float sum = 0;
        // Without branches: a rejected value adds +0, which leaves the sum
        // as it is (it starts at +0 and only grows), so the sum is the one
        // of the accepted values in their order.
        for (int i = first; i <= last; ++i) {
            const float d = std::fabs(at(i) - c);
            // A NaN value gives a NaN distance, fails the test and is always rejected.
            const bool accept = d <= t;
            ok(i) = accept;
            k += accept;
            sum += accept ? d * d : 0.0f;
        }
        // Each break keeps the centre from the pass before; the first pass can stop at the middle
        // value.
        if (k < 4) break;
        // The spread is the RMS distance of the accepted values from the current centre.
        const float spread = std::sqrt(sum / float(k));
        if (spread == 0) break;
        // Stops once the spread changes by less than 0.2% of its new value.
        if (std::fabs(spread - s) / spread < 0.002f) break;
        int newFirst = first;
        // Sorted values within t of c form one run of positions. This finds the run's first
        // position at or below m; if there is none, first is kept.
        for (int j = first; j <= m; ++j)
            if (ok(j)) {
                newFirst = j;
                break;
            }
        int newLast = last;
        // The run's end is the first accepted position from m on whose next position is rejected;
        // if it runs to last, last is kept.
        for (int j = m; j <= last - 1; ++j)
            if (ok(j) && !ok(j + 1)) {
                newLast = j;
                break;
            }
        first = newFirst;
        last = newLast;
        m = middlePosition(first, last);
        s = spread;
        // The new centre is the mean of the accepted values in the narrowed window; an empty
        // window leaves c as it is.
        float total = 0;
        int count = 0;
        for (int i = first; i <= last; ++i)
            if (ok(i)) {
                total += at(i);
                ++count;
            }
        if (count > 0) c = total / float(count);
    }
    return c;
}

namespace {

// SigmaClipMeanOfSorted for W pixels side by side (lanes p0 .. p0 + W - 1
// of the sixteen), each lane doing a pixel's steps with the same
// single-precision operations in the same order: a position outside a
// lane's range, or rejected, adds +0 to its sums, which leaves them as they
// are (a sum of squares only grows from +0, and the sorted values hold no
// -0). No product meets a sum unmasked, so none can be fused into one
// rounding. W is the width of the processor's vectors: wider ones are left
// to single values by the compiler. The lanes share nothing but the end of
// the loop, and a lane that is done keeps its values, so any split of the
// sixteen gives each lane the same result.
template <int W>
struct LaneTypes;
// 16, 32 and 64 bytes hold 4, 8 and 16 floats; each has an Ints twin of the same width for masks.
template <>
struct LaneTypes<4> {
    typedef float Lanes __attribute__((vector_size(16)));
    typedef int32_t Ints __attribute__((vector_size(16)));
};
template <>
struct LaneTypes<8> {
    typedef float Lanes __attribute__((vector_size(32)));
    typedef int32_t Ints __attribute__((vector_size(32)));
};
template <>
struct LaneTypes<16> {
    typedef float Lanes __attribute__((vector_size(64)));
    typedef int32_t Ints __attribute__((vector_size(64)));
};

template <int W>
__attribute__((always_inline)) inline void sigmaClipLanes(const float* Sorted, int N, float K, size_t p0,
                                                          float* Out) {
    using Lanes = typename LaneTypes<W>::Lanes;
    using Ints = typename LaneTypes<W>::Ints;
    constexpr size_t L = LaneSorter::kLanes;
    // Masks (all ones or zero) from the sign of a difference: the positions
    // are small, so nothing overflows; arithmetic rather than comparisons
    // keeps them in vectors.
#define AT_LEAST(a, b) (~(((a) - (b)) >> 31))
#define AT_MOST(a, b) AT_LEAST(b, a)
    // middlePosition, lane by lane.
#define MIDDLE_OF(f, l)                                                        \
    ({                                                                         \
        const Ints s_ = (f) + (l), lower_ = (s_ - 1) >> 1, odd_ = -(s_ & 1); \
        (odd_ & (lower_ + (lower_ & 1))) | (~odd_ & (s_ >> 1));               \
    })
    // With fewer than two frames, each lane's only value is copied out.
    if (N < 2) {
        std::memcpy(Out + p0, Sorted + p0, sizeof(Lanes));
        return;
    }
    Lanes x[LaneSorter::kMaxFrames];
    // Turns pixel-major data into vectors: lane l of x[i] is Sorted[i * 16 + p0 + l].
    for (int i = 0; i < N; ++i) std::memcpy(&x[i], Sorted + size_t(i) * L + p0, sizeof(Lanes));
    Ints first = Ints{} + 0, last = Ints{} + (N - 1);
    Ints m = MIDDLE_OF(first, last);
    Lanes c, s = x[N - 2] - x[1];
    // Every lane starts with the same m, but the gather is done lane by lane.
    for (int l = 0; l < W; ++l) c[l] = x[m[l]][l];
    Ints ok[LaneSorter::kMaxFrames];
    Ints done = {};
    // Clearing the sign bit gives the absolute value.
    const Ints magnitude = Ints{} + 0x7fffffff;
    for (int iteration = 1; iteration <= 11; ++iteration) {
        const Lanes t = K * s;
        Ints k = {};
        Lanes sum = {};
        for (int i = 0; i < N; ++i) {
            const Ints at = Ints{} + i;
            const Lanes d = (Lanes)((Ints)(x[i] - c) & magnitude);
            // The window test does what the scalar loop bounds do; a comparison of vectors yields
            // -1 for true.
            const Ints accept = AT_LEAST(at, first) & AT_MOST(at, last) & (Ints)(d <= t);
            ok[i] = accept;
            // accept is -1 for each accepted position, so subtracting it counts up.
            k -= accept;
            sum += (Lanes)((Ints)(d * d) & accept);
        }
        Lanes spread;
        const Lanes kf = __builtin_convertvector(k, Lanes);
        // A lane with k = 0 divides by zero here, but its stop flag is set because k < 4, so the
        // result is never used.
        const Lanes mean = sum / kf;
        for (int l = 0; l < W; ++l) spread[l] = std::sqrt(mean[l]);
        const Lanes change = (Lanes)((Ints)(spread - s) & magnitude) / spread;
        // The same three stop tests as the scalar loop: k < 4, zero spread, and a change below
        // 0.002.
        const Ints stop = ((k - 4) >> 31) | (Ints)(spread == 0) | (Ints)(change < 0.002f);
        // Done is sticky. Once a lane stops, go masks off every later update, just as the scalar
        // loop breaks.
        done |= stop;
        const Ints go = ~done;
        Ints newFirst = first, newLast = last, found = {};
        for (int j = 0; j < N; ++j) {
            const Ints at = Ints{} + j;
            const Ints hit = AT_LEAST(at, first) & AT_MOST(at, m) & ok[j] & ~found;
            // The first hit is kept, because found blocks any later hit.
            newFirst = (hit & at) | (~hit & newFirst);
            found |= hit;
        }
        found = Ints{};
        for (int j = 0; j + 1 < N; ++j) {
            const Ints at = Ints{} + j;
            const Ints hit = AT_LEAST(at, m) & AT_MOST(at, last - 1) & ok[j] & ~ok[j + 1] & ~found;
            newLast = (hit & at) | (~hit & newLast);
            found |= hit;
        }
        first = (go & newFirst) | (~go & first);
        last = (go & newLast) | (~go & last);
        m = (go & MIDDLE_OF(first, last)) | (~go & m);
        // The float bits are selected through the integer masks, so s and spread are kept exactly.
        s = (Lanes)((go & (Ints)spread) | (~go & (Ints)s));
        Lanes total = {};
        Ints count = {};
        for (int i = 0; i < N; ++i) {
            const Ints at = Ints{} + i;
            const Ints take = AT_LEAST(at, first) & AT_MOST(at, last) & ok[i];
            total += (Lanes)((Ints)x[i] & take);
            count -= take;
        }
        // (0 - count) >> 31 is -1 only when count > 0, which matches the scalar test count > 0.
        const Ints update = go & ((0 - count) >> 31);
        // Lanes with count 0 divide by zero here, but update masks those results out.
        const Lanes mean2 = total / __builtin_convertvector(count, Lanes);
        c = (Lanes)((update & (Ints)mean2) | (~update & (Ints)c));
        int all = -1;
        // The loop ends only when every lane is done; done lanes keep their values.
        for (int l = 0; l < W; ++l) all &= done[l];
        if (all) break;
    }
    std::memcpy(Out + p0, &c, sizeof(Lanes));
#undef AT_LEAST
#undef AT_MOST
#undef MIDDLE_OF
}

// The sixteen lanes W at a time.
template <int W>
__attribute__((always_inline)) inline void sigmaClipAllLanes(const float* Sorted, int N, float K, float* Out) {
    // Covers lanes 0..15: four calls at width 4, two at width 8, one at width 16.
    for (size_t p0 = 0; p0 < LaneSorter::kLanes; p0 += W) sigmaClipLanes<W>(Sorted, N, K, p0, Out);
}

using SigmaClipper = void (*)(const float*, int, float, float*);

// Only this function is compiled for AVX-512, so it must run only where that is supported.
__attribute__((target("avx512f"))) void sigmaClip16(const float* Sorted, int N, float K, float* Out) {
    sigmaClipAllLanes<16>(Sorted, N, K, Out);
}
__attribute__((target("avx2"))) void sigmaClip8(const float* Sorted, int N, float K, float* Out) {
    sigmaClipAllLanes<8>(Sorted, N, K, Out);
}
void sigmaClip4(const float* Sorted, int N, float K, float* Out) { sigmaClipAllLanes<4>(Sorted, N, K, Out); }

// The widest of the three that the processor runs.
const SigmaClipper sigmaClipWidest = [] {
    // Runs once during static initialisation, before the first call.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return &sigmaClip16;
    if (__builtin_cpu_supports("avx2")) return &sigmaClip8;
    return &sigmaClip4;
}();

}  // namespace

void SigmaClipMeanLanes(const float* Sorted, int N, float K, float* Out) {
    // The lanes are held in arrays of kMaxFrames.
    if (N > LaneSorter::kMaxFrames) throw KorError::standard(5);
    // Goes through the function chosen at start-up.
    sigmaClipWidest(Sorted, N, K, Out);
}

float SigmaClipMean(VBArray<float>& Values, float K) {
    // The lower bound is passed as Lo, so positions and the middle rounding count from it.
    return SigmaClipMeanOf(Values.data(), Values.lbound(1), Values.ubound(1), K);
}

bool CombineFrameFiles(const QStringList& Paths, FileCombine How, VBArray<float>& Result, FirstFrame& First) {
    const bool sigma = How == FileCombine::SigmaClip;
    const QString operation = sigma ? kSigmaOperation : kMedianOperation;
    try {
        // The run lock is held through loading and combining.
        KOR::RunLock lock;
        const int n = int(Paths.size());
        Status status;
        if (n > 1)
            status.emplace(sigma ? QStringLiteral("Sigma-Clip Average Combine: Loading files")
                                 : QStringLiteral("Median: Loading files"),
                           float(n), KOR::StatusSession::Button::Hidden, 1.0f);
        FrameFiles frames(operation);
        int16_t W = 0, H = 0;
        const CCDImageRecord& r = KOR::CCDImage;
        for (int i = 1; i <= n; ++i) {
            if (status) status->setProgress(float(i));
            KOR::SelectedFileName = Paths[i - 1];
            if (!FileIO::LoadImage(KOR::SelectedFileName)) return false;
            // Each path is added to the recent files as soon as it loads.
            DocManagement::AddRecentFile(Paths[i - 1]);
            if (i == 1) {
                W = r.ImageWidth;
                H = r.ImageHeight;
                // The first frame's attributes are taken from the record right after the first
                // load.
                First = FirstFrame::ofStaging();
            }
            // Checked against the first frame both through the record's size and through the
            // plane's own counts.
            if (r.ImageHeight != H || r.ImageWidth != W || r.FPDImage.count(1) != uint32_t(W) ||
                r.FPDImage.count(2) != uint32_t(H)) {
                sizeMismatch();
                return false;
            }
            // A single file is returned as it is, without staging.
            if (n == 1) {
                Result = r.FPDImage;
                return true;
            }
            // The staging plane goes to the write; the next load refills the
            // block of the write before it.
            if (!frames.Add(KOR::CCDImage.FPDImage)) return false;
        }
        // The staging record ends holding the last frame, as a load leaves it.
        if (!frames.Finish(KOR::CCDImage.FPDImage)) return false;
        status.reset();
        // K is read once, so every pixel of the run uses the same value.
        const float k = KOR::SigmaK;
        // Combine receives a rule for unsorted values as well as the sorted and lane rules in
        // onSorted.
        const PixelRule rule = sigma ? PixelRule([k](float* v, int count) { return SigmaClipMeanOf(v, 0, count - 1, k); })
                                     : PixelRule(LowerMedian);
        const SortedRule onSorted =
            sigma ? SortedRule{[k](float* v, int count) { return SigmaClipMeanOfSorted(v, 0, count - 1, k); },
                               [k](const float* sorted, int count, float* out) {
                                   SigmaClipMeanLanes(sorted, count, k, out);
                               }}
                  : SortedRule{LowerMedianOfSorted, LowerMedianLanes};
        KOR::StatusSession pass(sigma ? QStringLiteral("Creating Sigma-Clip Average of %1 images").arg(n)
                                      : QStringLiteral("Median: Calculating median"),
                                float(H - 1), KOR::StatusSession::Button::Hidden);
        return frames.Combine(W, H, {}, rule, Result, &pass, &onSorted);
    } catch (...) {
        // A partial result is erased before the error is shown.
        Result.erase();
        KOR::ShowErrorUnderTitle(QStringLiteral("KOR for Windows: ") + operation);
        return false;
    }
}

bool MedianCombineFiles() {
    QStringList paths;
    // Cancel in the dialog returns false without combining.
    if (!chooseFrameFiles(QStringLiteral("Select Images for Median Combine"), paths)) return false;
    return combineFileCommand(paths, FileCombine::Median);
}

bool SigmaClipCombineFiles() {
    QStringList paths;
    if (!chooseFrameFiles(QStringLiteral("Select Images for Sigma-Clip Average Combine"), paths)) return false;
    return combineFileCommand(paths, FileCombine::SigmaClip);
}

bool MedianCombineImages() {
    const std::vector<DocHandle> docs = PickOpenImages(QStringLiteral("Select Images for Median-Combine"), 3,
                                                       QStringLiteral("Need at least 3 images to create a median."));
    // The picker returns no documents on cancel or when fewer than 3 are chosen.
    if (docs.empty()) return false;
    const int n = int(docs.size());
    const QString what = QStringLiteral("Median of %1 images").arg(n);
    return combineOpenImages(
        docs, QStringLiteral("Creating median image"), [](float* v, int count) { return SelectElement(v, count, count / 2); },
        what, what);
}

bool SigmaClipCombineImages() {
    const std::vector<DocHandle> docs =
        PickOpenImages(QStringLiteral("Select Images for Sigma-Clip Average"), 5, kSigmaTooFew);
    if (docs.empty()) return false;
    if (!frmEnterK::Ask()) return false;
    // Read after the dialog, so the K just entered is used.
    const float k = KOR::SigmaK;
    const QString what = QStringLiteral("Sigma-Clip image from %1 images").arg(docs.size());
    return combineOpenImages(
        docs, QStringLiteral("Creating Sigma-Clip Average Image"),
        [k](float* v, int count) { return SigmaClipMeanOf(v, 0, count - 1, k); }, what, what);
}

bool MedianCombineMaster(QStringList& FileNames, int Count, int32_t FrameType, bool Normalize, QWidget* LockedWindow) {
    return medianMaster(FileNames, Count, FrameType, nullptr, Normalize, LockedWindow);
}

bool MedianCombineMasterFlat(QStringList& FileNames, int Count, int32_t FrameType, const VBArray<float>& FlatDark,
                             bool Normalize, QWidget* LockedWindow) {
    // A flat-dark cannot be built against a flat-dark; FileNames is still emptied, as on every
    // other path.
    if (FrameType == itFlatDarkFrame) {
        FileNames.clear();
        return false;
    }
    return medianMaster(FileNames, Count, FrameType, &FlatDark, Normalize, LockedWindow);
}

}  // namespace Median
