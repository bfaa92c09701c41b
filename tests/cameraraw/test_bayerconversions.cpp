// The Bayer conversion settings window, the conversions between colour and
// Bayer-array documents, and the two windows that drive them.
#include <QFile>
#include <array>

#include "cameraraw/bayertype.h"
#include "cameraraw/frmbayersettings.h"
#include "cameraraw/frmsetasbayer.h"
#include "cameraraw/mdicreatecolorfrombayer.h"
#include "fileio/openimages.h"
#include "rawfixture.h"
#include "settings/settingsstore.h"

namespace {

QString stored(const char* key, const QString& section = QStringLiteral("BayerSettings")) {
    return Settings::GetSetting(section, QString::fromLatin1(key), QStringLiteral("<none>"));
}

// Every test starts with an empty settings store and ends with the tool window unloaded and the
// raw-image globals cleared, so nothing carries over between tests.
class BayerTest : public RawTest {
protected:
    void SetUp() override {
        RawTest::SetUp();
        // Removing the store file means the windows read their defaults rather than values saved
        // by an earlier test.
        QFile::remove(Settings::StorePath());
        KOR::ResetStartupSettings();
        // ResetStartupSettings runs after RawTest::SetUp set these, so the method, balance and
        // scales are set again.
        KOR::DeBayerMethod = DSLR::dbBilinear;
        KOR::WhiteBalance = DSLR::wbScaleFactors;
        KOR::RedScale = KOR::GreenScale = KOR::BlueScale = 1.0f;
    }
    void TearDown() override {
        // Unloading the single tool window makes the next get() build a fresh one; DSLRData and
        // SelectedFileName are cleared because the tool-window test fills them.
        mdiCreateColorfromBayer::unload();
        KOR::ResetStartupSettings();
        KOR::DSLRData = DSLR::DSLRDataRecord{};
        KOR::SelectedFileName.clear();
        RawTest::TearDown();
    }

    // A colour document of the given red, green and blue planes.
    int16_t colour(VBArray<float> r, VBArray<float> g, VBArray<float> b) {
        // VBArray bounds are inclusive, so a plane from planeOf(6, 4) has ubounds 5 and 3, giving
        // a 6 x 4 document.
        const int16_t s = create(itColor, int16_t(r.ubound(1) + 1), int16_t(r.ubound(2) + 1));
        doc(s).Color_CombineRGBImages_to_LumHueSat(r, g, b, 0, 0, 0, 1, 1, 1);
        return s;
    }
    std::array<VBArray<float>, 3> rgbOf(int16_t s) {
        // Xmax and Ymax serve as inclusive upper bounds, so each plane spans 0..w by 0..h.
        const int w = doc(s).Xmax, h = doc(s).Ymax;
        std::array<VBArray<float>, 3> p{VBArray<float>(0, w, 0, h), VBArray<float>(0, w, 0, h),
                                        VBArray<float>(0, w, 0, h)};
        doc(s).Color_ConvertLumHueSat_to_RGBImages(p[0], p[1], p[2]);
        return p;
    }
    static VBArray<float> plane(mdiDoc& d) {
        VBArray<float> p;
        d.CopyFromFPDImage(p);
        return p;
    }
};

// ---- The settings window ----

TEST_F(BayerTest, EmptyStoreShowsTheReadDefaultsNotTheBuiltInOnes) {
    // An arbitrary prior value shows that Form_Load claims the active tool and closing hands back
    // the earlier one.
    ToolManagement::ActiveTool = 42;
    frmBayerSettings w;
    w.Form_Load();
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttBayerSettings);
    EXPECT_TRUE(w.optConversionMethod_1->isChecked());
    EXPECT_TRUE(w.optWhiteBalance_1->isChecked());
    EXPECT_TRUE(w.chkUseColorSmooth->isChecked());
    // These are the defaults read from an empty store; the built-in values written after Defaults
    // (0.01 and 1.4) differ.
    EXPECT_EQ(w.txtLoPoint->text(), "0.005");
    EXPECT_EQ(w.txtSkyPoint->text(), "0.2");
    EXPECT_EQ(w.txtHiPoint->text(), "0.995");
    EXPECT_EQ(w.txtGamma->text(), "2.2");
    EXPECT_EQ(w.optWhiteBalance_5->text(), "No conversion. Display raw Bayer array");
    w.close();
    EXPECT_EQ(ToolManagement::ActiveTool, 42);
}

// "Done" and the close box save alike: the chosen option's boxes, the shared
// globals otherwise as Defaults left them.
TEST_F(BayerTest, DefaultsThenDoneOrTheCloseBoxStoresTheBuiltInValues) {
    // Both ways of closing are run; the store is cleared on each pass so values from the first
    // pass cannot satisfy the second.
    for (bool closeBox : {false, true}) {
        QFile::remove(Settings::StorePath());
        frmBayerSettings w;
        w.Form_Load();
        w.cmdReset->click();
        if (closeBox)
            w.close();
        else
            w.cmdDone->click();
        const std::vector<std::pair<const char*, const char*>> expected{
            {"deBayerMethod", "1"}, {"WhiteBalance", "1"}, {"LoPoint", "0.01"},   {"SkyPoint", "0.2"},
            {"HiPoint", "0.995"},   {"Gamma", "1.4"},      {"Red_Scale", "0"},    {"Green_Scale", "1"},
            {"Blue_Scale", "0"},    {"ColorSmooth", "0"},  {"SmoothRadius", "1"}, {"BayerConversion", "0"},
        };
        for (const auto& [key, value] : expected) EXPECT_EQ(stored(key), value) << key << " close box " << closeBox;
        // Defaults also turns on calibration while loading.
        EXPECT_TRUE(KOR::CalibrateWhileLoading);
    }
}

TEST_F(BayerTest, ScaleFactorOptionSavesItsBoxesAndLeavesGreen) {
    frmBayerSettings w;
    w.Form_Load();
    // Clicking the option sets the balance globals at once; the scales change only on Save.
    w.optWhiteBalance_3->click();
    EXPECT_EQ(KOR::WhiteBalance, 3);
    EXPECT_EQ(KOR::ScaleFactorWhiteBalance, 1);
    EXPECT_EQ(KOR::AutoWhiteBalance, 0);
    w.txtRedScale->setText("1.5");
    w.txtBluScale->setText("0.75");
    // Green has no box here, so whatever the global holds is what Save stores.
    KOR::GreenScale = 0.3f;
    w.cmdSave->click();
    EXPECT_EQ(KOR::RedScale, 1.5f);
    EXPECT_EQ(KOR::BlueScale, 0.75f);
    EXPECT_EQ(KOR::GreenScale, 0.3f);
    EXPECT_EQ(KOR::BayerGamma, 1.4f);  // the locked box Defaults filled
    EXPECT_EQ(stored("Green_Scale"), "0.3");
    EXPECT_EQ(stored("WhiteBalance"), "3");
}

TEST_F(BayerTest, WhitePointOutOfRangeIsUsedUntilReadBack) {
    {
        frmBayerSettings w;
        w.Form_Load();
        // 0.5 is accepted and stored by Save; only CmdRecall's reading back brings the value to
        // 0.995.
        w.txtHiPoint->setText("0.5");
        w.cmdSave->click();
        EXPECT_EQ(KOR::HiPoint, 0.5f);
        EXPECT_EQ(stored("HiPoint"), "0.5");
        w.CmdRecall->click();
        EXPECT_EQ(KOR::HiPoint, 0.995f);
        EXPECT_EQ(w.txtHiPoint->text(), "0.995");
    }
}

TEST_F(BayerTest, OptionsFourAndFiveChangeNothingUntilSaved) {
    frmBayerSettings w;
    w.Form_Load();
    // The globals are gathered as doubles so one vector comparison covers their mixed types.
    const auto globals = [] {
        return std::vector<double>{double(KOR::WhiteBalance), double(KOR::RedScale), double(KOR::GreenScale),
                                   double(KOR::BlueScale),    double(KOR::BayerGamma), double(KOR::AutoWhiteBalance),
                                   double(KOR::NoWhiteBalance)};
    };
    const auto before = globals();
    w.optWhiteBalance_4->click();
    w.optWhiteBalance_5->click();
    EXPECT_EQ(globals(), before);
    // Save applies the last option clicked, so WhiteBalance becomes 5.
    w.cmdSave->click();
    EXPECT_EQ(KOR::WhiteBalance, 5);
}

// A stored method without an option selects none and is saved back as it was.
TEST_F(BayerTest, StoredMethodWithoutAnOptionIsKept) {
    // The window has options 0 to 3 only, so method 4 matches none of them.
    Settings::SaveSetting("BayerSettings", "deBayerMethod", "4");
    frmBayerSettings w;
    w.Form_Load();
    for (QRadioButton* b : {w.optConversionMethod_0, w.optConversionMethod_1, w.optConversionMethod_2,
                            w.optConversionMethod_3})
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    w.cmdDone->click();
    EXPECT_EQ(stored("deBayerMethod"), "4");
}

TEST_F(BayerTest, ParametersReportListsTheGlobals) {
    frmBayerSettings w;
    w.Form_Load();
    w.cmdReset->click();
    // After Defaults the report lists each global on its own CRLF-separated line, with calibration
    // shown as True.
    w.ParametersToMessageBox();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].title, "Bayer Conversion Parameters");
    EXPECT_EQ(ui.messages()[0].text,
              "Bayer Conversion\r\nDeBayer: 1\r\nWB     : 1\r\nLopoint: 0.01\r\nSky    : 0.2\r\nHipoint: 0.995\r\n"
              "Gamma  : 1\r\nRed    : 0\r\nGreen  : 1\r\nBlue   : 0\r\nSmooth : 0\r\nSRadius: 1\r\nCalib  : True");
}

// ---- Colour to Bayer ----

TEST_F(BayerTest, PureRedLandsOnTheRedSitesOfEachPattern) {
    struct Case {
        DSLR::BayerType type;
        int redX, redY;  // parity of the red site
    };
    for (const Case& c : {Case{DSLR::btGRBG, 1, 0}, Case{DSLR::btGBRG, 0, 1}, Case{DSLR::btRGGB, 0, 0},
                          Case{DSLR::btBGGR, 1, 1}}) {
        // Resetting per pattern keeps the source as document 1 and the result as document 2, which
        // the caption check depends on.
        DocManagement::ResetForStartup();
        const int16_t s = colour(planeOf(6, 4, [](int, int) { return 1000.0f; }), planeOf(6, 4, [](int, int) { return 0.0f; }),
                                 planeOf(6, 4, [](int, int) { return 0.0f; }));
        DSLR::ConvertColorToBayer(c.type);
        const int16_t n = DocManagement::CurrentDoc;
        ASSERT_NE(n, s);
        EXPECT_EQ(doc(n).Caption(), "[2] Converted to Bayer Array: [1]");
        EXPECT_EQ(doc(n).ImageType, itBayer);
        EXPECT_EQ(doc(n).BayerType, c.type);
        EXPECT_EQ(doc(n).DSLR_Width, 6);
        EXPECT_EQ(doc(n).DSLR_Height, 4);
        const VBArray<float> m = plane(doc(n));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                // With GRBG, for example, red sits at odd x and even y, so (1, 0) holds 1000 and
                // (0, 0) holds 0.
                const bool red = (x & 1) == c.redX && (y & 1) == c.redY;
                EXPECT_NEAR(m(x, y), red ? 1000.0f : 0.0f, 0.01f) << c.type << " " << x << "," << y;
            }
    }
    EXPECT_TRUE(ui.messages().empty());
}

// For the unknown type 5 an advisory is shown, yet a new Bayer-typed document is still made,
// holding the source's luminance unchanged.
TEST_F(BayerTest, UnknownPatternLeavesTheLuminance) {
    const int16_t s = colour(planeOf(4, 4, [](int x, int) { return 100.0f * x; }),
                             planeOf(4, 4, [](int, int) { return 50.0f; }), planeOf(4, 4, [](int, int) { return 0.0f; }));
    DSLR::ConvertColorToBayer(5);
    EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane Advisory|BayerType is not recognized"}));
    EXPECT_EQ(plane(doc(DocManagement::CurrentDoc)).vec(), plane(doc(s)).vec());
    EXPECT_EQ(doc(DocManagement::CurrentDoc).ImageType, itBayer);
}

// Each sample comes from its site's colour, so the bilinear conversion back
// gives a smooth (linear) image again away from the border.
TEST_F(BayerTest, ColourToBayerAndBackRestoresTheInterior) {
    // Linear planes are reproduced exactly by bilinear interpolation, so only the 2-pixel border,
    // where neighbours are missing, is left out of the check.
    const int W = 12, H = 10;
    const auto R = [](int x, int y) { return 2000.0f + 100.0f * x + 50.0f * y; };
    const auto G = [](int x, int y) { return 3000.0f + 40.0f * x + 120.0f * y; };
    const auto B = [](int x, int y) { return 1500.0f + 70.0f * x + 30.0f * y; };
    // The four pattern values lie between btRGGB and btGBRG.
    for (int32_t type = DSLR::btRGGB; type <= DSLR::btGBRG; ++type) {
        DocManagement::ResetForStartup();
        colour(planeOf(W, H, R), planeOf(W, H, G), planeOf(W, H, B));
        DSLR::ConvertColorToBayer(type);
        DSLR::ConvertBayerToColor(DocManagement::CurrentDoc, type);
        const int16_t c = DocManagement::CurrentDoc;
        ASSERT_EQ(doc(c).ImageType, itColor);
        const auto p = rgbOf(c);
        for (int y = 2; y < H - 2; ++y)
            for (int x = 2; x < W - 2; ++x) {
                EXPECT_NEAR(p[0](x, y), R(x, y), 1.0f) << type << " red " << x << "," << y;
                EXPECT_NEAR(p[1](x, y), G(x, y), 1.0f) << type << " green " << x << "," << y;
                EXPECT_NEAR(p[2](x, y), B(x, y), 1.0f) << type << " blue " << x << "," << y;
            }
    }
}

// ---- Set as Bayer ----

TEST_F(BayerTest, SetAsBayerMarksAGreyDocumentInPlace) {
    // Option index i corresponds to type i + 1: stored default 3 checks option 2, and clicking
    // option 3 picks GBRG and stores 4.
    const int16_t s = create(itImageFrame, 6, 4, 7);
    const QString caption = doc(s).Caption();
    KOR::DefaultBayerType = 3;
    frmSetAsBayer w;
    w.Form_Load();
    EXPECT_EQ(w.windowTitle(), "Set to Bayer");
    EXPECT_TRUE(w.optBayerType_2->isChecked());
    EXPECT_EQ(w.BayerType, 3);
    w.optBayerType_3->click();
    w.cmdSetAsBayer->click();
    // A grey document is marked in place: no new document and an unchanged caption.
    EXPECT_EQ(DocManagement::DocCounter, 1);
    EXPECT_EQ(doc(s).ImageType, itBayer);
    EXPECT_EQ(doc(s).BayerType, DSLR::btGBRG);
    EXPECT_EQ(doc(s).DSLR_Width, 6);
    EXPECT_EQ(doc(s).DSLR_Height, 4);
    EXPECT_EQ(doc(s).Caption(), caption);
    EXPECT_EQ(KOR::DefaultBayerType, 4);
}

TEST_F(BayerTest, SetAsBayerCopiesAColourDocument) {
    const int16_t s = colour(planeOf(4, 4, [](int, int) { return 10.0f; }), planeOf(4, 4, [](int, int) { return 20.0f; }),
                             planeOf(4, 4, [](int, int) { return 30.0f; }));
    frmSetAsBayer w;
    w.Form_Load();
    EXPECT_EQ(w.windowTitle(), "Create Bayer Array Image");
    EXPECT_EQ(w.cmdSetAsBayer->text(), "Create Bayer Image");
    w.cmdSetAsBayer->click();
    const int16_t n = DocManagement::CurrentDoc;
    EXPECT_NE(n, s);
    EXPECT_EQ(doc(n).Caption(), "[2] Converted to Bayer Array: [1]");
    EXPECT_EQ(doc(s).ImageType, itColor);
    QStringList history;
    doc(n).CopyFromHistoryArray(history);
    EXPECT_TRUE(history.contains("Converted to Bayer Array"));
    // The default pattern is RGGB, so red (10) lands at (0, 0) and blue (30) at (1, 1).
    EXPECT_NEAR(plane(doc(n))(0, 0), 10.0f, 0.01f);  // RGGB: red at (0, 0)
    EXPECT_NEAR(plane(doc(n))(1, 1), 30.0f, 0.01f);
}

TEST_F(BayerTest, DefaultWithoutAnOptionSelectsRGGBInBothWindows) {
    create(itImageFrame, 4, 4);
    // Both 0 and the out-of-range 5 fall back to option 0 and type 1 in each window.
    for (int32_t stored : {0, 5}) {
        KOR::DefaultBayerType = stored;
        frmSetAsBayer d;
        d.Form_Load();
        EXPECT_TRUE(d.optBayerType_0->isChecked()) << stored;
        EXPECT_EQ(d.BayerType, 1);
        KOR::DefaultBayerType = stored;
        mdiCreateColorfromBayer& t = mdiCreateColorfromBayer::get();
        EXPECT_TRUE(t.optBayerType_0->isChecked()) << stored;
        EXPECT_EQ(t.BayerType, 1);
        mdiCreateColorfromBayer::unload();
    }
}

// ---- The tool window ----

TEST_F(BayerTest, CreateColorImageNamesTheSourceNotTheLastDialogChoice) {
    // The source's name must win over the second document and over a multiple selection from the
    // open dialog that also names that document.
    const int16_t src = create(itImageFrame, 16, 12, 1000);
    doc(src).FileName = "m42.fit";
    create(itImageFrame, 8, 8, 5);
    doc(DocManagement::CurrentDoc).FileName = "ngc7000.fit";
    // A multiple selection in the open dialog: folder, NUL, the names.
    KOR::SelectedFileName = QStringLiteral("/images") + QChar(0) + "ngc7000.fit" + QChar(0) + "b.fit";
    // The later document became current when it was created, so the source is made current again
    // before converting.
    DocManagement::CurrentDoc = src;
    KOR::DeBayerMethod = DSLR::dbVNG;
    KOR::WhiteBalance = DSLR::wbAutoStretch;

    mdiCreateColorfromBayer& w = mdiCreateColorfromBayer::get();
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttCreateColorfromBayer);
    EXPECT_TRUE(ToolManagement::CreateColorfromBayerLoaded);
    w.cmdConvert->click();
    const int16_t n = DocManagement::CurrentDoc;
    ASSERT_EQ(doc(n).Number, 3);
    EXPECT_EQ(doc(n).Caption(), "[3] Color Image from Bayer Array: m42.fit");
    EXPECT_EQ(doc(n).FileName, "m42.fit");
    EXPECT_EQ(doc(n).ImageType, itColor);
    EXPECT_EQ(menus.back(), itColor);
    QStringList history;
    doc(n).CopyFromHistoryArray(history);
    history.removeAll(QString());
    EXPECT_EQ(history, (QStringList{"Original image: m42.fit", "Converted from raw DSLR image using VNG Bayer interpolation",
                                    "Automatic white balance"}));
    // A source that is not a raw file gets unit multipliers, an identity camera matrix, a 16-bit
    // maximum, RGGB filters and the source's size.
    const DSLR::DSLRDataRecord& D = KOR::DSLRData;
    EXPECT_EQ(D.pre_mul, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(D.cam_mul, (std::array<float, 4>{1, 1, 1, 1}));
    for (int r = 0; r <= 2; ++r)
        for (int c = 0; c <= 3; ++c) EXPECT_EQ(D.RGB_cam(r, c), r == c ? 1.0f : 0.0f) << r << "," << c;
    EXPECT_EQ(D.DSLR_MaxVal, 65535);
    EXPECT_EQ(D.DSLR_Colors, 3);
    EXPECT_EQ(uint32_t(D.DSLR_Raw_Filters), 0x94949494u);
    EXPECT_EQ(D.DSLR_Width, 16);
    EXPECT_EQ(D.DSLR_Height, 12);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(BayerTest, CreateColorImageRefusals) {
    mdiCreateColorfromBayer& w = mdiCreateColorfromBayer::get();
    // With no document open, nothing is created; then a colour document is refused as already in
    // colour.
    w.cmdConvert->click();
    EXPECT_EQ(DocManagement::DocCounter, 0);
    create(itColor, 4, 4);
    w.cmdConvert->click();
    EXPECT_EQ(DocManagement::DocCounter, 1);
    EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane advisory.|No images are open.",
                                             "Korvane advisory.|This image is already a color image."}));
}

TEST_F(BayerTest, ClosingTheToolWindowStoresItsPattern) {
    mdiCreateColorfromBayer& w = mdiCreateColorfromBayer::get();
    EXPECT_TRUE(w.optBayerType_0->isChecked());
    // Option 2 stands for type 3, which closing writes to both the global and the store.
    w.optBayerType_2->click();
    w.cmdClose->click();
    EXPECT_EQ(KOR::DefaultBayerType, 3);
    EXPECT_EQ(stored("DefaultBayerType"), "3");
    EXPECT_FALSE(ToolManagement::CreateColorfromBayerLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
}

}  // namespace
