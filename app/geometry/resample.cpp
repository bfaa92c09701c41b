/*
 * Computes a resampled size from the percentage box or from the pixel boxes, and makes the
 * resampled copy. TakeOldSize must fill the old fields first, since both size functions read them.
 * Either size function then fills the new size, the scale factors and the new aspect, which the
 * readouts and ResampleCurrentDocument read. The resample copies the current document, transforms
 * it by the two scale factors, crops it to the new size and passes it to FinishResizedDocument.
 */
#include "geometry/resample.h"

#include <algorithm>

#include "document/dochandle.h"
#include "document/mdidoc.h"
#include "geometry/floatcanvas.h"
#include "geometry/newdocument.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace Geometry {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

int32_t whole(float v) { return NumberFormat::RoundToInt32(v); }

void refuse(const QString& text, const char* title) {
    Ui::get().msgBox(text, Ui::OKOnly, QString::fromLatin1(title));
}

}  // namespace

void TakeOldSize(ResampleSizes& s, const mdiDoc& doc) {
    s.OldWidth = doc.ImageWidth;
    s.OldHeight = doc.ImageHeight;
    s.OldAspect = doc.AspectRatio;
}

bool PercentNewSize(ResampleSizes& s, QString& box, bool square) {
    const float f = StringOps::PercentToSingle(box);
    // f is the box as a fraction, so the limits 0.1 and 10 stand for 10 % and 1000 %; on refusal
    // the box is reset and the old values stay.
    if (f < 0.1f) {
        box = QStringLiteral("10.0%");
        refuse(QStringLiteral("Cannot resample less than 10%."), "KOR4 advisory.");
        return false;
    }
    if (f > 10.0f) {
        box = QStringLiteral("1000%");
        refuse(QStringLiteral("Cannot resample more than 1000%."), "KOR4 advisory.");
        return false;
    }
    // p is the box's number on the percent scale, which is why the sizes below divide by 100.
    const float p = StringOps::TextToSingle(box);
    const float w = s.OldWidth, h = s.OldHeight, aspect = s.OldAspect;
    if (!square) {
        s.XScaleFactor = s.YScaleFactor = f;
        s.NewWidth = whole(w * p / 100);
        s.NewHeight = whole(h * p / 100);
    } else if (aspect < 1) {
        s.XScaleFactor = f;
        s.YScaleFactor = f / aspect;
        s.NewWidth = whole(w * p / 100);
        s.NewHeight = whole(h * p / aspect / 100);
    } else {
        s.YScaleFactor = f;
        s.XScaleFactor = f * aspect;
        s.NewWidth = whole(w * p * aspect / 100);
        s.NewHeight = whole(h * p / 100);
    }
    // Y/X x aspect: for aspect 0.5 that is 2 x 0.5 = 1, and without square pixels it stays the old
    // aspect.
    s.NewAspect = s.YScaleFactor / s.XScaleFactor * aspect;
    return true;
}

void PixelCountNewSize(ResampleSizes& s, QString& width, QString& height, bool square, bool& widthOn,
                       bool& heightOn) {
    widthOn = heightOn = true;
    // Without square pixels the boxes are taken as typed, and each scale is new over old: a width
    // of 640 going to 320 gives 0.5.
    if (!square) {
        s.NewWidth = NumberFormat::CInt(width);
        s.NewHeight = NumberFormat::CInt(height);
        s.XScaleFactor = float(double(s.NewWidth) / s.OldWidth);
        s.YScaleFactor = float(double(s.NewHeight) / s.OldHeight);
        s.NewAspect = s.YScaleFactor / s.XScaleFactor * s.OldAspect;
        return;
    }
    // An aspect of exactly 1 needs no change; both boxes stay enabled.
    if (s.OldAspect == 1) {
        s.XScaleFactor = s.YScaleFactor = 1;
        s.NewWidth = s.OldWidth;
        s.NewHeight = s.OldHeight;
        s.NewAspect = s.OldAspect;
    } else if (s.OldAspect > 1) {
        heightOn = false;
        s.XScaleFactor = s.OldAspect;
        s.YScaleFactor = 1;
        s.NewWidth = whole(float(s.OldWidth) * s.OldAspect);
        s.NewHeight = s.OldHeight;
        s.NewAspect = 1;
    } else {
        widthOn = false;
        s.XScaleFactor = 1;
        s.YScaleFactor = 1 / s.OldAspect;
        s.NewWidth = s.OldWidth;
        s.NewHeight = whole(float(s.OldHeight) * s.YScaleFactor);
        s.NewAspect = 1;
    }
    // The computed sizes are written back so the boxes show what will be made.
    width = QString::number(s.NewWidth);
    height = QString::number(s.NewHeight);
}

QString OldSizeReadout(const ResampleSizes& s) {
    return QStringLiteral("Original W: %1  H: %2").arg(s.OldWidth).arg(s.OldHeight) + kCRLF +
           QStringLiteral("         Aspect ratio: ") + NumberFormat::Format(s.OldAspect, QStringLiteral("#0.0000"));
}

QString NewSizeReadout(const ResampleSizes& s) {
    const QString percent = QStringLiteral("###0.00%");
    return QStringLiteral("New Scale  W: ") + NumberFormat::Format(s.XScaleFactor, percent) + QStringLiteral(" H: ") +
           NumberFormat::Format(s.YScaleFactor, percent) + kCRLF +
           QStringLiteral("    Size   W: %1  H: %2").arg(s.NewWidth).arg(s.NewHeight) + kCRLF +
           QStringLiteral("    Aspect ratio: ") + NumberFormat::Format(s.NewAspect, QStringLiteral("##0.0000"));
}

bool ResampleCurrentDocument(const ResampleSizes& s) {
    const int32_t nw = s.NewWidth, nh = s.NewHeight;
    // Checked on the 32-bit sizes before any document is made.
    if (nw > MaxImageSide || nh > MaxImageSide) {
        refuse(QStringLiteral("Cannot continue. The new image exceeds the maximum image size."), "Korvane advisory");
        return false;
    }
    if (nw < 1 || nh < 1) {
        refuse(QStringLiteral("Cannot continue. The new image must be at least one pixel wide and high."),
               "Korvane advisory");
        return false;
    }
    int32_t sourceNumber = 0;
    // sourceNumber receives the source document's number for the new caption.
    mdiDoc* copy = CopyOfCurrentDocument(sourceNumber);
    if (!copy) return false;
    mdiDoc& made = *copy;
    // A handle on the copy, so it can be checked again after events have run.
    const DocHandle handle = DocHandle::ofSlot(made.Tag);
    const float xs = s.XScaleFactor, ys = s.YScaleFactor;
    // When either side grows, the image is centred on a square canvas of side m, scaled about the
    // canvas centre and cropped about that centre: 100x80 going to 200x40 gives m 200, dx 0 and dy
    // 80, so rows 80 to 119 are kept.
    if (nw > s.OldWidth || nh > s.OldHeight) {
        // The canvas holds the old image as well as the new size, so a side that
        // shrinks while the other grows still fits.
        const int32_t m = std::max({nw, nh, int32_t(s.OldWidth), int32_t(s.OldHeight)});
        made.Geometry_FloatCenter(int16_t(m), int16_t(m), made.Median);
        if (!handle.alive()) return false;  // its display let events run
        made.Geometry_Transform(float(m) / 2, float(m) / 2, 0, 0, 0, xs, ys);
        const int32_t dx = (m - nw) / 2, dy = (m - nh) / 2;
        made.Geometry_Crop(int16_t(dx), int16_t(dy), int16_t(dx + nw - 1), int16_t(dy + nh - 1));
    } else if (nw == s.OldWidth && nh == s.OldHeight) {
        // The same size needs no crop.
        made.Geometry_Transform(0, 0, 0, 0, 0, xs, ys);
    } else {
        // Both sides shrink: scaling about the origin keeps the image at the top left, and the
        // crop keeps the top-left nw x nh.
        made.Geometry_Transform(0, 0, 0, 0, 0, xs, ys);
        made.Geometry_Crop(0, 0, int16_t(nw - 1), int16_t(nh - 1));
    }
    return FinishResizedDocument(made, QStringLiteral("Resampled to size: %1 x %2").arg(nw).arg(nh),
                                 QStringLiteral("Resampled from"), sourceNumber);
}

}  // namespace Geometry
