#include "cameraraw/mosaiccommands.h"

#include "cameraraw/clsmosaicdemosaic.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "ui/ui.h"

namespace MosaicDemosaic {

namespace {

void advise(const QString& text, const QString& title = QStringLiteral("Korvane advisory")) {
    Ui::get().msgBox(text, Ui::OKOnly, title);
}

bool imagesOpen() {
    if (DocManagement::FirstOpenDoc() != 0) return true;
    advise(QStringLiteral("No images are open."), QStringLiteral("Korvane advisory>"));
    return false;
}

struct Planes {
    VBArray<float> Lum, hue, Sat;
};

Planes planesOf(mdiDoc& d) {
    Planes p;
    d.CopyFromFPDImage(p.Lum);
    d.CopyFromHueImage(p.hue);
    d.CopyFromSatImage(p.Sat);
    return p;
}

// A new document of `type`, a full copy of the source, that receives the
// engine's planes and its caption, and is shown.
void newDocument(int16_t srcSlot, int32_t type, const Planes& p, int32_t finalType, const QString& captionEnd) {
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, type);
    if (slot == 0) return;  // the table has shown why
    DocManagement::CopyDocument(srcSlot, slot);
    mdiDoc& src = DocManagement::Docs(srcSlot);
    mdiDoc& made = DocManagement::Docs(slot);
    made.CopyToFPDImage(p.Lum);
    made.CopyToHueImage(p.hue);
    made.CopyToSatImage(p.Sat);
    made.ImageType = finalType;
    made.SetCaption(QStringLiteral("[") + QString::number(made.Number) + QStringLiteral("] ") + src.OriginalFileName +
                    captionEnd);
    DocManagement::SetMenusForImageType(made.ImageType);
    made.DisplayImage(true, false, false, 0, 0);
    DisplayPanel::get().UpdateDocList();
}

// How the window captions a layout: the class's "GRGB" is the option "GRBG".
QString layoutCaption(const QString& cfa) { return cfa == QLatin1String("GRGB") ? QStringLiteral("GRBG") : cfa; }

}  // namespace

void ColorToBayer(clsMosaicDemosaic& tool, const QString& MosaicCFA) {
    if (!imagesOpen()) return;
    if (MosaicCFA.isEmpty()) {
        advise(QStringLiteral("Select an active CFA option."));
        return;
    }
    const int16_t srcSlot = DocManagement::CurrentDoc;
    mdiDoc& src = DocManagement::Docs(srcSlot);
    // Without hue and saturation planes there is no colour to sample.
    if (src.ImageType != itColor) {
        advise(QStringLiteral("Color --> Bayer needs a color image."));
        return;
    }
    Planes p = planesOf(src);
    // The colour factors play no part in a mosaic.
    tool.RedFactor(1.0f);
    tool.BluFactor(1.0f);
    tool.Gamma(1.0f);
    tool.CFAType(MosaicCFA);
    tool.Mosaic(p.Lum, p.hue, p.Sat);
    newDocument(srcSlot, src.ImageType, p, itImageFrame, MosaicCFA + QStringLiteral(" Mosaic"));
}

void BayerToColor(clsMosaicDemosaic& tool, const QString& DemosaicCFA, const QString& DemosaicMethod,
                  const ColorFactors& factors) {
    if (!imagesOpen()) return;
    if (DemosaicMethod.isEmpty()) {
        advise(QStringLiteral("Select an active interpolation option."));
        return;
    }
    if (DemosaicCFA.isEmpty()) {
        advise(QStringLiteral("Select an active CFA option."));
        return;
    }
    const int16_t srcSlot = DocManagement::CurrentDoc;
    Planes p = planesOf(DocManagement::Docs(srcSlot));
    tool.RedPreMultiplier(factors.RedPreMultiplier);
    tool.BluPreMultiplier(factors.BluPreMultiplier);
    tool.RedFactor(factors.RedFactor);
    tool.BluFactor(factors.BluFactor);
    tool.NoiseFactor(1.0f);
    tool.Gamma(1.0f);
    tool.CFAType(DemosaicCFA);
    tool.DeMotype(DemosaicMethod);
    // A refusal would leave the source's planes, which a grey source cannot show as colour.
    if (!tool.DeMosaic(p.Lum, p.hue, p.Sat)) {
        advise(QStringLiteral("The %1 interpolation is not available for %2.")
                   .arg(DemosaicMethod, layoutCaption(DemosaicCFA)));
        return;
    }
    newDocument(srcSlot, itColor, p, itColor, DemosaicCFA + QStringLiteral(" DeMosaic"));
}

}  // namespace MosaicDemosaic
