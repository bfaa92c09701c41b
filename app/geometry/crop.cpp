#include "geometry/crop.h"

#include <algorithm>
#include <cmath>

#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "base/mathops.h"
#include "base/numberformat.h"
#include "base/stringops.h"

namespace Geometry {

namespace {

int16_t r(float v) { return NumberFormat::RoundToInt16(v); }
QString text(int v) { return QString::number(v); }

// One axis of the region boxes: its size, start and end boxes, its held size
// and the image's extent along it.
struct Axis {
    QString& size;
    QString& start;
    QString& end;
    int16_t& held;
    int16_t extent;
    const char* name;  // "Width" or "Height"
    const char* letter;  // "X" or "Y"
    int16_t last() const { return int16_t(extent - 1); }
};

Axis axisOf(CropBoxes& b, bool x, int16_t ImageWidth, int16_t ImageHeight) {
    if (x) return {b.Width, b.StartX, b.EndX, b.HeldWidth, ImageWidth, "Width", "X"};
    return {b.Height, b.StartY, b.EndY, b.HeldHeight, ImageHeight, "Height", "Y"};
}

// A box read as a whole number within lo..hi; false (box emptied) without a digit.
bool readWhole(QString& box, int16_t lo, int16_t hi, int16_t& value) { return StringOps::TextToInteger(box, lo, hi, value); }

// Keeps the region on the image when it would pass the last pixel.
void placeFromStart(Axis& a, int16_t start, int16_t size) {
    int32_t end = start + size - 1;
    if (end > a.last()) {
        end = a.last();
        start = int16_t(a.last() - size + 1);
    }
    a.end = text(end);
    a.start = text(start);
}

QString commitSize(Axis a) {
    // An image smaller than the usual 8-pixel minimum is its own lower bound.
    const int16_t smallest = std::min<int16_t>(8, a.extent);
    int16_t size = 0;
    if (!readWhole(a.size, smallest, a.extent, size)) {
        a.held = 0;
        return QString::fromLatin1(a.name) + QStringLiteral(" must be a number.");
    }
    QString startText = a.start;
    int16_t start = 0;
    readWhole(startText, 0, a.last(), start);
    placeFromStart(a, start, size);
    a.held = size;
    return {};
}

QString commitStart(Axis a) {
    int16_t start = 0;
    if (!readWhole(a.start, 0, a.last(), start))
        return QStringLiteral("Start ") + QString::fromLatin1(a.letter) + QStringLiteral(" must be a number.");
    placeFromStart(a, start, a.held);
    return {};
}

QString commitEnd(Axis a) {
    QString typed = a.end;
    int16_t end = 0;
    if (!readWhole(typed, 0, a.last(), end))
        return QStringLiteral("End ") + QString::fromLatin1(a.letter) + QStringLiteral(" must be a number.");
    int32_t start = end - a.held + 1;
    if (start < 0) {
        start = 0;
        end = int16_t(a.held - 1);
    }
    a.start = text(start);
    a.end = text(end);
    return {};
}

void inOrder(int16_t& a, int16_t& b) {
    if (a > b) Math::SwapIntegers(a, b);
}

}  // namespace

CropRegion SelectCropRegion(float XDown, float YDown, float XUp, float YUp, bool centred, int16_t Xmax,
                            int16_t Ymax) {
    CropRegion g;
    if (centred) {
        const float dx = std::fabs(XUp - XDown), dy = std::fabs(YUp - YDown);
        g = {r(XDown - dx), r(YDown - dy), r(XDown + dx), r(YDown + dy)};
    } else {
        if (XDown > XUp) Math::SwapSingles(XDown, XUp);
        if (YDown > YUp) Math::SwapSingles(YDown, YUp);
        g = {r(XDown), r(YDown), r(XUp), r(YUp)};
    }
    g.StartX = std::max<int16_t>(g.StartX, 0);
    g.EndX = std::min(g.EndX, Xmax);
    g.StartY = std::max<int16_t>(g.StartY, 0);
    g.EndY = std::min(g.EndY, Ymax);
    return g;
}

void SetPlaceholder(CropBoxes& b) {
    b = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("X1"), QStringLiteral("Y1"),
         QStringLiteral("X2"), QStringLiteral("Y2"), 0, 0};
}

void SetRegion(CropBoxes& b, const CropRegion& g) {
    b = {text(g.Width()), text(g.Height()), text(g.StartX), text(g.StartY), text(g.EndX), text(g.EndY),
         g.Width(), g.Height()};
}

QString CommitCropBox(CropBoxes& b, CropBox box, int16_t ImageWidth, int16_t ImageHeight) {
    const bool x = box == CropBox::Width || box == CropBox::StartX || box == CropBox::EndX;
    const Axis a = axisOf(b, x, ImageWidth, ImageHeight);
    switch (box) {
    case CropBox::Width:
    case CropBox::Height: return commitSize(a);
    case CropBox::StartX:
    case CropBox::StartY: return commitStart(a);
    default: return commitEnd(a);
    }
}

bool ReadCorners(const CropBoxes& b, CropRegion& g) {
    try {
        auto read = [](const QString& t) { return r(StringOps::DigitsToSingle(t)); };
        g = {read(b.StartX), read(b.StartY), read(b.EndX), read(b.EndY)};
    } catch (const KorError&) {
        return false;
    }
    inOrder(g.StartX, g.EndX);
    inOrder(g.StartY, g.EndY);
    return true;
}

bool MoveCropRegion(CropBoxes& b, CropMove move, int16_t step, int16_t Xmax, int16_t Ymax, CropRegion& g) {
    if (!ReadCorners(b, g)) return false;
    // The region moves only as a whole, never part of the way to an edge.
    int16_t dx = 0, dy = 0;
    switch (move) {
    case CropMove::Up: dy = g.StartY >= step ? int16_t(-step) : 0; break;
    case CropMove::Left: dx = g.StartX >= step ? int16_t(-step) : 0; break;
    case CropMove::Down: dy = g.EndY + step <= Ymax ? step : 0; break;
    case CropMove::Right: dx = g.EndX + step <= Xmax ? step : 0; break;
    }
    if (dx == 0 && dy == 0) return false;
    g = {int16_t(g.StartX + dx), int16_t(g.StartY + dy), int16_t(g.EndX + dx), int16_t(g.EndY + dy)};
    b.StartX = text(g.StartX);
    b.StartY = text(g.StartY);
    b.EndX = text(g.EndX);
    b.EndY = text(g.EndY);
    return true;
}

bool CropCurrentDocument(const CropBoxes& b) {
    auto read = [](const QString& t) { return r(StringOps::DigitsToSingle(t)); };
    const int16_t width = read(b.Width), height = read(b.Height);
    int16_t sx = read(b.StartX), ex = read(b.EndX), sy = read(b.StartY), ey = read(b.EndY);
    inOrder(sx, ex);
    inOrder(sy, ey);
    if (width < 1 || height < 1) throw KorError::standard(9, "mdiCrop");

    const int16_t srcSlot = DocManagement::CurrentDoc;
    mdiDoc& src = DocManagement::Docs(srcSlot);
    const bool colour = src.ImageType == itColor;
    VBArray<float> work(0, width - 1, 0, height - 1), hue, sat;
    // Every plane is cut before a document is made: a region off the current
    // image ends here with the copy's own box.
    if (src.CopyFromFPDImageRegion(work, sx, sy, ex, ey) != 0) return false;
    if (colour) {
        hue = sat = VBArray<float>(0, width - 1, 0, height - 1);
        if (src.CopyFromHueImageRegion(hue, sx, sy, ex, ey) != 0) return false;
        if (src.CopyFromSatImageRegion(sat, sx, sy, ex, ey) != 0) return false;
    }

    const int16_t newSlot = DocManagement::CreateNewDocument(width, height, 0, src.ImageType);
    DocManagement::CopyDocAttributes(srcSlot, newSlot);
    mdiDoc& made = DocManagement::Docs(newSlot);
    made.AstrometrySet = false;
    made.ShiftWorldCoordinates(sx, sy);
    made.CopyToFPDImage(work);
    if (colour) {
        made.CopyToHueImage(hue);
        made.CopyToSatImage(sat);
    }
    made.SetCaption(QStringLiteral("[%1] Cropped from: [%2]").arg(made.Number).arg(src.Number));
    made.AddFITSHistory(QStringLiteral("Cropped"));
    DisplayPanel::get().UpdateDocList();
    made.DisplayImage(true, true, false, 0, 0);
    return true;
}

}  // namespace Geometry
