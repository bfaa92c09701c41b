/*
 * Runs the forward and inverse Fourier commands on the current document and applies a mask to a
 * Fourier document, each time building a new document and leaving the source as it was. Forward
 * checks the size, transforms the image plane, centres the spectrum with SwapQuadrants and stores
 * the real, imaginary and log-magnitude display planes. Inverse undoes the centring before it
 * transforms back. The two menu entry points wrap their work in a busy cursor and a catch-all
 * error box, while MaskFourierDocument lets errors reach its caller. Hue and saturation travel
 * with the planes whenever the source carries colour.
 */
#include "multiscale/fftcommands.h"

#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "base/procerror.h"
#include "multiscale/fft.h"
#include "ui/ui.h"

namespace FFT {

namespace {

void advise(const char* text) { Ui::get().msgBox(QString::fromLatin1(text), Ui::OKOnly, QStringLiteral("KOR for Windows")); }

// The sides the commands take: 4 to 4096, a power of two (Xmax one less).
bool powerOfTwoMax(int Xmax) {
    // The side is one more than Xmax, and n & (n - 1) clears the lowest set bit, so the result is
    // zero only for a power of two. For Xmax 255, n is 256 and 256 & 255 is 0; for Xmax 299, 300 &
    // 299 is not 0.
    const int n = Xmax + 1;
    return n >= 4 && n <= 4096 && (n & (n - 1)) == 0;
}

// The command's own box after the transform has reported its error.
void transformFailed(const char* procedure) {
    const KorError& e = LastTransformError();
    // The number and the description are joined with no separator, and the title names the
    // procedure that failed, FFTD or FFTI.
    Ui::get().msgBox(QStringLiteral("Error number %1 occurred.").arg(e.number()) + QString::fromStdString(e.description()),
                     Ui::Exclamation, QStringLiteral("KOR for Windows: ") + QString::fromLatin1(procedure));
}

// An array with no dimensions, or one whose first upper bound is below 2, counts as having no
// colour planes.
bool carriesColour(const VBArray<float>& hue) { return hue.dims() >= 1 && hue.ubound(1) >= 2; }

void copyHueAndSaturation(const mdiDoc& from, mdiDoc& to) {
    VBArray<float> p;
    from.CopyFromHueImage(p);
    to.CopyToHueImage(p);
    from.CopyFromSatImage(p);
    to.CopyToSatImage(p);
}

// The Fourier planes of a new Fourier document.
void storeSpectrum(mdiDoc& d, const VBArray<float>& display, const VBArray<float>& real,
                   const VBArray<float>& imaginary) {
    d.CopyToFPDImage(display);
    d.CopyToReal(real);
    d.CopyToImaginary(imaginary);
}

// A new document of `type`, N x N (or w x h), made current.
mdiDoc& newDocument(int32_t type, int16_t w, int16_t h) {
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, type);
    // A zero slot means no document was made. The thrown error ends forward or inverse and is
    // shown by ForwardFFT or InverseFFT, but it reaches the caller of MaskFourierDocument.
    if (slot == 0) throw KorError::standard(7);
    DocManagement::InitNewDocument(slot, w, h, 0);
    return DocManagement::Docs(slot);
}

void caption(mdiDoc& d, const QString& rest) {
    // Gives captions of the form "[k] rest", where k is the new document's number, then refreshes
    // the document list so the new caption shows.
    d.SetCaption(QStringLiteral("[") + QString::number(d.Number) + QStringLiteral("] ") + rest);
    DisplayPanel::get().UpdateDocList();
}

void forward() {
    const DocHandle src = DocHandle::current();
    if (!src.alive()) return;
    mdiDoc& s = src.require();
    // Size is checked before shape, so an oversized image that is also not square gets the size
    // message.
    if (s.Xmax > 4095 || s.Ymax > 4095) return advise("Image is too large. Maximum size is 4096 x 4096");
    if (s.Xmax != s.Ymax) return advise("Must be square image with power-of-2 dimensions for FFT!");
    if (!powerOfTwoMax(s.Xmax)) return advise("Image dimensions not a power of 2, cannot perform FFT!");
    const int16_t N = int16_t(s.Xmax + 1);
    VBArray<float> real, imaginary(0, N - 1, 0, N - 1), display(0, N - 1, 0, N - 1);
    // The imaginary plane is sized N x N up front, while the real plane takes the image's main
    // plane.
    s.CopyFromFPDImage(real);
    if (Transform2D(real, imaginary, N, 1) == -1) return transformFailed("FFTD");
    // Centring comes after the transform and before the display plane is built, so the display
    // shows zero frequency in the middle. Inverse swaps again before its own transform.
    SwapQuadrants(real, imaginary, N);
    LogMagnitudePlane(real, imaginary, display, N);
    mdiDoc& d = newDocument(itFFT, N, N);
    storeSpectrum(d, display, real, imaginary);
    // Only a colour source passes on its hue and saturation, and inverse later decides colour from
    // those planes.
    if (s.ImageType == itColor) copyHueAndSaturation(s, d);
    d.DisplayImage(true, false, false, 0, 0);
    caption(d, QStringLiteral("FFT of: [") + QString::number(s.Number) + QStringLiteral("]"));
}

void inverse() {
    const DocHandle src = DocHandle::current();
    if (!src.alive()) return;
    mdiDoc& s = src.require();
    // The menu leaves the item enabled for image types it does not list.
    if (s.ImageType != itFFT) return advise("Image is not an FFT!, cannot perform inverse FFT!");
    if (s.Xmax != s.Ymax) return advise("Must be square image with power-of-2 dimensions for inverse FFT!");
    if (!powerOfTwoMax(s.Xmax)) return advise("Image dimensions not a power of 2, cannot perform inverse FFT!");
    const int16_t N = int16_t(s.Xmax + 1);
    VBArray<float> real, imaginary, hue;
    s.CopyFromReal(real);
    s.CopyFromImaginary(imaginary);
    // The dimension count and both axes' upper bounds must agree, since the two planes are
    // transformed together at side N.
    if (real.dims() != imaginary.dims() || real.ubound(1) != imaginary.ubound(1) || real.ubound(2) != imaginary.ubound(2))
        return advise("Imaginary component not same dimensions as real component, cannot perform inverse FFT!");
    // Undoes the centring that forward applied; without it the inverse would run on a shifted
    // spectrum.
    SwapQuadrants(real, imaginary, N);
    if (Transform2D(real, imaginary, N, -1) == -1) return transformFailed("FFTI");
    s.CopyFromHueImage(hue);
    // Colour comes from the Fourier document's own hue plane rather than from any source type, so
    // a Fourier document made from a colour image gives a colour image back.
    const bool colour = carriesColour(hue);
    mdiDoc& d = newDocument(colour ? itColor : itImageFrame, N, N);
    if (colour) copyHueAndSaturation(s, d);
    d.CopyToFPDImage(real);
    d.DisplayImage(true, false, false, 0, 0);
    caption(d, QStringLiteral("Inverse FFT: [") + QString::number(s.Number) + QStringLiteral("]"));
}

}  // namespace

void ForwardFFT() {
    // The busy cursor covers the whole run, including any message box, and every exception becomes
    // the FFTD procedure box.
    BusyCursor busy;
    try {
        forward();
    } catch (...) {
        KOR::ShowProcedureError("FFTD");
    }
}

void InverseFFT() {
    BusyCursor busy;
    try {
        inverse();
    } catch (...) {
        KOR::ShowProcedureError("FFTI");
    }
}

bool MaskFourierDocument(const DocHandle& fourier, const DocHandle& mask, float Base, float Contrast) {
    mdiDoc* f = fourier.get();
    // A closed choice gives a null pointer and gets the same message as a non-Fourier one.
    if (!f || f->ImageType != itFFT) {
        advise("Image is not an FFT!, cannot perform FFT Mask");
        return false;
    }
    mdiDoc* m = mask.get();
    if (!m) {
        advise("No Mask Selected!");
        return false;
    }
    if (f->ImageWidth != m->ImageWidth || f->ImageHeight != m->ImageHeight) {
        advise("Image and Mask not the same size!");
        return false;
    }
    // The busy cursor starts only after all three checks have passed.
    BusyCursor busy;
    VBArray<float> maskPlane, display, real, imaginary, hue;
    m->CopyFromFPDImage(maskPlane);
    f->CopyFromFPDImage(display);
    f->CopyFromReal(real);
    f->CopyFromImaginary(imaginary);
    // The side passed to ApplyMask is the Fourier document's height.
    ApplyMask(maskPlane, display, real, imaginary, f->ImageHeight, Base, Contrast);
    mdiDoc& d = newDocument(itFFT, f->ImageWidth, f->ImageHeight);
    storeSpectrum(d, display, real, imaginary);
    f->CopyFromHueImage(hue);
    // The mask result keeps colour by the shape of the hue plane, as inverse does.
    if (carriesColour(hue)) copyHueAndSaturation(*f, d);
    d.DisplayImage(true, true, false, 0, 0);
    caption(d, QStringLiteral("[") + QString::number(f->Number) + QStringLiteral("] Masked with [") +
                   QString::number(m->Number) + QStringLiteral("]"));
    return true;
}

}  // namespace FFT
