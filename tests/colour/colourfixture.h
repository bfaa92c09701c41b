// Window tests of the colour tools: colour documents made from red, green and
// blue planes with a chosen running Number, and their planes read back.
#pragma once
#include "../brightness/imagedocfixture.h"

class ColourToolTest : public ImageToolTest {
protected:
    // A colour document numbered `number` of red, green and blue planes,
    // statistics over the whole image, displayed so that MaxFPD is known.
    template <typename R, typename G, typename B>
    int16_t colour(int32_t number, int w, int h, R r, G g, B b) {
        DocManagement::DocCounter = number - 1;
        const int16_t s = create(itColor, int16_t(w), int16_t(h));
        VBArray<float> red = planeOf(w, h, r), green = planeOf(w, h, g), blue = planeOf(w, h, b);
        doc(s).Color_CombineRGBImages_to_LumHueSat(red, green, blue, 0, 0, 0, 1, 1, 1);
        doc(s).SetCaption(QStringLiteral("[%1] colour%1.fts").arg(number));
        doc(s).DisplayImage(true, false, false, 0, 0);
        doc(s).Ignore = 0;
        return s;
    }
    VBArray<float> sat(int16_t s) {
        VBArray<float> p;
        doc(s).CopyFromSatImage(p);
        return p;
    }
    VBArray<float> hue(int16_t s) {
        VBArray<float> p;
        doc(s).CopyFromHueImage(p);
        return p;
    }
};
