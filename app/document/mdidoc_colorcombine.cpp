// The colour document's value, hue and saturation planes from three colour planes.
#include "binder/binder.h"
#include "mdidoc.h"
#include "procerror.h"
#include "ui/ui.h"

namespace {
// This binds the library export by name, and it returns 0 on success.
const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, float, float, float, float, float, float,
                             SAFEARRAY**, SAFEARRAY**, SAFEARRAY**)>
    fpColor_CombineRGBImages_to_LumSatHue{"libkor32fp.so", "fpColor_CombineRGBImages_to_LumSatHue"};
}

// The output planes take the document's Xmax by Ymax size, not the input's. On a non-zero status
// only a message is shown, and the document's planes are left unchanged.
void mdiDoc::Color_CombineRGBImages_to_LumHueSat(VBArray<float>& RedImage, VBArray<float>& GrnImage,
                                                 VBArray<float>& BluImage, float RedSky, float GrnSky, float BluSky,
                                                 float RedRat, float GrnRat, float BluRat) {
    VBArray<float> lum, sat, hue;
    for (auto* p : {&lum, &sat, &hue}) p->redim2(0, Xmax, 0, Ymax);
    const int32_t status =
        fpColor_CombineRGBImages_to_LumSatHue(RedImage.ppsa(), GrnImage.ppsa(), BluImage.ppsa(), RedSky, GrnSky,
                                              BluSky, RedRat, GrnRat, BluRat, lum.ppsa(), sat.ppsa(), hue.ppsa());
    if (status != 0) {
        Ui::get().msgBox(KOR::FPStatusText(status), Ui::OKOnly, QStringLiteral("KOR for Windows"));
        return;
    }
    // The library returns luminance, saturation and hue in that order, and each goes to its own
    // document plane.
    CopyToFPDImage(lum);
    CopyToHueImage(hue);
    CopyToSatImage(sat);
}
