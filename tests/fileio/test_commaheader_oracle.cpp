// A German user's exposure through the header editor: a synthetic CCD image
// and an SBIG frame, each passed through Edit > FITS Header... with OK and no
// edit, then File > Save as FITS...; astropy reads the exposure and HISTORY
// the program meant, as under C.
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include "../kor32/kor32files.h"
#include "camerafixture.h"
#include "document/mdifitsedit.h"
#include "fileio/cameraformats.h"
#include "menuoracle.h"
#include "settings/cameras.h"
#include "synthetic/mdisyntheticccdimage.h"
#include "synthetic/mdisyntheticimages.h"

namespace {

// Each test runs twice, with the default locale set from the parameter, C or German. This makes
// typed and shown numbers use that locale's decimal separator.
class CommaHeaderOracle : public MenuOracle, public ::testing::WithParamInterface<QLocale::Language> {
protected:
    void SetUp() override {
        MenuOracle::SetUp();
        // The camera list is swapped for a single unknown camera for the test and put back in
        // TearDown.
        savedCameras = KOR::Cameras;
        KOR::Cameras = {KOR::UnknownCamera()};
        FileIO::InstallCameraReaders();
        // German is paired with Germany; C takes AnyTerritory. The default locale set here is the
        // one QLocale() returns in typed() and anywhere else a default locale is used.
        QLocale::setDefault(QLocale(GetParam(), GetParam() == QLocale::German ? QLocale::Germany : QLocale::AnyTerritory));
    }
    void TearDown() override {
        // The editor and synthesis windows are unloaded first, so none outlives the test. The C
        // locale is restored after MenuOracle::TearDown.
        mdiFITSEdit::unload();
        mdiSyntheticCCDImage::unload();
        mdiSyntheticImages::unload();
        MenuOracle::TearDown();
        QLocale::setDefault(QLocale::c());
        KOR::Cameras = savedCameras;
    }
    // Edit > FITS Header..., OK clicked with nothing edited.
    void headerEditorOK() {
        main.item("mnuEditFITSHeader")->trigger();
        ASSERT_TRUE(mdiFITSEdit::loaded());
        // OK must close the editor; a window still loaded means the header was refused.
        ASSERT_TRUE(userclick::On(mdiFITSEdit::get().cmdOK));
        EXPECT_FALSE(mdiFITSEdit::loaded());
    }
    static void type(QLineEdit* box, const QString& text) {
        // Selecting all first makes the typed text replace the box's contents instead of being
        // inserted into them.
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // The user's decimal separator in a typed number.
    static QString typed(const char* dotted) { return QString::fromLatin1(dotted).replace('.', QLocale().decimalPoint()); }

    std::vector<CameraSpec> savedCameras;
};

TEST_P(CommaHeaderOracle, SyntheticImageKeepsItsTypedExposure) {
    // astropy writes a 16-wide, 12-high int16 image of constant 50, which gives the synthesis a
    // document to start from.
    oracle::runPython("import numpy as np\nfrom astropy.io import fits\nfits.writeto('" +
                      dir.filePath("sky.fits").toStdString() + "', np.full((12, 16), 50, dtype=np.int16))\n");
    openThroughMenu("sky.fits");
    main.item("mnuSyntheticImages")->trigger();
    ASSERT_TRUE(userclick::On(mdiSyntheticImages::ifLoaded()->cmdCCDImage));
    mdiSyntheticCCDImage* w = mdiSyntheticCCDImage::ifLoaded();
    ASSERT_NE(w, nullptr);
    // Reset puts every other parameter at its reset value; the HISTORY lines expected below list
    // those values.
    ASSERT_TRUE(userclick::On(w->cmdReset));
    type(w->txtExposure, typed("12.5"));
    ASSERT_TRUE(userclick::On(w->cmdExecute));
    // The exposure must read back as 12.5 in both locales, comma or not, before the header editor
    // touches it.
    ASSERT_EQ(DocManagement::Docs(DocManagement::CurrentDoc).Exposure, 12.5f);
    headerEditorOK();
    saveThroughMenu("synthetic.fits");
    // No message may appear anywhere from the open through the save.
    EXPECT_TRUE(ui.messages().empty());
    // The HISTORY lines from the synthesis on (the open's line names the folder).
    EXPECT_EQ(astropy("synthetic.fits", "print(h['EXPTIME'])\nl = [str(v).strip() for v in h['HISTORY']]\n"
                                        "print('|'.join(l[l.index('CCD Image Synthesis using the following "
                                        "parameters:'):]))\n"),
              "12.5\nCCD Image Synthesis using the following parameters:|"
              "Gain: 1.0   Bias: 100.0   Readnoise: 5.0|Glow: 10.0   Readout time: 3.0   Exposure: 12.5|"
              "Dark Current: 1.0   Temp: -10.0  Dark seed: 12345|Vignetting: 1.0   Donuts: 12   Donut size: 20.0|"
              "Flat seed: 12345\n");
}

TEST_P(CommaHeaderOracle, SBIGFrameKeepsItsExposure) {
    // 1234 hundredths of a second.
    std::vector<uint16_t> px(6 * 4, 500);
    // A 6 by 4 ST-7 frame of plain rows, every pixel 500, written to disk as the loader would find
    // it.
    const kor32files::Bytes b =
        kor32files::cat(kor32files::sbigHeader(sbigLines("ST-7 Image", 6, 4, false)), kor32files::sbigPlainRows(px));
    QFile f(dir.filePath("frame.st7"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(b.data()), qint64(b.size()));
    f.close();
    mdiDoc& d = openThroughMenu("frame.st7");
    // The header text shows the exposure with a dot whatever the locale.
    EXPECT_EQ(d.FITSExposure.trimmed().toStdString(), "12.34");
    headerEditorOK();
    // OK with no edit must leave the numeric exposure at 12.34 under German as under C.
    EXPECT_EQ(d.Exposure, 12.34f);
    saveThroughMenu("frame.fits");
    EXPECT_EQ(astropy("frame.fits", "print(h['EXPTIME'])\n"), "12.34\n");
    // The saved file must read with no errors reported, as well as show the exposure astropy
    // expects.
    EXPECT_EQ(errorsOf("frame.fits"), "0");
}

// Names the two instantiations "C" and "German" in test output.
INSTANTIATE_TEST_SUITE_P(Locales, CommaHeaderOracle, ::testing::Values(QLocale::C, QLocale::German),
                         [](const auto& info) { return info.param == QLocale::C ? "C" : "German"; });

}  // namespace
