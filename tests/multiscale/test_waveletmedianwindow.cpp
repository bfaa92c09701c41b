// The wavelet K-sigma filter window, offscreen with the scripted Ui: the
// opening state, the presets and Reset, the boxes' limits, Apply's refusals,
// arguments, result and HISTORY lines, and the ".wnf" files.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtEndian>
#include <random>

#include "../document/windowfixture.h"
#include "base/mdistat.h"
#include "multiscale/documentengines.h"
#include "multiscale/mdiwaveletmedianfilter.h"
#include "multiscale/wavelets.h"
#include "settings/startup.h"
#include "shell/dispatch.h"

namespace {

using MedianForm = mdiWaveletMedianFilter;

// Every test gets its own temporary folder: the settings file and the filter folder both point
// into it, so saves and recalls stay there.
class MedianWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Multiscale::InstallDocumentEngines();
        // The test stops here when the temporary folder could not be made.
        ASSERT_TRUE(dir.isValid());
        qputenv("KORVANE_SETTINGS", (dir.path() + "/korvane.ini").toUtf8());
        KOR::FilterPath = dir.path();
    }
    void TearDown() override {
        // The filter window and the statistics window are unloaded before the base teardown.
        MedianForm::unload();
        mdiStat::unload();
        WindowTest::TearDown();
    }

    int16_t noisyDoc(int16_t w, int16_t h) {
        const int16_t slot = create(itImageFrame, w, h);
        // A fixed seed of 11 gives every test the same noise of mean 100 and deviation 10.
        std::mt19937 gen(11);
        std::normal_distribution<float> g(100.0f, 10.0f);
        doc(slot).CopyToFPDImage(planeOf(w, h, [&](int, int) { return g(gen); }));
        return slot;
    }
    VBArray<float> plane(int16_t slot) {
        VBArray<float> a;
        doc(slot).CopyFromFPDImage(a);
        return a;
    }
    QStringList lastHistory(int16_t slot, int n) {
        QStringList out;
        for (int i = doc(slot).FITSHistoryBound() - n + 1; i <= doc(slot).FITSHistoryBound(); ++i)
            out << doc(slot).GetFITSHistory(int16_t(i));
        return out;
    }
    // The ten boxes, the noise options, the three check boxes and the tab as one text.
    static QString controls(MedianForm& w) {
        QStringList s;
        for (auto* t : w.txtS) s << t->text();
        // After the ten texts come the two noise options as 0 or 1, the three check boxes as Qt
        // check states (0 unchecked, 2 checked) and the tab index: "01 000 tab0" means the second
        // noise option, no boxes, first tab.
        return s.join(' ') + QString(" | %1%2 %3%4%5 tab%6")
                                 .arg(int(w.optNoiseCharacter[0]->isChecked()))
                                 .arg(int(w.optNoiseCharacter[1]->isChecked()))
                                 .arg(int(w.chkDeltas->checkState()))
                                 .arg(int(w.chkEnhance->checkState()))
                                 .arg(int(w.chkContour->checkState()))
                                 .arg(w.SSTab1->currentIndex());
    }
    // Calls the lost-focus handler directly, so the box's limits are applied without moving real
    // focus.
    void type(MedianForm& w, int i, const QString& text) {
        w.txtS[i]->setText(text);
        w.txtS_LostFocus(i);
    }
    // Fills the first boxes in order and leaves the others as they were.
    void setK(MedianForm& w, std::initializer_list<const char*> k) {
        int i = 0;
        for (const char* t : k) w.txtS[i++]->setText(t);
    }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir;
};

// Each float as 4 little-endian bytes, then each word as 2; ten values and five words make the 50
// bytes the save test expects.
QByteArray wnf(std::initializer_list<float> values, std::initializer_list<int16_t> words) {
    QByteArray b;
    for (float v : values) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    }
    for (int16_t v : words) {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    }
    return b;
}

}  // namespace

TEST_F(MedianWindow, MenuCommandOpensTheNormalPresetAndCloseForgetsIt) {
    Dispatch::RegisterBuiltCommands();
    ASSERT_TRUE(Dispatch::Run("mnuWaveletMedianFilter", 0));
    ASSERT_TRUE(MedianForm::loaded());
    EXPECT_TRUE(ToolManagement::WaveletMedianFilterLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttWaveletMedianFilter);
    MedianForm& w = MedianForm::get();
    // Normal preset: K 4, 3, 2, 1 on scales 1 to 4, BG 1, Con 0, the second noise option and no
    // boxes checked.
    EXPECT_EQ(controls(w), "4.0 3.0 2.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 | 01 000 tab0");
    EXPECT_TRUE(w.optStrength[1]->isChecked());
    EXPECT_EQ(w.lblS[0]->text(), "K(1)");
    EXPECT_EQ(w.lblS[7]->text(), "K(8)");
    EXPECT_EQ(w.lblS0[3]->text(), "Large detail");
    EXPECT_EQ(w.lblS0[7]->text(), "Huge feature");
    EXPECT_EQ((QStringList{w.lblS[8]->text(), w.lblS0[8]->text(), w.lblS[9]->text(), w.lblS0[9]->text()}),
              (QStringList{"BG", "Background", "Con", "Constant"}));
    w.cmdClose->click();
    EXPECT_FALSE(MedianForm::loaded());
    EXPECT_FALSE(ToolManagement::WaveletMedianFilterLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
}

// Every option and check box shows its whole caption: "Poisson and Gaussian
// only." was cut off after "Gauss".
TEST_F(MedianWindow, CaptionsOfTheSwitchesAreNotCutOff) {
    Dispatch::RegisterBuiltCommands();
    ASSERT_TRUE(Dispatch::Run("mnuWaveletMedianFilter", 0));
    MedianForm& w = MedianForm::get();
    // Only radio buttons and check boxes are measured; each must be as wide as its size hint and
    // end inside its parent's contents.
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QRadioButton*>(b) && !qobject_cast<QCheckBox*>(b))
            continue;
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_LE(b->sizeHint().width(), b->width());
        EXPECT_LE(b->geometry().right(), b->parentWidget()->contentsRect().right());
    }
}

TEST_F(MedianWindow, PresetsAndReset) {
    MedianForm& w = MedianForm::get();
    w.chkDeltas->setCheckState(Qt::Checked);
    w.optNoiseCharacter[0]->setChecked(true);
    type(w, 8, "2");
    // A preset rewrites the K values, brings back the second noise option and unchecks the boxes,
    // but keeps the typed BG of 2.
    w.optStrength[2]->click();
    EXPECT_EQ(controls(w), "5.0 4.0 3.0 2.0 1.0 0.0 0.0 0.0 2.0 0.0 | 01 000 tab0");
    w.optStrength[0]->click();
    EXPECT_EQ(controls(w), "3.0 2.0 1.0 0.0 0.0 0.0 0.0 0.0 2.0 0.0 | 01 000 tab0");
    // "Custom Filter" clears the K values and leaves the rest.
    w.optNoiseCharacter[0]->setChecked(true);
    w.chkContour->setCheckState(Qt::Checked);
    // Custom zeroes K, keeps the noise option, check boxes and BG, and switches to the second tab.
    w.optStrength[3]->click();
    EXPECT_EQ(controls(w), "0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 2.0 0.0 | 10 002 tab1");
    w.chkEnhance->setCheckState(Qt::Checked);
    w.SSTab1->setCurrentIndex(0);
    // Reset puts K 5, 4, 3, 2, 1 and BG 1 back and unchecks the boxes, but keeps the noise option
    // and the Custom choice and shows the second tab again.
    w.cmdReset->click();
    EXPECT_EQ(controls(w), "5.0 4.0 3.0 2.0 1.0 0.0 0.0 0.0 1.0 0.0 | 10 000 tab1");
    EXPECT_TRUE(w.optStrength[3]->isChecked());
}

TEST_F(MedianWindow, BoxesAreLimitedWhenTheyLoseTheFocus) {
    MedianForm& w = MedianForm::get();
    // Box 9 is held to 0 through 99 and shown with one decimal; out-of-range text is corrected
    // without a message.
    const std::pair<const char*, const char*> cases[] = {{"150", "99.0"}, {"-3", "0.0"}, {"2.5", "2.5"},
                                                         {"99", "99.0"},  {"0", "0.0"}};
    for (auto [typed, shown] : cases) {
        type(w, 9, typed);
        EXPECT_EQ(w.txtS[9]->text(), shown) << typed;
    }
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(MedianWindow, ApplyRefusals) {
    MedianForm& w = MedianForm::get();
    w.cmdApplyFilter->click();
    noisyDoc(7, 64);
    w.optStrength[3]->click();
    // Custom leaves every K at zero, which Apply refuses.
    w.cmdApplyFilter->click();
    setK(w, {"0", "0", "2"});  // Jmax 2 needs 8 pixels
    w.cmdApplyFilter->click();
    EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane advisory.|No images loaded.",
                                             "Korvane advisory.|Cannot continue: All K-Sigma values are zero.",
                                             "Korvane advisory.|Image dimensions must be 8 pixels or larger."}));
    // No refusal made a document; the 7 x 64 frame stays current.
    EXPECT_EQ(DocManagement::CurrentDoc, 1);
}

TEST_F(MedianWindow, ArgumentsFollowTheControls) {
    MedianForm& w = MedianForm::get();
    struct Case {
        const char* name;
        std::vector<const char*> K;
        bool enhance;
        int16_t Jmax;
        std::vector<float> Wc, enh;
    };
    // Jmax is the index of the last nonzero K; Wc holds K(1) to K(Jmax + 1), then BG, then Con, so
    // "0 0 2" gives Jmax 2 and Wc 0, 0, 2, 1, 0.
    const Case cases[] = {
        {"0 0 2", {"0", "0", "2", "0", "0", "0", "0", "0"}, false, 2, {0, 0, 2, 1, 0}, {1, 1, 1}},
        {"2,5 counts but reaches as 2", {"0", "2,5", "0", "0", "0", "0", "0", "0"}, false, 1, {0, 2, 1, 0}, {1, 1}},
        {"enhance with Jmax 4", {"5", "4", "3", "2", "1", "0", "0", "0"}, true, 4, {5, 4, 3, 2, 1, 1, 0},
         {1.2f, 1.4f, 1.4f, 1.2f, 1}},
        {"enhance with K(1) only", {"3", "0", "0", "0", "0", "0", "0", "0"}, true, 0, {3, 1, 0}, {1.2f}},
        {"K(8)", {"0", "0", "0", "0", "0", "0", "0", "1"}, false, 7, {0, 0, 0, 0, 0, 0, 0, 1, 1, 0}, std::vector<float>(8, 1)},
    };
    // The text "2,5" counts as nonzero for Jmax, yet reaches the filter as 2.
    for (const Case& c : cases) {
        int i = 0;
        for (const char* k : c.K) w.txtS[i++]->setText(k);
        w.chkEnhance->setCheckState(c.enhance ? Qt::Checked : Qt::Unchecked);
        MedianForm::Arguments a;
        ASSERT_TRUE(w.ReadArguments(a)) << c.name;
        EXPECT_EQ(a.Jmax, c.Jmax) << c.name;
        EXPECT_EQ(a.Wc.vec(), c.Wc) << c.name;
        // With Enhance each of the Jmax + 1 scales gets a factor, 1.2, 1.4, 1.4, 1.2, 1 for Jmax 4
        // and 1.2 alone for Jmax 0; without it every factor is 1.
        EXPECT_EQ(a.enh.vec(), c.enh) << c.name;
        // In every case inc holds Jmax + 1 ones, and a checked Enhance is passed as -1.
        EXPECT_EQ(a.inc.vec(), std::vector<float>(size_t(c.Jmax) + 1, 1.0f)) << c.name;
        EXPECT_EQ(a.Enhance, c.enhance ? -1 : 0) << c.name;
    }
    // The switches as truth values; the ratio rule follows "Poisson and Gaussian only.".
    w.chkDeltas->setCheckState(Qt::Checked);
    w.chkEnhance->setCheckState(Qt::Checked);
    w.chkContour->setCheckState(Qt::Checked);
    MedianForm::Arguments a;
    ASSERT_TRUE(w.ReadArguments(a));
    // Checked switches read as -1; with the second noise option NoiseType is -1, the ratio rule,
    // and with the first it is 0.
    EXPECT_EQ((std::vector<int>{a.NoiseType, a.ZapDeltas, a.Enhance, a.AddNoise}), (std::vector<int>{-1, -1, -1, -1}));
    w.optNoiseCharacter[0]->setChecked(true);
    ASSERT_TRUE(w.ReadArguments(a));
    EXPECT_EQ(a.NoiseType, 0);
}

TEST_F(MedianWindow, ApplyPutsTheFilteredCopyIntoANewDocument) {
    const int16_t src = noisyDoc(64, 48);
    const VBArray<float> before = plane(src);
    MedianForm& w = MedianForm::get();
    w.cmdApplyFilter->click();
    ASSERT_TRUE(ui.messages().empty()) << ui.messages().front().text.toStdString();
    const int16_t made = DocManagement::CurrentDoc;
    ASSERT_NE(made, src);
    EXPECT_EQ(doc(made).Caption(), QString("[%1] K-Sigma Filter: [%2]").arg(doc(made).Number).arg(doc(src).Number));
    // Max scale is Jmax + 1, 4 for the default K; each K is printed as a four-digit whole number
    // under its scale.
    EXPECT_EQ(lastHistory(made, 3),
              (QStringList{"Wavelet K-Sigma Filter, Max scale =4",
                           "      Scale:   1    2    3    4    5    6    7    8    B    C",
                           "Multi-K*Sig:  0004 0003 0002 0001"}));
    EXPECT_EQ(plane(src).vec(), before.vec());
    // The new document holds the filter's result on the source.
    VBArray<float> want = before, inc(0, 3), Wc(0, 5), enh(0, 3);
    inc.fill(1);
    enh.fill(1);
    const float k[] = {4, 3, 2, 1, 1, 0};
    for (int j = 0; j < 6; ++j) Wc(j) = k[j];
    Wavelets::NoiseFilter(want, 3, inc, Wc, enh, -1, 0, 0, 0);
    // The window's result must match that call bit for bit.
    EXPECT_EQ(plane(made).vec(), want.vec());
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(ui.isBusy());

    DocManagement::CurrentDoc = src;
    w.optStrength[3]->click();
    // Custom with K(3) = 2 gives Jmax 2, so Max scale = 3 and the unused K(1) and K(2) print as
    // 0000.
    setK(w, {"0", "0", "2"});
    w.cmdApplyFilter->click();
    EXPECT_EQ(lastHistory(DocManagement::CurrentDoc, 3),
              (QStringList{"Wavelet K-Sigma Filter, Max scale =3",
                           "      Scale:   1    2    3    4    5    6    7    8    B    C",
                           "Multi-K*Sig:  0000 0000 0002"}));

    // "Enhance Fine Details" with K(1) alone: one scale, one factor.
    DocManagement::CurrentDoc = src;
    setK(w, {"3", "0", "0"});
    w.chkEnhance->setCheckState(Qt::Checked);
    w.cmdApplyFilter->click();
    ASSERT_NE(DocManagement::CurrentDoc, src);
    EXPECT_EQ(lastHistory(DocManagement::CurrentDoc, 1).front(), "Multi-K*Sig:  0003");
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(MedianWindow, SaveWritesFiftyBytesAndRecallRestoresThem) {
    MedianForm& w = MedianForm::get();
    setK(w, {"1.5", "0", "7", "0", "0", "0", "0", "12"});
    w.txtS[8]->setText("0.5");
    w.txtS[9]->setText("-20");  // a value the box would limit is saved as it stands
    w.optNoiseCharacter[0]->setChecked(true);
    w.chkEnhance->setCheckState(Qt::Checked);
    w.chkContour->setCheckState(Qt::Checked);

    QTemporaryDir other;
    const QString path = other.path() + "/mine.wnf";
    ui.saves.push_back({path, 1});
    w.cmdSave->click();
    EXPECT_EQ(ui.calls.back().title, "Save Wavelet Noise Filter Settings As");
    EXPECT_EQ(ui.calls.back().text, "Wavelet Noise Filter Files (*.wnf)|*.wnf");
    EXPECT_EQ(ui.calls.back().initialFolder, dir.path());
    EXPECT_EQ(ui.calls.back().initialName, "custom.wnf");
    // The chosen file's folder becomes the filter folder.
    EXPECT_EQ(KOR::FilterPath, other.path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Words: first noise option -1, second 0, then deltas 0, enhance 1 and contour 1; the check
    // boxes are saved as 0 or 1, not as Qt check states.
    EXPECT_EQ(f.readAll(), wnf({1.5f, 0, 7, 0, 0, 0, 0, 12, 0.5f, -20}, {-1, 0, 0, 1, 1}));
    f.close();

    w.cmdReset->click();
    w.optStrength[1]->click();
    // Recall restores the saved K, BG and Con without limiting them, the first noise option, and
    // checked boxes as state 2.
    const QString saved = "1.5 0.0 7.0 0.0 0.0 0.0 0.0 12.0 0.5 -20.0 | 10 022 tab1";
    ui.opens.push_back({{path}, other.path(), 1});
    w.CmdRecall->click();
    EXPECT_EQ(ui.calls.back().title, "Load Wavelet Noise Filter Settings");
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(controls(w), saved);
    EXPECT_TRUE(w.optStrength[1]->isChecked());  // the strength option stays

    // An existing file is replaced only after a Yes.
    w.txtS[0]->setText("9");
    ui.saves.push_back({path, 1});
    // Answering No leaves the file as it was: its first float is still 1.5, not the 9 just typed.
    ui.answers.push_back(Ui::No);
    w.cmdSave->click();
    EXPECT_EQ(boxes().back(), "|Overwrite existing file?");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(qFromLittleEndian<float>(f.readAll().constData()), 1.5f);
}

TEST_F(MedianWindow, RecallOfOddFiles) {
    MedianForm& w = MedianForm::get();
    // Both option words 0: neither noise type, and Apply passes NoiseType 0.
    ui.opens.push_back({{write("neither.wnf", wnf({2, 1, 0, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0}))}, dir.path(), 1});
    w.CmdRecall->click();
    EXPECT_TRUE(ui.messages().empty());
    // Both option words 0 leave both options unchecked; the third word, 1, checks the deltas box.
    EXPECT_EQ(controls(w), "2.0 1.0 0.0 0.0 0.0 0.0 0.0 0.0 1.0 0.0 | 00 200 tab0");
    MedianForm::Arguments a;
    ASSERT_TRUE(w.ReadArguments(a));
    EXPECT_EQ(a.NoiseType, 0);
    EXPECT_EQ(a.ZapDeltas, -1);

    const QByteArray good = wnf({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {-1, 0, 0, 0, 0});
    QByteArray badCheck = good;
    // Offset 46 is the fourth word, after 40 bytes of floats and 3 words of 2; a check box word of
    // 3 makes the file unreadable.
    qToLittleEndian<int16_t>(3, badCheck.data() + 46);
    const std::pair<const char*, QByteArray> bad[] = {{"49 bytes", good.left(49)}, {"empty", {}}, {"check box 3", badCheck}};
    for (const auto& [name, bytes] : bad) {
        w.cmdReset->click();
        const QString before = controls(w);
        ui.calls.clear();
        ui.opens.push_back({{write("bad.wnf", bytes)}, dir.path(), 1});
        w.CmdRecall->click();
        EXPECT_EQ(boxes(), (std::vector<QString>{
                               "KOR for Windows|Error encountered while trying to open file, please retry."}))
            << name;
        // Each refused file shows the one error box and leaves the controls as Reset set them.
        EXPECT_EQ(controls(w), before) << name;
    }
}
