// The forward and inverse FFT commands and the masking of a Fourier document,
// on documents.
#include <cmath>
#include <numeric>

#include "multiscale/fft.h"
#include "multiscale/fftcommands.h"
#include "multiscalefixture.h"

namespace {

// The fixture builds real documents on top of MultiscaleDocTest so the commands run against
// document slots.
class FFTCommandTest : public MultiscaleDocTest {
protected:
    // Document `number` of w x h holding a smooth pattern with some noise.
    int16_t image(int w, int h, int32_t number = 7, int32_t type = itImageFrame) {
        // Setting the counter to number−1 makes the created document take Number = number; the
        // Fourier document that follows is number+1.
        DocManagement::DocCounter = number - 1;
        const int16_t slot = create(type, int16_t(w), int16_t(h));
        // The values stay between 60 and 146, so the mean is far from zero and log(|re|+1) at the
        // centre is well defined.
        doc(slot).CopyToFPDImage(planeOf(w, h, [](int x, int y) {
            return float(100 + 40 * std::sin(x * 0.3) * std::cos(y * 0.2) + (x * 31 + y * 17) % 7);
        }));
        return slot;
    }
    static VBArray<float> fpd(mdiDoc& d) {
        VBArray<float> p;
        d.CopyFromFPDImage(p);
        return p;
    }
    // Starting accumulate at 0.0 makes the sum a double rather than a float.
    static double mean(const VBArray<float>& p) {
        return std::accumulate(p.vec().begin(), p.vec().end(), 0.0) / double(p.size());
    }
};

TEST_F(FFTCommandTest, ForwardMakesTheCentredFourierDocumentAndInverseRestoresTheImage) {
    // 256 is a power of two and inside the 4096 limit, so the forward command accepts it.
    const int16_t src = image(256, 256);
    const double m = mean(fpd(doc(src)));
    FFT::ForwardFFT();
    ASSERT_NE(DocManagement::CurrentDoc, src);
    mdiDoc& f = doc(DocManagement::CurrentDoc);
    EXPECT_EQ(f.ImageType, itFFT);
    EXPECT_EQ(f.Number, 8);
    EXPECT_EQ(f.Caption(), "[8] FFT of: [7]");
    EXPECT_EQ(DocManagement::DocSlots[size_t(DocManagement::CurrentDoc)].Caption, "[8] FFT of: [7]");
    EXPECT_EQ(panel.calls.back(), "UpdateDocList");
    VBArray<float> re, im;
    f.CopyFromReal(re);
    f.CopyFromImaginary(im);
    ASSERT_EQ(re.ubound(1), 255);
    // The spectrum is centred, so the zero frequency sits at (N/2, N/2) = (128,128); with the
    // forward 1/N² scaling its real part equals the image mean m.
    EXPECT_NEAR(re(128, 128), m, 1e-3 * m);
    // The source is real, so the zero frequency has no imaginary part.
    EXPECT_NEAR(im(128, 128), 0.0f, 1e-4);
    // At the centre, the displayed plane of the Fourier document holds log(|re| + 1).
    EXPECT_FLOAT_EQ(fpd(f)(128, 128), float(std::log(std::abs(re(128, 128)) + 1.0)));

    // InverseFFT acts on the current document, which is the Fourier document just made.
    FFT::InverseFFT();
    mdiDoc& back = doc(DocManagement::CurrentDoc);
    EXPECT_EQ(back.ImageType, itImageFrame);
    EXPECT_EQ(back.Caption(), "[9] Inverse FFT: [8]");
    const VBArray<float> a = fpd(back), b = fpd(doc(src));
    for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a.vec()[i], b.vec()[i], 2e-3) << i;
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(mdiStat::loaded());
}

TEST_F(FFTCommandTest, ColourImagesKeepHueAndSaturationBothWays) {
    // The document number 3 makes the Fourier document [4]; the hue and saturation planes are set
    // next and must pass through unchanged.
    const int16_t src = image(512, 512, 3, itColor);
    const VBArray<float> hue = planeOf(512, 512, [](int x, int) { return float(x % 360); });
    const VBArray<float> sat = planeOf(512, 512, [](int, int y) { return float(y % 100) / 100; });
    doc(src).CopyToHueImage(hue);
    doc(src).CopyToSatImage(sat);
    FFT::ForwardFFT();
    VBArray<float> h, s;
    doc(DocManagement::CurrentDoc).CopyFromHueImage(h);
    // The hue plane is copied exactly, not transformed.
    EXPECT_EQ(h.vec(), hue.vec());
    FFT::InverseFFT();
    mdiDoc& back = doc(DocManagement::CurrentDoc);
    EXPECT_EQ(back.ImageType, itColor);
    back.CopyFromHueImage(h);
    back.CopyFromSatImage(s);
    EXPECT_EQ(h.vec(), hue.vec());
    EXPECT_EQ(s.vec(), sat.vec());
}

// A 4096 x 8192 image gets the size message, not the square one, so the size limit is checked
// before squareness; 2 x 2 is refused as not a power of two.
TEST_F(FFTCommandTest, SizesTheForwardCommandRefuses) {
    struct Case {
        int w, h;
        const char* text;
    };
    const Case cases[] = {
        {512, 256, "Must be square image with power-of-2 dimensions for FFT!"},
        {300, 300, "Image dimensions not a power of 2, cannot perform FFT!"},
        {2, 2, "Image dimensions not a power of 2, cannot perform FFT!"},
        {8192, 8192, "Image is too large. Maximum size is 4096 x 4096"},
        {4096, 8192, "Image is too large. Maximum size is 4096 x 4096"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty slot table, so the image lands in slot 1; CurrentDoc
        // still being 1 afterwards shows that no document was made.
        DocManagement::ResetForStartup();
        ui.calls.clear();
        create(itImageFrame, int16_t(c.w), int16_t(c.h));
        FFT::ForwardFFT();
        // boxes() gives each message box as "title|text".
        EXPECT_EQ(boxes(), std::vector<QString>{QStringLiteral("KOR for Windows|") + c.text}) << c.w << "x" << c.h;
        EXPECT_EQ(DocManagement::CurrentDoc, 1);
    }
}

TEST_F(FFTCommandTest, InverseRefusesAnImageThatIsNotFourier) {
    image(16, 16);
    FFT::InverseFFT();
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|Image is not an FFT!, cannot perform inverse FFT!"});
    EXPECT_EQ(DocManagement::CurrentDoc, 1);
}

TEST_F(FFTCommandTest, MaskingZeroFrequencyGivesMeanZeroAndKeepsTheRest) {
    // Image 9 makes the Fourier document 10.
    image(32, 32, 9);
    FFT::ForwardFFT();
    const DocHandle fourier = DocHandle::current();
    // The counter at 7 makes the mask document 8, so the masked result is 9: "[9] [10] Masked with
    // [8]".
    DocManagement::DocCounter = 7;
    // The fourth argument fills the 32 x 32 mask with ones.
    const int16_t maskSlot = create(itImageFrame, 32, 32, 1);
    VBArray<float> mask = fpd(doc(maskSlot));
    // (16,16) is the centre for N = 32, the zero frequency.
    mask(16, 16) = 0;
    doc(maskSlot).CopyToFPDImage(mask);
    ASSERT_TRUE(FFT::MaskFourierDocument(fourier, DocHandle::ofSlot(maskSlot), 0, 1));
    mdiDoc& masked = doc(DocManagement::CurrentDoc);
    EXPECT_EQ(masked.Caption(), "[9] [10] Masked with [8]");
    EXPECT_EQ(masked.ImageType, itFFT);
    EXPECT_EQ(fpd(masked)(16, 16), 0.0f);
    // Where the mask is 1, as at (3,5), the masked document keeps the Fourier document's value
    // exactly.
    EXPECT_EQ(fpd(masked)(3, 5), fpd(*fourier.get())(3, 5));
    FFT::InverseFFT();
    // Slot 1 still holds the source image.
    const VBArray<float> out = fpd(doc(DocManagement::CurrentDoc)), in = fpd(doc(1));
    EXPECT_NEAR(mean(out), 0.0, 1e-3);
    // Every other frequency stays: the result is the source less its mean.
    const double m = mean(in);
    // Removing only the zero frequency takes the mean off every pixel; e.g. a pixel of 105 with
    // mean 103 comes back as 2.
    for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out.vec()[i], in.vec()[i] - m, 2e-3) << i;
}

// Each case fails on a different check: not a Fourier document, no mask, and an 8 x 8 mask against
// a 16 x 16 spectrum.
TEST_F(FFTCommandTest, MaskRefusals) {
    image(16, 16);
    FFT::ForwardFFT();
    const DocHandle fourier = DocHandle::current();
    const DocHandle grey = DocHandle::ofSlot(1);
    const int16_t other = create(itImageFrame, 8, 8, 1);
    struct Case {
        DocHandle f, m;
        const char* text;
    };
    const Case cases[] = {
        {grey, grey, "Image is not an FFT!, cannot perform FFT Mask"},
        {fourier, DocHandle(), "No Mask Selected!"},
        {fourier, DocHandle::ofSlot(other), "Image and Mask not the same size!"},
    };
    for (const Case& c : cases) {
        ui.calls.clear();
        EXPECT_FALSE(FFT::MaskFourierDocument(c.f, c.m, 0, 1));
        EXPECT_EQ(boxes(), std::vector<QString>{QStringLiteral("KOR for Windows|") + c.text});
    }
    // A chosen Fourier document that has closed, its slot taken by a new image.
    DocManagement::CloseDoc(fourier.slot());
    create(itFFT, 16, 16);
    ASSERT_EQ(DocManagement::CurrentDoc, fourier.slot());
    ui.calls.clear();
    EXPECT_FALSE(FFT::MaskFourierDocument(fourier, grey, 0, 1));
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|Image is not an FFT!, cannot perform FFT Mask"});
}

}  // namespace
