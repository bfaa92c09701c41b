// The two commands of the mosaic and demosaic tool window: each copies the
// current document's planes, runs the tool's engine on the copies and only
// then makes a new document from the result, so a refusal or an error of the
// engine leaves every document as it was and creates nothing. Errors of the
// engine reach the caller untrapped.
#pragma once
#include <QString>

class clsMosaicDemosaic;

namespace MosaicDemosaic {

// "Color --> Bayer": the current colour image sampled in the layout
// MosaicCFA into a new grey document "[n] <file><layout> Mosaic".
void ColorToBayer(clsMosaicDemosaic& tool, const QString& MosaicCFA);

// The four colour factors of the window.
struct ColorFactors {
    float RedPreMultiplier = 1.0f, BluPreMultiplier = 1.0f, RedFactor = 1.0f, BluFactor = 1.0f;
};

// "Bayer -> Color": the current document's value plane, taken as a mosaic in
// the layout DemosaicCFA, interpolated by DemosaicMethod into a new colour
// document "[n] <file><layout> DeMosaic".
void BayerToColor(clsMosaicDemosaic& tool, const QString& DemosaicCFA, const QString& DemosaicMethod,
                  const ColorFactors& factors);

}  // namespace MosaicDemosaic
