// The wavelet spatial filter window, offscreen with the scripted Ui: Apply's
// refusals, result, caption and HISTORY lines, the controls' resets, and the
// ".wlt" files it saves and recalls.
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtEndian>
#include <random>

#include "../document/windowfixture.h"
#include "multiscale/documentengines.h"
#include "multiscale/mdiwaveletspatialfilter.h"
#include "settings/startup.h"
#include "shell/dispatch.h"

namespace {

using SpatialForm = mdiWaveletSpatialFilter;

// The settings file and the filter folder both point into a fresh temporary directory, so saves
// and recalls never touch real settings. TearDown unloads the form before the window fixture
// clears up.
class WaveletWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Multiscale::InstallDocumentEngines();
        ASSERT_TRUE(dir.isValid());
        qputenv("KORVANE_SETTINGS", (dir.path() + "/korvane.ini").toUtf8());
        KOR::FilterPath = dir.path();
    }
    void TearDown() override {
        SpatialForm::unload();
        WindowTest::TearDown();
    }

    // A document of noise around 100; returns its slot.
    int16_t noisyDoc(int16_t w, int16_t h) {
        const int16_t slot = create(itImageFrame, w, h);
        std::mt19937 gen(5);
        std::normal_distribution<float> g(100.0f, 10.0f);
        doc(slot).CopyToFPDImage(planeOf(w, h, [&](int, int) { return g(gen); }));
        return slot;
    }
    VBArray<float> plane(int16_t slot) {
        VBArray<float> a;
        doc(slot).CopyFromFPDImage(a);
        return a;
    }
    // Returns the last n history lines, oldest first, by counting back from FITSHistoryBound.
    QStringList lastHistory(int16_t slot, int n) {
        QStringList out;
        for (int i = doc(slot).FITSHistoryBound() - n + 1; i <= doc(slot).FITSHistoryBound(); ++i)
            out << doc(slot).GetFITSHistory(int16_t(i));
        return out;
    }
    // The controls as one text: Jmax, then per pair state/position/enabled, the constant.
    QString controls(SpatialForm& w) {
        // A check state of 2 is Qt::Checked. A slider value of -10 shows as a weight of 1.0. A
        // trailing x marks a disabled control.
        QString s = QString::number(w.Jmax);
        for (int i = 0; i < 9; ++i)
            s += QString(" %1/%2%3").arg(int(w.chkW[i]->checkState())).arg(w.sldW[i]->value()).arg(w.sldW[i]->isEnabled() ? "" : "x");
        return s + QString(" c%1 %2%3 r%4").arg(int(w.chkW[9]->checkState())).arg(w.txtW9->text())
                       .arg(w.txtW9->isEnabled() ? "" : "x").arg(int(w.chkSuppressDarkRings->checkState()));
    }
    // Writes the bytes into the fixture's directory under the given name, and returns the full
    // path for the open dialog to hand back.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir;
};

// This is the .wlt layout: little-endian int16 fields (Jmax, then a state and a position per
// pair), then the constant's float32 bits, then the rings flag. With 20 ints this gives 40 + 4 + 2
// = 46 bytes. Byte offset 8 is the fifth int16, the second pair's position.
QByteArray fields(std::initializer_list<int16_t> ints, float constant, int16_t rings) {
    QByteArray b;
    auto put16 = [&](int16_t v) {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    };
    for (int16_t v : ints) put16(v);
    uint32_t bits;
    std::memcpy(&bits, &constant, 4);
    char c[4];
    qToLittleEndian(bits, c);
    b.append(c, 4);
    put16(rings);
    return b;
}

}  // namespace

TEST_F(WaveletWindow, MenuCommandOpensTheToolAndCloseForgetsIt) {
    Dispatch::RegisterBuiltCommands();
    ASSERT_TRUE(Dispatch::Run("mnuWaveletSpatialFilter", 0));
    ASSERT_TRUE(SpatialForm::loaded());
    EXPECT_TRUE(ToolManagement::WaveletSpatialFilterLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttWaveletSpatialFilter);
    SpatialForm& w = SpatialForm::get();
    EXPECT_TRUE(w.opbSetMaxJ_7->isChecked());
    // The defaults are: Jmax 7, nine checked pairs at -10, and the constant unchecked, with its
    // box disabled and showing 10000.
    EXPECT_EQ(controls(w), "7 2/-10 2/-10 2/-10 2/-10 2/-10 2/-10 2/-10 2/-10 2/-10 c0 10000x r0");
    EXPECT_EQ(w.lblW[0]->text(), "1");
    EXPECT_EQ(w.lblW[8]->text(), "B");
    EXPECT_EQ(w.chkW[9]->text(), "Add constant");
    // The label shows the negated slider value divided by ten: -23 becomes "2.3".
    w.sldW[2]->setValue(-23);
    EXPECT_EQ(w.txtSlider->text(), "2.3");
    w.cmdClose->click();
    EXPECT_FALSE(SpatialForm::loaded());
    EXPECT_FALSE(ToolManagement::WaveletSpatialFilterLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
}

// The weight grows towards the top of each vertical slider, so the Up and
// Page Up keys must raise it, as the handle visibly moves up.
TEST_F(WaveletWindow, UpKeysRaiseTheWeightTheWayTheHandleMoves) {
    Dispatch::RegisterBuiltCommands();
    ASSERT_TRUE(Dispatch::Run("mnuWaveletSpatialFilter", 0));
    SpatialForm& w = SpatialForm::get();
    struct Case { int slider; Qt::Key key; int from, to; };
    // Up moves one step from -10 to -11, a weight of 1.1. Page Up and Page Down move five steps.
    for (const Case& c : {Case{0, Qt::Key_Up, -10, -11}, Case{3, Qt::Key_Down, -10, -9},
                          Case{8, Qt::Key_PageUp, -10, -15}, Case{5, Qt::Key_PageDown, -10, -5}}) {
        SCOPED_TRACE(c.slider);
        w.sldW[c.slider]->setValue(c.from);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QCoreApplication::sendEvent(w.sldW[c.slider], &press);
        EXPECT_EQ(w.sldW[c.slider]->value(), c.to);
        // The label shows the negated value with one decimal: -15 becomes "1.5".
        EXPECT_EQ(w.txtSlider->text(), QString::number(-c.to / 10.0, 'f', 1));
    }
}

TEST_F(WaveletWindow, DefaultsGiveTheSourceBackWithTheirHistory) {
    const int16_t src = noisyDoc(256, 256);
    SpatialForm& w = SpatialForm::get();
    w.cmdFilterImage->click();
    ASSERT_TRUE(ui.messages().empty()) << ui.messages().front().text.toStdString();
    const int16_t made = DocManagement::CurrentDoc;
    ASSERT_NE(made, src);
    EXPECT_EQ(doc(made).Caption(), QString("[%1] Wavelet Spatial Filter: [%2]").arg(doc(made).Number).arg(doc(src).Number));
    // The history labels Jmax 7 as scale 8, and lists columns 1 to 8, then B and C. With the
    // constant off, its Coeff column is a single space.
    EXPECT_EQ(lastHistory(made, 3),
              (QStringList{"Wavelet Filtered, Max wavelet scale = 8",
                           "Wavelet Scale:   1    2    3    4    5    6    7    8    B    C",
                           "Wavelet Coeff:" + QString("  1.0").repeated(9) + " "}));
    const VBArray<float> in = plane(src), out = plane(made);
    // All weights are 1.0, so the filtered copy must rebuild the source within 1e-3.
    for (size_t i = 0; i < in.vec().size(); ++i) ASSERT_NEAR(out.vec()[i], in.vec()[i], 1e-3) << i;
    EXPECT_FALSE(ui.isBusy());
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(WaveletWindow, ApplyRefusesWithoutImageOrBelowTheSize) {
    SpatialForm& w = SpatialForm::get();
    w.cmdFilterImage->click();
    create(itImageFrame, 255, 300);
    w.cmdFilterImage->click();
    // The first click finds no document, and the second click finds a 255 x 300 image too small
    // for the default Jmax 7. Neither click creates a document.
    EXPECT_EQ(boxes(), (std::vector<QString>{"Wavelet Filtering|No images loaded.",
                                             "Wavelet Filtering|Image dimensions must be  256 pixels or larger."}));
    EXPECT_EQ(DocManagement::CurrentDoc, 1);

    const int16_t small = noisyDoc(32, 32);
    // At Jmax 4 the 32 x 32 image is accepted, with no new message. Six coefficients are written:
    // scales 1 to 5 and B.
    w.opbSetMaxJ_4->click();
    w.cmdFilterImage->click();
    EXPECT_EQ(ui.messages().size(), 2u);
    EXPECT_NE(DocManagement::CurrentDoc, small);
    EXPECT_EQ(lastHistory(DocManagement::CurrentDoc, 1).front(), "Wavelet Coeff:" + QString("  1.0").repeated(6) + " ");
}

TEST_F(WaveletWindow, ConstantIsReadUpToItsFirstForeignCharacter) {
    const int16_t src = noisyDoc(64, 64);
    SpatialForm& w = SpatialForm::get();
    w.opbSetMaxJ_4->click();
    // Every scale and B is unchecked and only the constant is checked, so the result is that
    // constant in every pixel.
    w.cmdCheckWavelets_1->click();
    w.chkW[9]->click();
    EXPECT_TRUE(w.txtW9->isEnabled());
    // The text is read up to its first foreign character, so "1,5" gives 1. The history column
    // prints 1000 and 1 with no decimals.
    for (auto [text, value, column] : {std::tuple{"1e3", 1000.0f, " 1000"}, {"1,5", 1.0f, " 1"}}) {
        DocManagement::CurrentDoc = src;
        w.txtW9->setText(text);
        w.cmdFilterImage->click();
        const int16_t made = DocManagement::CurrentDoc;
        ASSERT_NE(made, src);
        const VBArray<float> out = plane(made);
        for (float v : out.vec()) ASSERT_FLOAT_EQ(v, value) << text;
        EXPECT_EQ(lastHistory(made, 1).front(), "Wavelet Coeff:" + QString("  0.0").repeated(6) + column);
    }
}

TEST_F(WaveletWindow, ChoosingScalesResetsAndUnselectLeavesTheOthers) {
    SpatialForm& w = SpatialForm::get();
    w.sldW[0]->setValue(-30);
    w.chkW[3]->setCheckState(Qt::Unchecked);
    w.chkW[9]->click();
    w.txtW9->setText("5");
    w.chkSuppressDarkRings->click();
    // Choosing Jmax 5 resets the pairs to checked at -10 and disables pairs 7 and 8. The constant
    // is unchecked and disabled again, while the rings box keeps its state.
    w.opbSetMaxJ_5->click();
    EXPECT_EQ(controls(w), "5 2/-10 2/-10 2/-10 2/-10 2/-10 2/-10 2/-10x 2/-10x 2/-10 c0 10000x r2");
    w.chkW[9]->click();
    // Unselect unchecks only the enabled pairs. The two disabled pairs keep their state, and the
    // constant's own checkbox is left alone.
    w.cmdCheckWavelets_1->click();
    EXPECT_EQ(controls(w), "5 0/-10 0/-10 0/-10 0/-10 0/-10 0/-10 2/-10x 2/-10x 0/-10 c2 10000 r2");
    w.cmdCheckWavelets_0->click();
    EXPECT_EQ(controls(w), "5 2/-10 2/-10 2/-10 2/-10 2/-10 2/-10 2/-10x 2/-10x 2/-10 c2 10000 r2");
    // This button restores Jmax 7 and every default except the rings box, which stays checked.
    w.cmdSettings_1->click();
    EXPECT_TRUE(w.opbSetMaxJ_7->isChecked());
    EXPECT_EQ(controls(w), "7 2/-10 2/-10 2/-10 2/-10 2/-10 2/-10 2/-10 2/-10 2/-10 c0 10000x r2");
}

TEST_F(WaveletWindow, SaveAndRecallKeepEveryControl) {
    SpatialForm& w = SpatialForm::get();
    w.opbSetMaxJ_5->click();
    w.chkW[7]->setCheckState(Qt::Unchecked);  // a disabled scale's fields are kept too
    w.sldW[7]->setValue(-33);
    w.sldW[1]->setValue(-40);
    w.chkW[8]->setCheckState(Qt::Unchecked);
    w.chkW[9]->click();
    w.chkSuppressDarkRings->click();
    const QString saved = controls(w);

    QTemporaryDir other;
    const QString path = other.path() + "/mine.wlt";
    // The scripted save dialog returns this path. The test then checks that the dialog starts in
    // the filter folder with "custom.wlt", and that the folder follows the user's choice.
    ui.saves.push_back({path, 1});
    w.cmdSettings_0->click();
    EXPECT_EQ(ui.calls.back().title, "Save Wavelet Filter Settings As");
    EXPECT_EQ(ui.calls.back().initialFolder, dir.path());
    EXPECT_EQ(ui.calls.back().initialName, "custom.wlt");
    EXPECT_EQ(KOR::FilterPath, other.path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), fields({5, 1, -10, 1, -40, 1, -10, 1, -10, 1, -10, 1, -10, 1, -10, 0, -33, 0, -10, 1},
                                  10000.0f, 1));

    w.cmdSettings_1->click();
    ui.opens.push_back({{path}, other.path(), 1});
    w.cmdSettings_2->click();
    EXPECT_EQ(ui.calls.back().title, "Load Wavelet Filter Settings");
    EXPECT_TRUE(ui.messages().empty());
    // After the recall, the constant's text reads "10000.0" rather than "10000". Every other
    // control matches what was saved.
    EXPECT_EQ(controls(w), QString(saved).replace("c2 10000 ", "c2 10000.0 "));

    // An existing file is replaced only after a Yes.
    w.sldW[1]->setValue(0);
    ui.saves.push_back({path, 1});
    // With an answer of No, the file keeps its old bytes. The second pair's position at offset 8
    // is still -40, not the new 0.
    ui.answers.push_back(Ui::No);
    w.cmdSettings_0->click();
    EXPECT_EQ(boxes().back(), "|Overwrite existing file?");
    f.seek(0);
    EXPECT_EQ(qFromLittleEndian<int16_t>(f.readAll().constData() + 8), -40);
}

TEST_F(WaveletWindow, RecallRefusesBadFiles) {
    SpatialForm& w = SpatialForm::get();
    const QString before = controls(w);
    // good holds 46 bytes with Jmax 4, every pair unchecked at -5, and B checked.
    const QByteArray good = fields({4, 0, -5, 0, -5, 0, -5, 0, -5, 0, -5, 0, -5, 0, -5, 0, -5, 0, -5, 1}, 7, 0);
    struct Case {
        const char* name;
        QByteArray bytes;
        QString after;
    };
    QByteArray badSlider = good;
    // Offset 12 is the seventh int16, the third pair's position. The value -41 is rejected.
    qToLittleEndian<int16_t>(-41, badSlider.data() + 12);  // the third pair's position
    // A Jmax field of 9 and a 45-byte file (one short) leave the controls as they were. With the
    // bad slider, Jmax 4 and the first two pairs are already applied, and the rest stay at their
    // reset values.
    const Case cases[] = {
        {"scale field 9", QByteArray(good).replace(0, 2, QByteArray("\x09\x00", 2)), before},
        {"45 bytes", good.left(45), before},
        {"bad third slider", badSlider,
         "4 0/-5 0/-5 0/-10 2/-10 2/-10 2/-10x 2/-10x 2/-10x 2/-10 c0 10000x r0"},
    };
    for (const Case& c : cases) {
        // The reset before each case means the expected controls never depend on the previous
        // case.
        w.cmdSettings_1->click();
        ui.calls.clear();
        ui.opens.push_back({{write("bad.wlt", c.bytes)}, dir.path(), 1});
        w.cmdSettings_2->click();
        EXPECT_EQ(boxes(), (std::vector<QString>{
                               "KOR for Windows|Error encountered while trying to open file, please retry."}))
            << c.name;
        EXPECT_EQ(controls(w), c.after) << c.name;
    }
}
