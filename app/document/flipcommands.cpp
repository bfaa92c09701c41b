#include "flipcommands.h"

#include <cstdint>

#include "binder/binder.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "safearray/vbarray.h"

namespace ArrayOps {
namespace {

constexpr const char* kKor32fp = "libkor32fp.so";
const binder::Export<int32_t(SAFEARRAY**)> fpMirX{kKor32fp, "fpMirX"};
const binder::Export<int32_t(SAFEARRAY**)> fpMirY{kKor32fp, "fpMirY"};
const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpRotR{kKor32fp, "fpRotR"};
const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpRotL{kKor32fp, "fpRotL"};

enum class Mirror { X, Y, Both };
enum class Turn { CW, CCW };

// The planes a command turns: the float plane, and hue and saturation of a
// colour document.
void fromFPD(mdiDoc& d, VBArray<float>& a) { d.CopyFromFPDImage(a); }
void fromHue(mdiDoc& d, VBArray<float>& a) { d.CopyFromHueImage(a); }
void fromSat(mdiDoc& d, VBArray<float>& a) { d.CopyFromSatImage(a); }
void toFPD(mdiDoc& d, const VBArray<float>& a) { d.CopyToFPDImage(a); }
void toHue(mdiDoc& d, const VBArray<float>& a) { d.CopyToHueImage(a); }
void toSat(mdiDoc& d, const VBArray<float>& a) { d.CopyToSatImage(a); }

struct Plane {
    void (*from)(mdiDoc&, VBArray<float>&);
    void (*to)(mdiDoc&, const VBArray<float>&);
};
constexpr Plane kFloatPlane{fromFPD, toFPD};
constexpr Plane kColourPlanes[] = {{fromFPD, toFPD}, {fromHue, toHue}, {fromSat, toSat}};

template <typename F>
void forEachPlane(int32_t imageType, F f) {
    if (imageType == itColor) {
        for (const Plane& p : kColourPlanes) f(p);
    } else {
        f(kFloatPlane);
    }
}

QString captionOf(const mdiDoc& made, const mdiDoc& src, const char* text) {
    return QStringLiteral("[") + QString::number(made.Number) + QString::fromLatin1(text) +
           QString::number(src.Number) + QStringLiteral("]");
}

void finishFlipped(mdiDoc& made, const mdiDoc& src, const char* captionText, const char* history) {
    made.SetCaption(captionOf(made, src, captionText));
    made.AddFITSHistory(QString::fromLatin1(history));
    DisplayPanel::get().UpdateDocList();
}

// The current document and a new one of its type, extents exchanged or not;
// the new one becomes current, so the source is remembered by its slot.
struct Pair {
    int16_t srcSlot, newSlot;
    mdiDoc& src;
    mdiDoc& made;
};

Pair newFromCurrent(bool exchangeExtents) {
    const int16_t srcSlot = DocManagement::CurrentDoc;
    mdiDoc& src = DocManagement::Docs(srcSlot);
    if (exchangeExtents)
        DocManagement::CreateNewDocument(src.ImageHeight, src.ImageWidth, 0, src.ImageType);
    else
        DocManagement::CreateNewDocument(src.ImageWidth, src.ImageHeight, 0, src.ImageType);
    const int16_t newSlot = DocManagement::CurrentDoc;
    return {srcSlot, newSlot, src, DocManagement::Docs(newSlot)};
}

void mirror(Mirror how, const char* captionText, const char* history) {
    auto [srcSlot, newSlot, src, made] = newFromCurrent(false);
    const int32_t type = src.ImageType;
    DocManagement::CopyDocument(srcSlot, newSlot);
    MirrorPlateSolution(made, how != Mirror::Y, how != Mirror::X);
    made.DropWorldCoordinates();

    VBArray<float> work;
    // Structured bindings are named through init-captures: clang before 16
    // refuses to capture them.
    forEachPlane(type, [&, &src = src, &made = made](const Plane& p) {
        p.from(src, work);
        // The library tests the plane itself; its status adds nothing here.
        if (how != Mirror::Y) fpMirX(work.ppsa());
        if (how != Mirror::X) fpMirY(work.ppsa());
        p.to(made, work);
    });

    finishFlipped(made, src, captionText, history);
    if (how == Mirror::Both)
        made.DisplayImage(false, true, false, 0, 0);
    else
        made.DisplayImage(true, false, false, 0, 0);
}

void quarterTurn(Turn how, const char* captionText, const char* history) {
    auto [srcSlot, newSlot, src, made] = newFromCurrent(true);
    const int32_t type = src.ImageType;

    VBArray<float> work;
    VBArray<float> turned(0, src.Ymax, 0, src.Xmax);
    forEachPlane(type, [&, &src = src, &made = made](const Plane& p) {
        p.from(src, work);
        if (how == Turn::CW)
            fpRotR(work.ppsa(), turned.ppsa());
        else
            fpRotL(work.ppsa(), turned.ppsa());
        p.to(made, turned);
    });

    DocManagement::CopyDocAttributes(srcSlot, newSlot);
    made.Xmax = src.Ymax;
    made.Ymax = src.Xmax;
    made.ImageWidth = src.ImageHeight;
    made.ImageHeight = src.ImageWidth;
    made.PixelWidth = src.PixelHeight;
    made.PixelHeight = src.PixelWidth;
    made.AspectRatio = made.PixelWidth / made.PixelHeight;
    made.AstrometrySet = false;
    made.DropWorldCoordinates();
    made.PixelSizeGuessed = src.PixelSizeGuessed;

    finishFlipped(made, src, captionText, history);
    made.DisplayImage(false, true, false, 0, 0);
}

}  // namespace

void MirrorPlateSolution(mdiDoc& doc, bool rowsReversed, bool columnsReversed) {
    // Without a focal length the constants map no pixel; nothing to keep.
    if (!doc.AstrometrySet || doc.FocalLength == 0) return;
    // Plate coordinates as the solve forms them: pixel size in mm over the
    // focal length. Pixel n of a reversed axis is pixel last - n before, so
    // the axis's constants change sign and the offsets take their value at
    // the last pixel.
    auto reverse = [&doc](double& xiConstant, double& etaConstant, double pixelSize, int16_t lastPixel) {
        const double last = pixelSize / 1000 * lastPixel / doc.FocalLength;
        doc.AstromC += xiConstant * last;
        doc.AstromF += etaConstant * last;
        xiConstant = -xiConstant;
        etaConstant = -etaConstant;
    };
    if (rowsReversed) reverse(doc.AstromB, doc.AstromE, doc.PixelHeight, doc.Ymax);
    if (columnsReversed) reverse(doc.AstromA, doc.AstromD, doc.PixelWidth, doc.Xmax);
}

void FlipImage() { mirror(Mirror::X, "] Flipped: [", "Mirrored about X-axis"); }
void FlopImage() { mirror(Mirror::Y, "] Flopped: [", "Mirrored about Y-axis"); }
void Rotate180() { mirror(Mirror::Both, "] Rotated 180: [", "Rotated 180 degrees"); }
void Rotate90CW() { quarterTurn(Turn::CW, "] Rotated 90 CW: [", "Rotated 90 degrees CW"); }
void Rotate90CCW() { quarterTurn(Turn::CCW, "] Rotated 90 CCW: [", "Rotated 90 degrees CCW"); }

}  // namespace ArrayOps
