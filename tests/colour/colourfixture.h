// Window tests of the colour tools: colour documents made from red, green and
// blue planes with a chosen running Number, and their planes read back; the
// release an image window routes to the active tool and the marks of a tool.
#pragma once
#include <vector>

#include "../brightness/imagedocfixture.h"
#include "document/dochandle.h"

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
    // The release the image window routes to the active tool, at (x, y) of
    // the current document (button bits: 1 left, 4 middle).
    void release(float x, float y, int16_t button = 1) {
        mdiDoc& d = doc(DocManagement::CurrentDoc);
        if (button == 1) {
            d.XPixelUp = x;
            d.YPixelUp = y;
        }
        ToolManagement::CallMouseEntry(ToolManagement::ActiveTool, ToolManagement::MouseEvent::Release,
                                       DocHandle::current(), button, 0);
    }
    // The overlay marks of tool on document s, in table order.
    std::vector<GlyphEntry> marksOf(int16_t s, int32_t tool) {
        std::vector<GlyphEntry> out;
        for (const GlyphEntry& g : doc(s).Glyphs())
            if (g.InUse && g.Tool == tool) out.push_back(g);
        return out;
    }
};
