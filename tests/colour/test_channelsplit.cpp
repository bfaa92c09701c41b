// The channel split from the Color menu and the toolbar: documents made,
// their numbers, captions, HISTORY lines and planes; a Bayer image.
#include <algorithm>

#include "../brightness/imagedocfixture.h"
#include "colour/channeljoin.h"
#include "shell/dispatch.h"

namespace {

class SplitTest : public ImageToolTest {
protected:
    void SetUp() override {
        ImageToolTest::SetUp();
        // Registering the built commands lets Dispatch::Run find the Color menu names.
        Dispatch::RegisterBuiltCommands();
    }
    // At x = 0 and x = 1 this gives −15 and −5; the split planes hold these as 0, which the check
    // clamps to match.
    static float red(int x, int) { return float(10 * x - 15); }  // negative at x = 0, 1
    static float green(int, int y) { return float(100 - 30 * y); }
    static float blue(int x, int y) { return float((x * y) % 5) * 25.5f; }

    // Red, green and blue documents 1, 2 and 3 joined into document `number`;
    // its slot.
    int16_t joined(int32_t number) {
        const int16_t r = make(1, W, H, red), g = make(2, W, H, green), b = make(3, W, H, blue);
        // The counter is set one below `number` so that the join takes `number`: with 20, the
        // joined document is [20] and the split then numbers from 21.
        DocManagement::DocCounter = number - 1;
        return ChannelJoin::JoinRGB(DocHandle::ofSlot(r), DocHandle::ofSlot(g), DocHandle::ofSlot(b));
    }
    static constexpr int W = 6, H = 4;
};

}  // namespace

TEST_F(SplitTest, LuminanceAndChannelsInConsecutiveDocuments) {
    const int16_t src = joined(20);
    // Slot 4 follows the three channel documents in slots 1 to 3.
    ASSERT_EQ(src, 4);
    doc(src).FITSObject = "M42";
    VBArray<float> lumBefore, hueBefore;
    // The luminance and hue are kept from before the split, so the test can check that the split
    // leaves the source unchanged.
    doc(src).CopyFromFPDImage(lumBefore);
    doc(src).CopyFromHueImage(hueBefore);

    ASSERT_TRUE(Dispatch::Run("mnuColor2RGBW"));
    // Four new documents move the counter from 20 to 24.
    ASSERT_EQ(DocManagement::DocCounter, 24);
    // Each row gives the caption, the last HISTORY line and the expected pixel function; the
    // luminance is the largest channel, floored at 0.
    const struct {
        const char* caption;
        const char* history;
        float (*value)(int, int);
    } made[] = {
        {"[21] Luminance Channel of: [20]", "Luminance channel extracted",
         [](int x, int y) { return std::max({red(x, y), green(x, y), blue(x, y), 0.0f}); }},
        {"[22] Red Channel of: [20]", "Red channel extracted", red},
        {"[23] Green Channel of: [20]", "Green channel extracted", green},
        {"[24] Blue Channel of: [20]", "Blue channel extracted", blue},
    };
    for (int i = 0; i < 4; ++i) {
        // The new documents take slots src + 1 to src + 4 in the order luminance, red, green,
        // blue.
        mdiDoc& d = doc(int16_t(src + 1 + i));
        EXPECT_EQ(d.Caption(), made[i].caption);
        EXPECT_EQ(DocManagement::DocSlots[size_t(src + 1 + i)].Caption, made[i].caption);
        EXPECT_EQ(d.ImageType, itImageFrame);
        EXPECT_EQ(d.FITSObject, "M42");
        EXPECT_EQ(d.GetFITSHistory(d.FITSHistoryBound()), made[i].history);
        // The line before the extraction's own HISTORY line is the one the join added.
        EXPECT_EQ(d.GetFITSHistory(d.FITSHistoryBound() - 1), "Joined RGB Channels");
        const VBArray<float> p = plane(int16_t(src + 1 + i));
        ASSERT_EQ(p.ubound(1), W - 1);
        ASSERT_EQ(p.ubound(2), H - 1);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                EXPECT_NEAR(p(x, y), std::max(made[i].value(x, y), 0.0f), 1e-4)
                    << made[i].caption << " " << x << "," << y;
    }
    // The last document made, the blue one, becomes current.
    EXPECT_EQ(DocManagement::CurrentDoc, src + 4);
    EXPECT_EQ(plane(src).vec(), lumBefore.vec());
    VBArray<float> hueAfter;
    doc(src).CopyFromHueImage(hueAfter);
    EXPECT_EQ(hueAfter.vec(), hueBefore.vec());
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SplitTest, EachCommandMakesItsDocuments) {
    const int16_t src = joined(9);
    const struct {
        const char* command;
        std::vector<const char*> captions;
    } cases[] = {
        {"mnuColor2Grey", {"Luminance Channel of: [9]"}},
        {"mnuColor2RGB", {"Red Channel of: [9]", "Green Channel of: [9]", "Blue Channel of: [9]"}},
    };
    for (const auto& c : cases) {
        // The source is activated again because the previous command left the current document on
        // its last output.
        doc(src).Form_Activate();
        const int32_t before = DocManagement::DocCounter;
        ASSERT_TRUE(Dispatch::Run(c.command));
        ASSERT_EQ(DocManagement::DocCounter - before, int32_t(c.captions.size())) << c.command;
        for (size_t i = 0; i < c.captions.size(); ++i) {
            const int32_t n = before + 1 + int32_t(i);
            mdiDoc* d = nullptr;
            // Every slot is searched for the document with number n, rather than assuming the new
            // documents sit in consecutive slots.
            for (int16_t s = 1; s <= DocManagement::UBoundDocs(); ++s)
                if (DocManagement::DocOrNull(s) && doc(s).Number == n) d = &doc(s);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->Caption(), QStringLiteral("[%1] ").arg(n) + c.captions[i]);
        }
    }
}

// A Bayer image's hue and saturation are 2 x 2 placeholders: the conversion
// is refused and no document is made; the luminance alone still splits.
TEST_F(SplitTest, BayerImageSplitsOnlyItsLuminance) {
    const int16_t bayer = create(itBayer, 5, 4);
    doc(bayer).CopyToFPDImage(planeOf(5, 4, [](int x, int y) { return float(x * 7 + y); }));
    // Both RGB splits are refused; the counter stays at 1, which is the Bayer document alone.
    for (const char* command : {"mnuColor2RGB", "mnuColor2RGBW"}) {
        ASSERT_TRUE(Dispatch::Run(command));
        EXPECT_EQ(DocManagement::DocCounter, 1) << command;
    }
    const QString refused = "KOR for Windows|An error : Array has wrong number of elements occurred while R/G/B to "
                            "Lum/Hue/Sat.";
    // Each of the two refused commands shows one box.
    EXPECT_EQ(boxes(), (std::vector<QString>{refused, refused}));
    ASSERT_TRUE(Dispatch::Run("mnuColor2Grey"));
    ASSERT_EQ(DocManagement::DocCounter, 2);
    EXPECT_EQ(doc(DocManagement::CurrentDoc).Caption(), "[2] Luminance Channel of: [1]");
    // The grey split copies the Bayer luminance plane value for value.
    EXPECT_EQ(plane(DocManagement::CurrentDoc).vec(), plane(bayer).vec());
}
