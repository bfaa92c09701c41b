// The Butterworth FFT Filter window, offscreen with the scripted Ui: its
// working size and radius limits, its rows and resets, and Apply's results,
// refusals and Cancel.
#include <QTimer>

#include "../document/windowfixture.h"
#include "multiscale/mdiautofilter.h"
#include "base/mdistat.h"

namespace {

using W = mdiAutoFilter;

class AutoFilterWindow : public WindowTest {
protected:
    // Unloads the filter window first and then the status window, before the base teardown, so
    // that neither window carries over into the next test.
    void TearDown() override {
        W::unload();
        mdiStat::unload();
        WindowTest::TearDown();
    }
    // Copies the document's floating-point plane into a new array and returns it. The slot is the
    // document number that doc() accepts.
    VBArray<float> plane(int16_t slot) {
        VBArray<float> a;
        doc(slot).CopyFromFPDImage(a);
        return a;
    }
    // Reads the history entry at the upper bound of the document's FITS history. The tests compare
    // it with the line that Apply is expected to add.
    QString lastHistory(int16_t slot) { return doc(slot).GetFITSHistory(doc(slot).FITSHistoryBound()); }
};

TEST_F(AutoFilterWindow, SizesAndRadiusLimitsFollowTheImage) {
    struct Case {
        int16_t w, h;
        int N, max, def;
        bool advisory;
    };
    // Each row is width, height, FFT size, radius maximum, default radius and whether the size
    // advisory appears. For example, 2000 x 1000 works at 2048 with limit 512 and default 64, and
    // 100 x 50 works at 128 with limit 32 and default 4.
    const Case cases[] = {{2000, 1000, 2048, 512, 64, false}, {3000, 3000, 4096, 1024, 128, true},
                          {40, 40, 64, 40, 16, false},        {100, 50, 128, 32, 4, false}};
    // Each case makes a new current image, clears the recorded Ui calls and unloads the window at
    // the end, so the next showForm builds the window again for the new size.
    for (const Case& c : cases) {
        create(itImageFrame, c.w, c.h);
        // Clearing here means that boxes() sees only what showForm itself raises for this image.
        ui.calls.clear();
        W& w = W::showForm();
        EXPECT_EQ(w.FFTSize, c.N) << c.w;
        EXPECT_EQ(w.RadiusMax, c.max) << c.w;
        EXPECT_EQ(w.RadiusDefault, c.def) << c.w;
        EXPECT_EQ(w.hsbParam_1->maximum(), c.max);
        EXPECT_EQ(w.txtParam_2->text(), QString::number(c.def));
        // Among these cases only the 3000 x 3000 image, worked at 4096, raises the advisory box.
        EXPECT_EQ(boxes(), c.advisory ? std::vector<QString>{"KOR for Windows|Image is too large. Maximum size is 2048 x 2048"}
                                      : std::vector<QString>{});
        W::unload();
    }
}

TEST_F(AutoFilterWindow, TypedValuesShapeResetsAndReinitialisation) {
    create(itImageFrame, 40, 40);
    W& w = W::showForm();
    EXPECT_EQ(w.windowTitle(), "Butterworth FFT Filter");
    EXPECT_TRUE(ToolManagement::AutoFilterLoaded);
    w.txtParam_0->setText("15");
    // Key code 13 acts as Enter. The typed 15 is cut to 10, and the exponent follows as twice the
    // order: 20.
    w.txtParam_KeyPress(0, 13);
    EXPECT_EQ(w.txtParam_0->text(), "10");
    EXPECT_EQ(w.FilterExponent, 20);
    w.txtParam_4->setText("0");
    // Losing focus with 0 in the fourth field raises the value to 1.
    w.txtParam_LostFocus(4);
    EXPECT_EQ(w.txtParam_4->text(), "1");
    w.txtParam_3->setText("0.5");
    w.txtParam_KeyPress(3, 13);
    w.txtParam_4->setText("3");
    w.txtParam_KeyPress(4, 13);
    w.hsbParam_1->setValue(30);

    // Switching to band-pass resets the order to 1 and both radii to this image's default of 16,
    // dropping the bar's 30. Fields 3 and 4 keep 0.5 and 3, and the exponent returns to 2.
    w.optShape_2->click();
    EXPECT_EQ(w.FilterType, 3);
    EXPECT_EQ(w.fraParam_1->title(), "Band-pass radius");
    EXPECT_FALSE(w.fraParam_2->isHidden());
    EXPECT_EQ(w.txtParam_0->text(), "1");
    EXPECT_EQ(w.Params[1].value, 16.0f);
    EXPECT_EQ(w.Params[2].value, 16.0f);
    EXPECT_EQ(w.Params[3].value, 0.5f);
    EXPECT_EQ(w.Params[4].value, 3.0f);
    EXPECT_EQ(w.FilterExponent, 2);

    // Another image becomes current: activation starts afresh.
    create(itImageFrame, 2000, 1000);
    // Activation is called directly with the 2000 x 1000 image current. It goes back to low-pass,
    // takes that image's default radius of 64, and sets field 3 to 0 and field 4 to 1.
    w.Form_Activate();
    EXPECT_EQ(w.FilterType, 1);
    EXPECT_TRUE(w.fraParam_2->isHidden());
    EXPECT_EQ(w.fraParam_1->title(), "Low-pass radius");
    EXPECT_EQ(w.Params[1].value, 64.0f);
    EXPECT_EQ(w.Params[3].value, 0.0f);
    EXPECT_EQ(w.Params[4].value, 1.0f);
    EXPECT_EQ(w.hsbParam_4->value(), 100);
}

// A half order typed at the bar's rounded position stays as typed; the next
// redraw makes the exponent odd, and the band-pass mask stays within 0..1.
TEST_F(AutoFilterWindow, OddExponentKeepsTheBandMaskInRange) {
    create(itImageFrame, 40, 40);
    W& w = W::showForm();
    w.optShape_2->click();
    // Placing the order bar at 2 first means that typing 2.5, which rounds to the same bar
    // position, moves no bar and causes no redraw, so the exponent stays 4.
    w.hsbParam_0->setValue(2);
    w.txtParam_0->setText("2.5");
    w.txtParam_KeyPress(0, 13);
    EXPECT_EQ(w.hsbParam_0->value(), 2);
    EXPECT_EQ(w.FilterExponent, 4);
    // A radius change redraws the plot, and the exponent is recomputed from the typed 2.5, giving
    // the odd value 5.
    w.hsbParam_1->setValue(10);
    EXPECT_EQ(w.FilterExponent, 5);
    // Generate builds FilterMask with that odd exponent in band-pass, and every gain must lie in
    // 0..1.
    ASSERT_TRUE(w.Generate());
    for (float g : w.FilterMask.vec()) {
        ASSERT_GE(g, 0.0f);
        ASSERT_LE(g, 1.0f);
    }
}

TEST_F(AutoFilterWindow, ApplyMakesTheCroppedResultAndCloses) {
    // The counter is set around create so that the source is numbered 7 and the result 12, which
    // are the two numbers in the expected caption.
    DocManagement::DocCounter = 6;
    const int16_t src = create(itImageFrame, 100, 50);
    doc(src).CopyToFPDImage(planeOf(100, 50, [](int x, int y) { return float((x * 5 + y * 3) % 11); }));
    DocManagement::DocCounter = 11;
    // Makes the source the current document, which is the one the window reads when it opens.
    DocManagement::CurrentDoc = src;
    W& w = W::showForm();
    // Clicking Apply runs the filter, makes a new current document and unloads the window.
    w.cmdApply->click();
    EXPECT_FALSE(ToolManagement::AutoFilterLoaded);
    const int16_t made = DocManagement::CurrentDoc;
    ASSERT_NE(made, src);
    EXPECT_EQ(doc(made).Caption(), "[12] Low-Pass Filtered [7]");
    // The filter works at size 128 for this image, yet the result comes back cropped to the
    // source's 100 x 50.
    EXPECT_EQ(doc(made).ImageWidth, 100);
    EXPECT_EQ(doc(made).ImageHeight, 50);
    EXPECT_EQ(lastHistory(made), "Low-pass Butterworth filter applied");
    // The run must raise no Ui message at all.
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(AutoFilterWindow, ColourKeepsHueAndSaturationAndBandStopHistory) {
    const int16_t src = create(itColor, 32, 32);
    const VBArray<float> hue = planeOf(32, 32, [](int x, int) { return float(x * 10); });
    const VBArray<float> sat = planeOf(32, 32, [](int, int y) { return float(y) / 32.0f; });
    doc(src).CopyToFPDImage(planeOf(32, 32, [](int x, int y) { return float(x + y); }));
    doc(src).CopyToHueImage(hue);
    doc(src).CopyToSatImage(sat);
    W& w = W::showForm();
    // Shape 3 is band-stop, as the history line below confirms.
    w.optShape_3->click();
    w.cmdApply_Click();
    const int16_t made = DocManagement::CurrentDoc;
    ASSERT_NE(made, src);
    EXPECT_EQ(doc(made).ImageType, itColor);
    // The hue and saturation planes of the result must equal the source's planes value for value.
    VBArray<float> p;
    doc(made).CopyFromHueImage(p);
    EXPECT_EQ(p.vec(), hue.vec());
    doc(made).CopyFromSatImage(p);
    EXPECT_EQ(p.vec(), sat.vec());
    EXPECT_EQ(lastHistory(made), "Band-stop Butterworth filter applied");
}

TEST_F(AutoFilterWindow, RefusalsAndCancel) {
    // 4097 is one past the 4096 working size, so Apply refuses this image.
    const int16_t big = create(itImageFrame, 4097, 8);
    W& w = W::showForm();
    ui.calls.clear();
    // The refusal shows one box and makes no document. The window stays loaded and enabled, is not
    // busy, and the big image stays current.
    w.cmdApply_Click();
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|Image too large"});
    EXPECT_TRUE(ToolManagement::AutoFilterLoaded);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(w.Busy);
    EXPECT_EQ(DocManagement::CurrentDoc, big);

    create(itImageFrame, 64, 64);
    // The counter before the run. A cancelled run must leave it unchanged, so no document is
    // numbered.
    const int16_t made = DocManagement::DocCounter;
    w.Form_Activate();
    EXPECT_EQ(w.FFTSize, 64);
    // The zero-delay timer fires at the first event-loop yield inside Apply. By then the status
    // window is loaded, so its Cancel can be clicked.
    QTimer::singleShot(0, [] {
        if (mdiStat* s = mdiStat::ifLoaded()) s->cmdCancel_Click();
    });
    w.cmdApply_Click();
    EXPECT_EQ(DocManagement::DocCounter, made);
    // Even after Cancel, Apply unloads the filter window.
    EXPECT_FALSE(ToolManagement::AutoFilterLoaded);
}

}  // namespace
