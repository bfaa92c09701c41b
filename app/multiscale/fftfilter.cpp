/*
 * Holds the shared steps of the one-step frequency filters. SizeFor picks the square side, and
 * InputPlane pads the source plane to that side. FilterSpectrum or RemoveVenetianBlind then works
 * in place on that plane: forward transform, centring, masking, uncentring and inverse transform.
 * MakeResultDocument crops the result back into a copy of the source. DoEvents calls between
 * stages keep the interface responding, and ToolTimerOff stops the host's tool timer around a run.
 */
#include "multiscale/fftfilter.h"

#include <QTimer>

#include <algorithm>

#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "multiscale/fft.h"
#include "base/host.h"
#include "base/statussession.h"
#include "base/doevents.h"

namespace FFTFilter {

WorkingSize SizeFor(int w, int h) {
    const int S = std::max(w, h);
    // The side starts at 32 and doubles, so it is never below 32. For 300 x 200 the side is 512
    // and padded; for 256 x 256 it is 256 and unpadded; for 16 x 16 it is 32 and padded, because N
    // differs from S.
    if (S > 4096) return {};
    int16_t N = 32;
    while (N < S) N = int16_t(N * 2);
    return {N, N != S || w != h};
}

VBArray<float> PadPlane(const VBArray<float>& Plane, int16_t N, float Median) {
    const int w = int(Plane.count(1)), h = int(Plane.count(2));
    VBArray<float> real(0, N - 1, 0, N - 1);
    // Every cell first takes the median. Each source row y then lands at offset y x N, which
    // leaves the right and lower margins at the median.
    std::fill(real.vec().begin(), real.vec().end(), Median);
    const float* src = Plane.data();
    float* dst = real.data();
    for (int y = 0; y < h; ++y) std::copy(src + size_t(y) * size_t(w), src + size_t(y + 1) * size_t(w), dst + size_t(y) * size_t(N));
    return real;
}

VBArray<float> Crop(const VBArray<float>& Plane, int w, int h) {
    const size_t N = Plane.count(1);
    VBArray<float> out(0, w - 1, 0, h - 1);
    const float* src = Plane.data();
    float* dst = out.data();
    // Copies the first w cells of each N-wide row into a w-wide row, reversing PadPlane's
    // placement.
    for (int y = 0; y < h; ++y) std::copy(src + size_t(y) * N, src + size_t(y) * N + size_t(w), dst + size_t(y) * size_t(w));
    return out;
}

namespace {

void yield() { KOR::DoEvents(); }

}  // namespace

bool FilterSpectrum(VBArray<float>& Real, const VBArray<float>& Mask, int16_t N, float Base, float Contrast) {
    VBArray<float> imaginary(0, N - 1, 0, N - 1);
    yield();
    if (FFT::Transform2D(Real, imaginary, N, 1) == -1) return false;
    // The mask is laid on the centred spectrum, and the quadrants are swapped back before the
    // inverse transform. The local imaginary plane is dropped on return.
    FFT::SwapQuadrants(Real, imaginary, N);
    yield();
    FFT::ApplyMask(Mask, Real, imaginary, N, Base, Contrast);
    yield();
    FFT::SwapQuadrants(Real, imaginary, N);
    return FFT::Transform2D(Real, imaginary, N, -1) != -1;
}

void MakeNotchMask(VBArray<float>& Mask, int16_t N, int Strength) {
    Mask.redim2(0, N - 1, 0, N - 1);
    std::fill(Mask.vec().begin(), Mask.vec().end(), 1.0f);
    // The mask is already all 1 when this test runs, so a strength outside 0..2 gives no notch at
    // all.
    if (Strength < 0 || Strength > 2) return;
    // For N = 256, c is 128 and L is 255. Strength 0 zeroes column 128 at rows 0, 1, 255, 3, 5, 7,
    // 253, 251, 249 and 247. Strength 1 widens rows 0, 1 and 255 to x 121..135. Strength 2 zeroes
    // x 117..139 on rows 0, 1, 2, 254 and 255, and runs the column out to rows 13 and 241.
    const int c = N / 2, L = N - 1;
    auto row = [&](int y, int w) {
        for (int x = c - w; x <= c + w; ++x) Mask(x, y) = 0;
    };
    // Column cells: the odd rows above row 0 up to `top`, and below it
    // (from L - 2 down) one odd step further.
    auto column = [&](int top) {
        for (int y = 3; y <= top; y += 2) Mask(c, y) = 0;
        for (int k = 2; k <= top + 1; k += 2) Mask(c, L - k) = 0;
    };
    switch (Strength) {
    case 0:
        for (int y : {0, 1, L}) Mask(c, y) = 0;
        column(7);
        break;
    case 1:
        for (int y : {0, 1, L}) row(y, 7);
        column(7);
        break;
    default:
        for (int y : {0, 1, 2, L - 1, L}) row(y, 11);
        column(13);
        break;
    }
}

bool RemoveVenetianBlind(VBArray<float>& Real, int16_t N, int Strength) {
    VBArray<float> imaginary(0, N - 1, 0, N - 1), mask;
    yield();
    if (FFT::Transform2D(Real, imaginary, N, 1) == -1) return false;
    FFT::SwapQuadrants(Real, imaginary, N);
    yield();
    MakeNotchMask(mask, N, Strength);
    {
        // The status has no cancel button, so this loop always runs to the end, with one progress
        // step per column.
        KOR::StatusSession status(QStringLiteral("Applying Filter Mask to FFT"), float(N - 1),
                                  KOR::StatusSession::Button::Hidden);
        for (int x = 0; x < N; ++x) {
            for (int y = 0; y < N; ++y) {
                // Both parts are multiplied by the mask directly rather than through ApplyMask, so
                // a 0 cell removes that frequency entirely.
                Real(x, y) *= mask(x, y);
                imaginary(x, y) *= mask(x, y);
            }
            status.setProgress(float(x));
        }
    }
    yield();
    FFT::SwapQuadrants(Real, imaginary, N);
    return FFT::Transform2D(Real, imaginary, N, -1) != -1;
}

VBArray<float> InputPlane(const DocHandle& Source, const WorkingSize& Size) {
    mdiDoc& s = Source.require();
    VBArray<float> plane;
    s.CopyFromFPDImage(plane);
    // An unpadded size returns the plane exactly as copied from the source.
    return Size.padded ? PadPlane(plane, Size.N, s.Median) : plane;
}

void MakeResultDocument(const DocHandle& Source, const VBArray<float>& Plane, const WorkingSize& Size,
                        const QString& Caption, const QString& History) {
    mdiDoc& s = Source.require();
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, s.ImageType);
    if (slot == 0) throw KorError::standard(7);
    // The copy brings the source's other data into the new slot before the main plane is replaced.
    DocManagement::CopyDocument(Source.slot(), slot);
    mdiDoc& d = DocManagement::Docs(slot);
    d.CopyToFPDImage(Size.padded ? Crop(Plane, s.ImageWidth, s.ImageHeight) : Plane);
    if (s.ImageType == itColor) {
        VBArray<float> p;
        s.CopyFromHueImage(p);
        d.CopyToHueImage(p);
        s.CopyFromSatImage(p);
        d.CopyToSatImage(p);
    }
    // The caption arguments begin with "]". For example, the auto filter's low-pass on source 3
    // gives "[7] Low-Pass Filtered [3]".
    d.SetCaption(QStringLiteral("[") + QString::number(d.Number) + Caption.arg(s.Number));
    d.AddFITSHistory(History);
    DisplayPanel::get().UpdateDocList();
    d.DisplayImage(true, false, false, 0, 0);
}

ToolTimerOff::ToolTimerOff() {
    // With no host window nothing is stopped here, and the destructor then starts nothing.
    if (KOR::Host* w = KOR::host()) w->toolTimer()->stop();
}

ToolTimerOff::~ToolTimerOff() {
    // Runs when the holder leaves scope, including when it leaves through an exception.
    if (KOR::Host* w = KOR::host()) w->toolTimer()->start();
}

}  // namespace FFTFilter
