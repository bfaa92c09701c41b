// The crop tool's core: the region from a mouse drag, the commits of the six
// region boxes, the arrow-key moves and the crop itself. The window holds the
// box texts in a CropBoxes record and calls these; nothing here knows a widget.
#pragma once
#include <QString>
#include <cstdint>

namespace Geometry {

// Inclusive image pixel corners.
struct CropRegion {
    int16_t StartX = 0, StartY = 0, EndX = 0, EndY = 0;
    int16_t Width() const { return int16_t(EndX - StartX + 1); }
    int16_t Height() const { return int16_t(EndY - StartY + 1); }
};

// The texts of the six boxes and the width and height last written into the
// Width and Height boxes (the Start and End commits use these).
struct CropBoxes {
    QString Width, Height, StartX, StartY, EndX, EndY;
    int16_t HeldWidth = 0, HeldHeight = 0;
};

enum class CropBox { Width, Height, StartX, StartY, EndX, EndY };
enum class CropMove { Left, Right, Up, Down };

// The press and release positions of a drag as a region on an image with the
// given last column and row: from the press corner, or centred on the press
// point; each edge clipped alone.
CropRegion SelectCropRegion(float XDown, float YDown, float XUp, float YUp, bool centred, int16_t Xmax,
                            int16_t Ymax);

// "0", "0", "X1", "Y1", "X2", "Y2", held sizes 0: no region chosen.
void SetPlaceholder(CropBoxes& b);
// All six boxes from a region; the held sizes follow.
void SetRegion(CropBoxes& b, const CropRegion& r);

// Commits one box against an image of ImageWidth x ImageHeight. Returns the
// advisory to show when the committed box holds no digit (its box emptied,
// except End X and End Y), or an empty text.
QString CommitCropBox(CropBoxes& b, CropBox box, int16_t ImageWidth, int16_t ImageHeight);

// The four corner boxes rounded and put in order; false when one of them
// holds no digit.
bool ReadCorners(const CropBoxes& b, CropRegion& r);

// Moves the region by step when it stays on the image; writes the corner boxes
// and returns true when it moved. A corner box without a digit moves nothing.
bool MoveCropRegion(CropBoxes& b, CropMove move, int16_t step, int16_t Xmax, int16_t Ymax, CropRegion& moved);

// Apply on the current document: reads the six boxes (KorError 13 when one
// holds no digit, 9 for a width or height below 1), copies the region of the
// float plane (and of hue and saturation for colour) and shows it as a new
// document "[n] Cropped from: [m]". False, with the region copy's own error
// box, when the region does not lie on the current document; nothing is made then.
bool CropCurrentDocument(const CropBoxes& b);

}  // namespace Geometry
