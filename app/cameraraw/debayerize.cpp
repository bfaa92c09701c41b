// The raw colour conversion of a raw camera document and its camera matrices.
#include <cmath>

#include "calibration/masterstore.h"
#include "cameraraw/dslr.h"
#include "cameraraw/rawcalls.h"
#include "document/docmanagement.h"
#include "document/dochandle.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "base/procerror.h"
#include "fileio/ccdimage.h"
#include "settings/startup.h"
#include "base/mathops.h"
#include "base/mdistat.h"
#include "ui/ui.h"

namespace DSLR {

namespace {

using namespace Calls;

const QString kDebugTitle = QStringLiteral("Debug DSLR.DeBayerize");

// The conversion's end when the document went away while events ran.
struct DocumentGone {};

}  // namespace

namespace Calls {

// Clamps the settings: the low point to 0 to 0.1, the high point to 0.99 to 1, and the matrix
// exponent (1 over the gamma) to 0.5 to 2.5. E.g. gamma 2.2 gives about 0.4545, raised to 0.5, and
// gamma 0 gives infinity, held at 2.5.
BalanceLimits BalanceLimits::fromSettings() {
    const auto limited = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
    return {limited(KOR::LoPoint, 0.0f, 0.1f), limited(KOR::HiPoint, 0.99f, 1.0f),
            limited(1.0f / KOR::BayerGamma, 0.5f, 2.5f)};
}

void AutoStretchPlanes(CCDImageRecord& r, const BalanceLimits& l) {
    // One 65536-bin histogram is reused for all three planes.
    VBArray<int32_t> histo(0, 65535);
    for (VBArray<float>* p : {&r.RedImage, &r.GrnImage, &r.BluImage}) {
        float mn = 0, mx = 0, median = 0, lo = 0, hi = 0;
        // Each plane gets its own lo and hi from the statistics and is stretched from them to 0 to
        // 65535, independently of the other two planes.
        fpStats_BigHisto(p->ppsa(), 10.0f, l.lo, l.hi, histo.ppsa(), &mn, &mx, &median, &lo, &hi);
        fpStretch(p->ppsa(), lo, hi, 0, 65535);
    }
}

// Each plane is weighted by its scale and the sum collects in red, then green and blue get copies,
// so all three hold the same grey.
void MonochromeSum(CCDImageRecord& r) {
    fpMultConst(r.RedImage.ppsa(), KOR::RedScale);
    fpMultConst(r.GrnImage.ppsa(), KOR::GreenScale);
    fpMultConst(r.BluImage.ppsa(), KOR::BlueScale);
    fpAddArrays(r.RedImage.ppsa(), r.GrnImage.ppsa());
    fpAddArrays(r.RedImage.ppsa(), r.BluImage.ppsa());
    r.BluImage = r.RedImage;
    r.GrnImage = r.RedImage;
}

}  // namespace Calls

bool GetCameraMatrix(VBArray<float>& Matrix, const QString& Make) {
    // Only a 0-based 3 x 3 matrix is filled; any other shape returns false and stays untouched.
    if (Matrix.dims() != 2 || Matrix.ubound(1) != 2 || Matrix.ubound(2) != 2 || Matrix.lbound(1) != 0 ||
        Matrix.lbound(2) != 0)
        return false;
    static const float canon[3][3] = {{0.9f, 0.1f, 0}, {0.05f, 0.9f, 0.05f}, {0, 0.1f, 0.9f}};
    static const float nikon[3][3] = {{1.0f, 0.1f, 0}, {-0.1f, 1.3f, -0.1f}, {0, 0.1f, 0.9f}};
    static const float third = 0.333333f;
    static const float mono[3][3] = {{third, third, third}, {third, third, third}, {third, third, third}};
    static const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The whole make is compared without regard to case; an unknown make gets the identity, and
    // MONOCHROME averages the three channels into each.
    const QString make = Make.toUpper();
    const float(*m)[3] = make == QLatin1String("CANON")        ? canon
                         : make == QLatin1String("NIKON")      ? nikon
                         : make == QLatin1String("MONOCHROME") ? mono
                                                               : identity;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) Matrix(i, j) = m[i][j];
    return true;
}

bool ApplyColorMatrix(VBArray<float>& Red, VBArray<float>& Grn, VBArray<float>& Blu, const VBArray<float>& Matrix,
                      float Exponent) {
    // All three planes must agree in bounds and element count, and Matrix must be 0-based 3 x 3;
    // otherwise nothing changes.
    if (!SameUpperBounds(Red, Grn) || !SameUpperBounds(Red, Blu) || Red.size() != Grn.size() ||
        Red.size() != Blu.size())
        return false;
    if (Matrix.dims() != 2 || Matrix.ubound(1) != 2 || Matrix.ubound(2) != 2 || Matrix.lbound(1) != 0 ||
        Matrix.lbound(2) != 0)
        return false;
    float M[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) M[i][j] = Matrix(i, j);
    float* planes[3] = {Red.data(), Grn.data(), Blu.data()};
    const double e = Exponent;
    // A pixel's three values are read before any is written, so every output channel mixes the
    // original colours.
    for (size_t k = 0, n = Red.size(); k < n; ++k) {
        const float r = planes[0][k], g = planes[1][k], b = planes[2][k];
        for (int c = 0; c < 3; ++c) {
            float v = M[c][0] * r + M[c][1] * g + M[c][2] * b;
            // Clamping to 0 to 65535 keeps the base of the power in 0 to 1: v 16384 with exponent
            // 0.5 gives sqrt(0.25) x 65535 = 32767.5.
            if (v > 65535.0f) v = 65535.0f;
            if (v < 0.0f) v = 0.0f;
            planes[c][k] = float(std::pow(double(v) / 65535.0, e) * 65535.0);
        }
    }
    return true;
}

// This form converts the current document.
bool DeBayerize(int16_t& RawStorageMode) { return DeBayerize(RawStorageMode, DocHandle::current()); }

bool DeBayerize(int16_t& RawStorageMode, const DocHandle& handle) {
    CCDImageRecord& r = KOR::CCDImage;
    DSLRDataRecord& D = KOR::DSLRData;
    const BalanceLimits limits = BalanceLimits::fromSettings();
    try {
        BusyCursor hourglass;
        KOR::StatusSession status(QStringLiteral("Loading Image..."), 8, KOR::StatusSession::Button::Hidden);
        // Events run at each status update: the document may close meanwhile.
        const auto progress = [&](float value) -> mdiDoc& {
            status.step(value);
            mdiDoc* d = handle.get();
            // DocumentGone unwinds to its handler, which returns false with no message and leaves
            // the record as it is.
            if (!d) throw DocumentGone{};
            return *d;
        };
        mdiDoc* doc = &progress(1);

        int32_t doScale = 0;
        // The record's planes are sized 0-based from the document's DSLR width and height;
        // HueImage is sized too because DeBayer writes into it.
        const auto dimension = [&] {
            r.ImageHeight = int16_t(doc->DSLR_Height);
            r.ImageWidth = int16_t(doc->DSLR_Width);
            for (VBArray<float>* p : {&r.FPDImage, &r.RedImage, &r.GrnImage, &r.BluImage, &r.HueImage})
                p->redim2(0, r.ImageWidth - 1, 0, r.ImageHeight - 1);
        };
        if (RawStorageMode == rsmInt) {
            dimension();
            // The mosaic keeps the raw plane's own bounds: one of another size
            // than the document's fails the demosaic below.
            doc->CopyFromRawImage(D.RawImage);
            // The raw integers become the float mosaic, and the raw copy is then dropped.
            RawImageToSingle(D.RawImage, r.FPDImage);
            D.RawImage.erase();
            VBArray<float> m(0, 3);
            // The four camera and four preset multipliers are copied from the document into the
            // shared DSLR data.
            doc->CopyFromCamMul(m);
            for (int i = 0; i < 4; ++i) D.cam_mul[size_t(i)] = m(i);
            doc->CopyFromPreMul(m);
            for (int i = 0; i < 4; ++i) D.pre_mul[size_t(i)] = m(i);
            D.DSLR_Raw_Filters = doc->DSLR_Raw_Filters;
            // Only this mode passes doScale 1 to DeBayer; the single-precision mode passes 0.
            doScale = 1;
            const QString advisory = QStringLiteral("Korvane advisory");
            // A loaded master is applied only when its upper bounds match: the dark is subtracted
            // first, then the image is divided by the flat. A mismatch warns and skips only that
            // master, and only the dark marks the document calibrated.
            if (Calibration::DarkLoaded) {
                if (SameUpperBounds(Calibration::MasterDark, r.FPDImage)) {
                    fpDrkSub(r.FPDImage.ppsa(), Calibration::MasterDark.ppsa());
                    doc->DSLR_Calibrated = true;
                } else {
                    Ui::get().msgBox(QStringLiteral("Dark frame is not the same size as image."), Ui::OKOnly, advisory);
                }
            }
            if (Calibration::FlatLoaded) {
                if (SameUpperBounds(Calibration::MasterFlat, r.FPDImage))
                    fpDivArrays(r.FPDImage.ppsa(), Calibration::MasterFlat.ppsa());
                else
                    Ui::get().msgBox(QStringLiteral("Flat frame is not the same size as image."), Ui::OKOnly, advisory);
            }
        } else if (RawStorageMode == rsmSng) {
            dimension();
            doc->CopyFromFPDImage(r.FPDImage);
        } else {
            Ui::get().msgBox(QStringLiteral("DSLR.DeBayerize: Image neither rsmInt nor rsmSng"), Ui::OKOnly,
                             kDebugTitle);
        }

        status.setCaption(QStringLiteral("Extracting color..."));
        doc = &progress(3);
        // A method outside 0 to 3 falls back to bilinear.
        const int32_t method =
            KOR::DeBayerMethod >= 0 && KOR::DeBayerMethod <= 3 ? int32_t(KOR::DeBayerMethod) : int32_t(dbBilinear);
        // The mosaic is clipped to 0 to 65535 before any mode uses it, including the raw Bayer
        // mode, which stores it unchanged otherwise.
        fpClip(r.FPDImage.ppsa(), 0, 65535);

        VBArray<float> scale(0, 3);
        const auto demosaic = [&]() -> bool {
            // DeBayer reads FPDImage and writes the red, green, blue and hue planes, using
            // doScale, the four scales, three colours, the filter descriptor, the method and the
            // camera matrix; status 0 means success.
            const int32_t st = DeBayer(r.FPDImage.ppsa(), r.RedImage.ppsa(), r.GrnImage.ppsa(), r.BluImage.ppsa(),
                                       r.HueImage.ppsa(), doScale, scale.ppsa(), 3, uint32_t(D.DSLR_Raw_Filters),
                                       method, D.RGB_cam.ppsa());
            r.HueImage.erase();
            // No planes came out: the document keeps the ones it has.
            if (st != 0) Ui::get().msgBox(KOR::FPStatusText(st), Ui::OKOnly, QStringLiteral("KOR for Windows"));
            return st == 0;
        };
        const auto cameraScale = [&] {
            // The camera multipliers become the scales, passed through Math::NormalizeToSmallest.
            for (int i = 0; i < 4; ++i) scale(i) = D.cam_mul[size_t(i)];
            Math::NormalizeToSmallest(scale);
        };
        const auto nextStage = [&](const char* caption) -> mdiDoc& {
            status.setCaption(QString::fromLatin1(caption));
            return progress(5);
        };
        // The two grey modes: hue and saturation of one element, a grey image.
        const auto becomeGrey = [&] {
            doc->CopyToHueImage(VBArray<float>(0, 0, 0, 0));
            doc->CopyToSatImage(VBArray<float>(0, 0, 0, 0));
            doc->AddFITSHistory(QStringLiteral("Converted from DSLR raw image."));
            // The grey modes turn the document into a plain image frame.
            doc->ImageType = itImageFrame;
        };
        bool combine = true;
        switch (KOR::WhiteBalance) {
        case wbAutoStretch: {
            cameraScale();
            if (!demosaic()) return false;
            doc = &nextStage("Auto-white balance and auto-stretching...");
            // The automatic balance is the per-plane stretch, done after the camera scales were
            // applied in DeBayer.
            AutoStretchPlanes(r, limits);
            break;
        }
        case wbCamera: {
            cameraScale();
            if (!demosaic()) return false;
            doc = &nextStage("Applying camera white balance...");
            // The record's instrument wins when it is set; its first five letters, upper-cased,
            // must equal one of the two makes for the matrix step to run.
            const QString instrument = r.FITSInstrument.isEmpty() ? doc->FITSInstrument : r.FITSInstrument;
            const QString make = instrument.left(5).toUpper();
            if (make == QLatin1String("CANON") || make == QLatin1String("NIKON")) {
                status.setCaption(QStringLiteral("Performing color matrix transform..."));
                doc = &progress(4);
                VBArray<float> matrix(0, 2, 0, 2);
                GetCameraMatrix(matrix, make);
                // The exponent is the clamped reciprocal of the Bayer gamma.
                ApplyColorMatrix(r.RedImage, r.GrnImage, r.BluImage, matrix, limits.exponent);
                status.setCaption(QStringLiteral("Color matrix transform completed..."));
                doc = &progress(5);
            }
            break;
        }
        case wbScaleFactors:
            // Red and blue come from the settings, green is fixed at 1 and the fourth scale is 0,
            // all normalised before demosaic.
            scale(0) = KOR::RedScale;
            scale(1) = 1.0f;
            scale(2) = KOR::BlueScale;
            scale(3) = 0;
            Math::NormalizeToSmallest(scale);
            if (!demosaic()) return false;
            doc = &nextStage("Applying scale-factor white balance...");
            break;
        case wbMonochrome:
            scale(0) = scale(1) = scale(2) = 1;
            scale(3) = 0;
            if (!demosaic()) return false;
            doc = &nextStage("Converting to monochrome...");
            MonochromeSum(r);
            // Lum takes the weighted grey sum first, and becomeGrey then replaces hue and Sat with
            // one-element planes.
            doc->Color_CombineRGBImages_to_LumHueSat(r.RedImage, r.GrnImage, r.BluImage, 0, 0, 0, 1, 1, 1);
            becomeGrey();
            combine = false;
            break;
        case wbRawBayer:
            // No demosaic runs: the clipped mosaic, calibrated in integer mode, becomes the
            // document's grey image.
            doc->CopyToFPDImage(r.FPDImage);
            becomeGrey();
            combine = false;
            break;
        default:
            Ui::get().msgBox(QStringLiteral("DSLR.DeBayerize: WhiteBalance not in {1...5}"), Ui::OKOnly, kDebugTitle);
            return false;
        }
        // The colour modes end by merging the three planes into the document's Lum, hue and Sat.
        if (combine) doc->Color_CombineRGBImages_to_LumHueSat(r.RedImage, r.GrnImage, r.BluImage, 0, 0, 0, 1, 1, 1);
        status.setCaption(QStringLiteral("Displaying image..."));
        // The result of the last step is not used, but it still throws DocumentGone if the
        // document has closed.
        progress(7);
        return true;
    } catch (const DocumentGone&) {
        return false;
    } catch (...) {
        // Any other error is reported with its number and description, and the shared record is
        // cleared.
        const KorError e = KorError::fromCurrentException();
        Ui::get().msgBox(QStringLiteral("Error number %1 occurred.%2").arg(e.number()).arg(QString::fromStdString(e.description())),
                         Ui::Exclamation, QStringLiteral("KOR for Windows"));
        FileIO::ClearCCDImage();
        return false;
    }
}

}  // namespace DSLR
