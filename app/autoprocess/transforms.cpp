/*
 * Wraps kor32fp's generic transforms for the planes of a record. Each public transform first
 * refuses a zero scale, then hands the plane handles to the library and passes the status through
 * finish, which divides the pixel sizes by the scales only when the status is 0. The coverage
 * variants move the image or byte planes first and the coverage only after that call succeeded.
 */
#include "autoprocess/transforms.h"

#include "error/korerror.h"
#include "fileio/worldcoords.h"

namespace MultiProc {

using namespace Calls;

void RefuseZeroScale(float ScaleX, float ScaleY) {
    // The geometry update would divide by zero after the planes had turned.
    if (ScaleX == 0.0f || ScaleY == 0.0f) throw KorError::standard(11);
}

// The aspect ratio comes from both sizes after they are divided: PixelWidth 9 and PixelHeight 9
// with ScaleX 2 and ScaleY 1 give 4.5, 9 and an AspectRatio of 0.5.
void UpdatePixelGeometry(CCDImageRecord& Image, float ScaleX, float ScaleY) {
    Image.PixelWidth = Image.PixelWidth / ScaleX;
    Image.PixelHeight = Image.PixelHeight / ScaleY;
    Image.AspectRatio = Image.PixelWidth / Image.PixelHeight;
}

void ForgetPlateSolutions(CCDImageRecord& Image) {
    Image.AstrometrySet = false;
    FileIO::DropWorldCoordinates(Image);
}

namespace {

// A nonzero library status is returned as it is and leaves PixelWidth, PixelHeight and AspectRatio
// untouched.
int32_t finish(CCDImageRecord& Image, int32_t status, float ScaleX, float ScaleY) {
    if (status == 0) UpdatePixelGeometry(Image, ScaleX, ScaleY);
    return status;
}

}  // namespace

int32_t TransformImage(CCDImageRecord& Image, float CenterX, float CenterY, float ShiftX, float ShiftY, float Angle,
                       float ScaleX, float ScaleY) {
    // Checked before the library call, so a zero scale throws with planes and geometry unchanged.
    RefuseZeroScale(ScaleX, ScaleY);
    return finish(Image,
                  fpGenericTransformImage(Image.FPDImage.ppsa(), CenterX, CenterY, ShiftX, ShiftY, Angle, ScaleX, ScaleY),
                  ScaleX, ScaleY);
}

int32_t TransformImageCoverage(CCDImageRecord& Image, VBArray<float>& Coverage, float CenterX, float CenterY,
                               float ShiftX, float ShiftY, float Angle, float ScaleX, float ScaleY) {
    RefuseZeroScale(ScaleX, ScaleY);
    const VBArray<float>& image = Image.FPDImage;
    // Same shape means two-dimensional with equal lower and upper bounds in both dimensions;
    // anything else goes to the three-plane colour call.
    bool sameShape = image.dims() == 2 && Coverage.dims() == 2;
    for (int d = 1; sameShape && d <= 2; ++d)
        sameShape = image.lbound(d) == Coverage.lbound(d) && image.ubound(d) == Coverage.ubound(d);
    if (!sameShape) {
        // The colour call refuses planes of different shapes together; the
        // third is a scratch copy.
        VBArray<float> scratch = Coverage;
        return finish(Image,
                      fpGenericTransformColorImage(Image.FPDImage.ppsa(), Coverage.ppsa(), scratch.ppsa(), CenterX,
                                                   CenterY, ShiftX, ShiftY, Angle, ScaleX, ScaleY),
                      ScaleX, ScaleY);
    }
    // The image, then its coverage, each moved as the three-plane call moves
    // its planes: the same geometry, sample for sample.
    int32_t status =
        fpGenericTransformImage(Image.FPDImage.ppsa(), CenterX, CenterY, ShiftX, ShiftY, Angle, ScaleX, ScaleY);
    // Coverage moves only when the image call returned 0, so a refused image leaves Coverage as it
    // was; finish sees whichever status came last.
    if (status == 0)
        status = fpGenericTransformImage(Coverage.ppsa(), CenterX, CenterY, ShiftX, ShiftY, Angle, ScaleX, ScaleY);
    return finish(Image, status, ScaleX, ScaleY);
}

int32_t TransformColorBytes(CCDImageRecord& Image, float CenterX, float CenterY, float ShiftX, float ShiftY,
                            float Angle, float ScaleX, float ScaleY) {
    RefuseZeroScale(ScaleX, ScaleY);
    return finish(Image,
                  fpGenericTransformColorBytes(Image.RedArray.ppsa(), Image.GrnArray.ppsa(), Image.BluArray.ppsa(),
                                               CenterX, CenterY, ShiftX, ShiftY, Angle, ScaleX, ScaleY),
                  ScaleX, ScaleY);
}

int32_t TransformColorBytesCoverage(CCDImageRecord& Image, VBArray<float>& Coverage, float CenterX, float CenterY,
                                    float ShiftX, float ShiftY, float Angle, float ScaleX, float ScaleY) {
    RefuseZeroScale(ScaleX, ScaleY);
    int32_t status = fpGenericTransformColorBytes(Image.RedArray.ppsa(), Image.GrnArray.ppsa(), Image.BluArray.ppsa(),
                                                  CenterX, CenterY, ShiftX, ShiftY, Angle, ScaleX, ScaleY);
    // The coverage follows only a successful byte-plane call, and the geometry is updated once,
    // from the final status.
    if (status == 0)
        status = fpGenericTransformImage(Coverage.ppsa(), CenterX, CenterY, ShiftX, ShiftY, Angle, ScaleX, ScaleY);
    return finish(Image, status, ScaleX, ScaleY);
}

}  // namespace MultiProc
