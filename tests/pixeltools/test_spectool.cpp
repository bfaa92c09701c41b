// The spectroscopy tool: the bands read from the row boxes, both sky
// backgrounds, the chart's rows, the spectrum file, and the window's markers,
// boxes, binding and Save.
#include <QDir>
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <cmath>
#include <limits>
#include <QTemporaryDir>
#include <unistd.h>

#include "document/picturebox.h"
#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "pixeltools/mdispectool.h"
#include "pixeltools/rowchart.h"
#include "pixeltools/spectrum.h"
#include "repairfixture.h"
#include "shell/dispatch.h"
#include "base/numberformat.h"
#include "base/plotbox.h"

using namespace PixelTools;
using ToolManagement::ttSpecTool;

namespace {

SpectrumBands bands(int a1, int a2, int s1, int s2, int b1, int b2) {
    return ReadBands({QString::number(a1), QString::number(a2), QString::number(s1), QString::number(s2),
                      QString::number(b1), QString::number(b2)});
}

// A sky of 100 with a spectrum adding 50 to every pixel of rows 20..30.
VBArray<float> skyWithSpectrum(int w, int h) {
    return planeOf(w, h, [](int, int y) { return y >= 20 && y <= 30 ? 150 : 100; });
}

SpectrumArrays extract(const VBArray<float>& plane, const SpectrumBands& b, SkyMode mode) {
    SpectrumArrays s;
    s.Resize(int32_t(plane.count(1)));
    ExtractSpectrum(plane, b, mode, s);
    return s;
}

TEST(Spectrum, BandsAreReadRoundedAndOrdered) {
    const SpectrumBands b = bands(10, 5, 30, 20, 40, 40);
    EXPECT_EQ(std::vector<int>({b.A1, b.A2, b.S1, b.S2, b.B1, b.B2}), std::vector<int>({5, 10, 20, 30, 40, 40}));
    EXPECT_EQ(b.nS(), 11);
    EXPECT_EQ(b.nB(), 7);
    EXPECT_FALSE(b.ZeroSized());
    EXPECT_TRUE(bands(0, 0, 50, 50, 0, 0).ZeroSized());
    EXPECT_EQ(bands(0, 0, 50, 51, 0, 0).nS(), 2);
    const struct {
        const char* text;
        int32_t row;
    } rows[] = {{"12.7", 13}, {"12.5", 12}, {"13.5", 14}, {" 7 rows", 7}, {"abc", 0}, {"", 0}, {"-3", -3}};
    for (const auto& r : rows) EXPECT_EQ(RowOfText(r.text), r.row) << r.text;
}

TEST(Spectrum, SkyOfOneHundredUnderASpectrumOfFifty) {
    const VBArray<float> plane = skyWithSpectrum(16, 50);
    const SpectrumBands b = bands(10, 5, 30, 20, 40, 40);
    const SpectrumArrays slit = extract(plane, b, SkyMode::Slit);
    const SpectrumArrays objective = extract(plane, b, SkyMode::Objective);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(slit.Spectrum(x), 1650.0f);
        EXPECT_EQ(slit.Background(x), 100.0f);
        // Each column sums 11 rows, so 11 rows of sky come off: 11 x 50 is left.
        EXPECT_EQ(slit.Delta(x), 550.0f);
        EXPECT_EQ(objective.Spectrum(x), 1650.0f);
        EXPECT_EQ(objective.Background(x), 100.0f);
        EXPECT_EQ(objective.Delta(x), 550.0f);
    }
    EXPECT_EQ(slit.minsam, 0);
    EXPECT_EQ(slit.maxsam, 15);
}

TEST(Spectrum, SlitRemovesASkyLineUnderTheSpectrum) {
    // The same sky with a line 40 brighter in columns 10..12, along the whole slit.
    const VBArray<float> plane = planeOf(16, 50, [](int x, int y) {
        return (y >= 20 && y <= 30 ? 150.0f : 100.0f) + (x >= 10 && x <= 12 ? 40.0f : 0.0f);
    });
    const SpectrumBands b = bands(10, 5, 30, 20, 40, 40);
    const SpectrumArrays slit = extract(plane, b, SkyMode::Slit);
    const SpectrumArrays objective = extract(plane, b, SkyMode::Objective);
    for (int x = 0; x < 16; ++x) {
        SCOPED_TRACE(x);
        const bool line = x >= 10 && x <= 12;
        EXPECT_EQ(slit.Spectrum(x), line ? 2090.0f : 1650.0f);
        EXPECT_EQ(slit.Background(x), line ? 140.0f : 100.0f);
        EXPECT_EQ(slit.Delta(x), 550.0f);
        // One level for the whole image: 21 of the 112 sky values are in the
        // line, all above the middle half, so the line stays in the spectrum.
        EXPECT_EQ(objective.Background(x), 100.0f);
        EXPECT_EQ(objective.Delta(x), line ? 990.0f : 550.0f);
    }
}

TEST(Spectrum, SlitTakesTheUpperMiddleOfEachColumnsSky) {
    // Column x's sky rows hold x + a permutation of 1..n (row 0 is the spectrum).
    const int perm[] = {5, 2, 7, 1, 8, 3, 6, 4};
    for (int nB : {7, 8}) {
        SCOPED_TRACE(nB);
        const VBArray<float> plane = planeOf(4, 10, [&](int x, int y) {
            if (y == 0 || y == 1) return 1000.0f;
            const int k = y - 2;  // sky rows 2..(nB + 1)
            return k < nB ? float(x * 100 + (nB == 7 && perm[k] == 8 ? 0 : perm[k])) : 0.0f;
        });
        // Above: rows 2..4; below: rows 5..nB + 1.
        const SpectrumArrays s = extract(plane, bands(2, 4, 0, 1, 5, nB + 1), SkyMode::Slit);
        for (int x = 0; x < 4; ++x) {
            // nB 7: sky values {0,1,2,3,5,6,7}: index 3 is 3; nB 8: 1..8, index 4 is 5.
            EXPECT_EQ(s.Background(x), float(x * 100 + (nB == 7 ? 3 : 5)));
            EXPECT_EQ(s.Spectrum(x), 2000.0f);
        }
    }
}

// Blank sky pixels take no place in the order: the upper middle of the finite
// ones; a column whose sky is all blank has no background.
TEST(Spectrum, SlitSkyLeavesBlankPixelsOutOfTheOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The sky of columns 0..2 (x 100 added), in row order; the quicksort
    // leaves 3 at index 4 of this one.
    const float sky[] = {1, 6, 2, 3, 4, nan, 8, nan};
    const VBArray<float> plane = planeOf(4, 10, [&](int x, int y) {
        if (y == 0 || y == 1) return 1000.0f;
        return x == 3 ? nan : x * 100 + sky[y - 2];  // sky rows 2..9
    });
    const SpectrumArrays s = extract(plane, bands(2, 4, 0, 1, 5, 9), SkyMode::Slit);
    for (int x = 0; x < 3; ++x) {
        // Index 3 of 1, 2, 3, 4, 6, 8 is 4.
        EXPECT_EQ(s.Background(x), float(x * 100 + 4)) << x;
        EXPECT_EQ(s.Delta(x), 2000.0f - 2 * float(x * 100 + 4)) << x;
    }
    EXPECT_TRUE(std::isnan(s.Background(3)));
    EXPECT_TRUE(std::isnan(s.Delta(3)));
}

TEST(Spectrum, ObjectiveMeanOfTheMiddleHalf) {
    const struct {
        std::vector<float> values;
        float mean;
    } cases[] = {
        // k = 10: q = 2, sorted indices 2..6 (2, 3, 4, 5, 6).
        {{9, 0, 8, 1, 7, 2, 6, 3, 5, 4}, 4.0f},
        // k = 7: q = 1, indices 1..3 (20, 30, 100).
        {{1000, 20, 100, 10, 30, 5000, 4000}, 50.0f},
        // Fewer than four: the smallest alone.
        {{3, 1, 2}, 1.0f},
        // Blank pixels take no place in the order: the first two cases again.
        {{9, NAN, 0, 8, 1, 7, 2, 6, 3, 5, 4}, 4.0f},
        {{INFINITY, 1000, 20, NAN, 100, 10, 30, 5000, -INFINITY, 4000}, 50.0f},
    };
    for (const auto& c : cases) {
        VBArray<float> v(0, int32_t(c.values.size()) - 1);
        std::copy(c.values.begin(), c.values.end(), v.data());
        EXPECT_FLOAT_EQ(MiddleHalfMean(v), c.mean);
    }
    VBArray<float> blank(0, 2);
    blank.fill(NAN);
    EXPECT_TRUE(std::isnan(MiddleHalfMean(blank)));
}

TEST(Spectrum, ObjectiveOnAWideImageWithTwoTwentyRowSkyBands) {
    // Every sky pixel holds its column: 40 x 1024 values, each column 40 times.
    const VBArray<float> plane = planeOf(1024, 60, [](int x, int y) { return y >= 25 && y <= 34 ? 10000 : x; });
    const SpectrumArrays s = extract(plane, bands(0, 19, 25, 34, 40, 59), SkyMode::Objective);
    // q = 10240; sorted indices 10240..30720 hold 256..767 forty times each and one 768.
    const float M = float(10476288.0 / 20481);
    EXPECT_EQ(s.Background(0), M);
    EXPECT_EQ(s.Background(1023), M);
    EXPECT_FLOAT_EQ(s.Delta(500), float(100000 - 10 * 10476288.0 / 20481));
}

TEST(Spectrum, ABandOutsideThePlaneIsASubscriptError) {
    const VBArray<float> plane = skyWithSpectrum(8, 50);
    SpectrumArrays s;
    s.Resize(8);
    try {
        ExtractSpectrum(plane, bands(0, 5, 20, 30, 45, 50), SkyMode::Slit, s);
        FAIL();
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 9);
    }
}

TEST(Spectrum, ChartRowsStartAtZeroWithLabelsEveryHundred) {
    const VBArray<float> plane = planeOf(1001, 8, [](int x, int y) { return y == 3 ? float((x * 37) % 101) : 1.0f; });
    const SpectrumArrays s = extract(plane, bands(0, 1, 3, 4, 6, 7), SkyMode::Objective);
    const std::vector<double> v = ChartValues(s);
    ASSERT_EQ(v.size(), 1001u);
    EXPECT_EQ(*std::min_element(v.begin(), v.end()), 0.0);
    EXPECT_EQ(*std::max_element(v.begin(), v.end()), 100.0);
    for (int32_t row = 1; row <= 1001; ++row)
        EXPECT_EQ(ChartLabel(s, row), (row - 1) % 100 == 0 ? QString::number(row - 1) : QString()) << row;
}

TEST(Spectrum, FileLinesInPrintZones) {
    SpectrumArrays s;
    s.Resize(3);
    s.Spectrum(0) = 12345.67f;
    s.Background(0) = 100.7f;
    s.Delta(0) = -20.5f;
    s.Spectrum(1) = 0.5f;
    s.Background(1) = -0.25f;
    s.Delta(1) = 1234567;
    s.Spectrum(2) = 12345678;
    s.Background(2) = 0;
    s.Delta(2) = 0.75f;
    const QStringList lines = SpectrumFileText(s).split("\r\n");
    ASSERT_EQ(lines.size(), 5);  // header, three samples, nothing after the last CR LF
    EXPECT_EQ(lines[0], "Sample        Spectrum      Background    Delta");
    EXPECT_EQ(lines[1], " 0             12345.67      100          -21 ");
    EXPECT_EQ(lines[2], " 1             .5           -1             1234567 ");
    // Twelve digits and the blanks fill the zone: the fields after it move on.
    EXPECT_EQ(lines[3], " 2             1.234568E+07                0             0 ");
    EXPECT_EQ(lines[4], "");
    // A field as long as its zone pushes the next to the zone after.
    EXPECT_EQ(PrintZones({"12345678901234", "x"}), "12345678901234              x");
    EXPECT_EQ(NumberFormat::PrintNumber(-0.5f), "-.5 ");
}

// ---- The window ----

class SpecTool : public RepairTest {
protected:
    void TearDown() override {
        mdiSpecTool::unload();
        RepairTest::TearDown();
    }
    mdiSpecTool& open() {
        Dispatch::RegisterBuiltCommands();
        Dispatch::Run("mnuSpectroscopy");
        return mdiSpecTool::get();
    }
    // Rows typed into the six boxes, each committed with Enter.
    void rows(mdiSpecTool& w, std::array<const char*, 6> texts) {
        for (int i = 0; i < 6; ++i) enter(w.txtLine(i), texts[size_t(i)]);
    }
    QStringList messageTexts() const {
        QStringList out;
        for (const auto& c : ui.messages()) out << c.text;
        return out;
    }
    // The picture's pixels on a row that differ from the row of a clean picture.
    static int markedPixels(const QImage& now, const QImage& clean, int y) {
        int n = 0;
        for (int x = 0; x < now.width(); ++x) n += now.pixel(x, y) != clean.pixel(x, y);
        return n;
    }
};

TEST_F(SpecTool, ExtractsPlotsAndSaves) {
    source(skyWithSpectrum(40, 50));
    mdiSpecTool& w = open();
    EXPECT_TRUE(ToolManagement::SpecToolLoaded);
    EXPECT_EQ(w.windowTitle(), "Spectroscopy Tool");
    EXPECT_FALSE(w.cmdSave->isEnabled());
    EXPECT_TRUE(w.optMode_1->isChecked());
    EXPECT_TRUE(w.optVScaleType_0->isChecked());
    EXPECT_EQ(w.hsbLine(3)->maximum(), 49);
    EXPECT_EQ(w.chrtSpec->RowCount(), 10);

    // The menu again changes nothing while the window is open.
    w.Form_Activate();
    EXPECT_EQ(ToolManagement::ActiveTool, ttSpecTool);
    ToolManagement::ActiveTool = ToolManagement::ttNone;
    Dispatch::Run("mnuSpectroscopy");
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
    EXPECT_EQ(&mdiSpecTool::get(), &w);

    rows(w, {"10", "5", "30", "20", "40", "40"});
    EXPECT_EQ(w.txtLine(2)->text(), "30");
    EXPECT_EQ(w.hsbLine(2)->value(), 30);
    w.optMode_0->setChecked(true);
    w.cmdOK->click();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_TRUE(w.cmdSave->isEnabled());
    EXPECT_EQ(w.Samples.Delta(7), 550.0f);
    EXPECT_EQ(w.chrtSpec->RowCount(), 40);
    EXPECT_EQ(w.chrtSpec->RowLabel(1), "0");
    EXPECT_EQ(w.chrtSpec->RowLabel(2), "");
    EXPECT_EQ(w.chrtSpec->Value(40), 0.0);
    EXPECT_FALSE(w.chrtSpec->Logarithmic());

    // The logarithmic axis, with every value 0 at its bottom.
    w.optVScaleType_1->setChecked(true);
    w.cmdOK->click();
    EXPECT_TRUE(w.chrtSpec->Logarithmic());
    EXPECT_TRUE(w.chrtSpec->picPlot->LogY());
    EXPECT_EQ(w.chrtSpec->picPlot->toPixel(20, 0).y(), w.chrtSpec->picPlot->height());

    QTemporaryDir dir;
    const QString path = dir.filePath("spectrum.txt");
    ui.saves.push_back({path, 1});
    w.cmdSave->click();
    ASSERT_EQ(ui.calls.back().kind, "save");
    EXPECT_EQ(ui.calls.back().title, "Save Spectrum Report File as:");
    EXPECT_EQ(ui.calls.back().text, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    EXPECT_EQ(ui.calls.back().initialName, "spectrum.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    f.close();
    EXPECT_TRUE(text.startsWith("Sample        Spectrum      Background    Delta\r\n 0             1650          100"
                                "           550 \r\n"))
        << text.left(120).toStdString();
    EXPECT_EQ(text.count("\r\n"), 41);

    // No to the overwrite question leaves the file; Yes replaces it. The
    // spectrum band one row shorter (rows 20..29) tells the two files apart.
    w.optMode_1->setChecked(true);
    enter(w.txtLine(2), "29");
    w.cmdOK->click();
    ui.saves.push_back({path, 1});
    ui.answers.push_back(Ui::No);
    w.cmdSave->click();
    EXPECT_EQ(messageTexts().back(), "Overwrite existing file?");
    EXPECT_EQ(ui.messages().back().buttons, Ui::YesNo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(f.readAll()), text);
    f.close();
    ui.saves.push_back({path, 1});
    ui.answers.push_back(Ui::Yes);
    w.cmdSave->click();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(f.readAll()).contains("\r\n 0             1500          100           500 \r\n"));
    f.close();
}

TEST_F(SpecTool, ZeroSizedBandAndTwoRowBand) {
    source(skyWithSpectrum(12, 80));
    mdiSpecTool& w = open();
    rows(w, {"0", "3", "50", "50", "60", "62"});
    w.cmdOK->click();
    EXPECT_EQ(messageTexts(), QStringList({"You have selected a zero-sized region for the spectrum"}));
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows");
    EXPECT_FALSE(w.cmdSave->isEnabled());
    // The arrays are already sized to the image and zero; the chart keeps its plot.
    EXPECT_EQ(w.Samples.maxsam, 11);
    EXPECT_EQ(w.Samples.Spectrum(5), 0.0f);
    EXPECT_EQ(w.chrtSpec->RowCount(), 10);

    enter(w.txtLine(3), "51");
    w.cmdOK->click();
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(w.Samples.Spectrum(5), 200.0f);
    EXPECT_TRUE(w.cmdSave->isEnabled());

    // A row typed but never committed lies outside the image: the extraction's
    // own error box, Save as it was.
    w.txtLine(5)->setText("500");
    w.cmdOK->click();
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[1].text, "Error number 9 occurred.Subscript out of range");
    EXPECT_EQ(ui.messages()[1].title, "KOR for Windows");
    EXPECT_EQ(ui.messages()[1].icon, Ui::Exclamation);
    EXPECT_TRUE(w.cmdSave->isEnabled());
}

TEST_F(SpecTool, TypedRowsAreHeldToTheImage) {
    source(skyWithSpectrum(12, 80));
    mdiSpecTool& w = open();
    const struct {
        const char* typed;
        const char* shown;
        int marker;
    } cases[] = {{"-3", "0", 0}, {"500", "79", 79}, {"12.7", "13", 13}, {"abc", "0", 0}, {"40", "40", 40}};
    for (const auto& c : cases) {
        enter(w.txtLine(1), c.typed);
        EXPECT_EQ(w.txtLine(1)->text(), c.shown) << c.typed;
        EXPECT_EQ(w.hsbLine(1)->value(), c.marker) << c.typed;
        EXPECT_EQ(w.DrawnLine(1), c.marker) << c.typed;
    }
    // Leaving the box commits too.
    leave(w.txtLine(4), "-7");
    EXPECT_EQ(w.txtLine(4)->text(), "0");
    // The scroll bar writes its row into the box.
    w.hsbLine(5)->setValue(33);
    EXPECT_EQ(w.txtLine(5)->text(), "33");
    EXPECT_EQ(w.DrawnLine(5), 33);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SpecTool, MarkersAreInvertedLinesThatCancel) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    DocManagement::SetWindowHost(&area);
    struct Unhost {
        ~Unhost() { DocManagement::SetWindowHost(nullptr); }
    } unhost;
    source(skyWithSpectrum(60, 60));
    mdiDoc& d = current();
    d.DisplayImage(true, true, false, 0, 0);
    PictureBox* pic = d.Picture();
    ASSERT_NE(pic, nullptr);
    mdiSpecTool& w = open();
    const QImage clean = pic->picture();
    w.hsbLine(0)->setValue(10);
    EXPECT_GT(markedPixels(pic->picture(), clean, 10), 50);
    // Two markers on one row cancel each other out.
    w.hsbLine(1)->setValue(10);
    EXPECT_EQ(markedPixels(pic->picture(), clean, 10), 0);
    w.hsbLine(1)->setValue(20);
    EXPECT_GT(markedPixels(pic->picture(), clean, 10), 50);
    EXPECT_GT(markedPixels(pic->picture(), clean, 20), 50);
    // Closing the tool redisplays the image: the markers are gone.
    mdiSpecTool::unload();
    EXPECT_EQ(markedPixels(pic->picture(), clean, 10), 0);
    EXPECT_EQ(markedPixels(pic->picture(), clean, 20), 0);
    DocManagement::CloseDoc(DocManagement::CurrentDoc);
}

TEST_F(SpecTool, ZoomReboundsAndAClosedImageClosesTheTool) {
    const int16_t first = source(skyWithSpectrum(40, 60));
    mdiSpecTool& w = open();
    rows(w, {"1", "5", "20", "30", "40", "44"});
    w.cmdOK->click();
    EXPECT_TRUE(w.cmdSave->isEnabled());
    // The image zoomed (the panel hands the current image its zoom).
    panel.CurrentZoom = 2;
    current().Zoom = 2;
    w.Form_Activate();
    EXPECT_EQ(w.Zoom, 2.0f);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(w.txtLine(i)->text(), "0");
        EXPECT_EQ(w.hsbLine(i)->value(), 0);
        EXPECT_EQ(w.DrawnLine(i), 0);
    }
    EXPECT_EQ(w.chrtSpec->RowCount(), 10);
    // Save keeps the last spectrum.
    EXPECT_TRUE(w.cmdSave->isEnabled());
    EXPECT_EQ(w.Samples.maxsam, 39);

    // Another image current: the tool moves to it.
    const int16_t second = source(skyWithSpectrum(30, 90));
    w.Form_Activate();
    EXPECT_EQ(w.Active.slot(), second);
    EXPECT_EQ(w.hsbLine(0)->maximum(), 89);

    // Its image closed: the boxes touch nothing, OK says so, activation closes the tool.
    DocManagement::CloseDoc(second);
    EXPECT_NO_THROW(enter(w.txtLine(2), "500"));
    EXPECT_NO_THROW(w.hsbLine(2)->setValue(7));
    w.cmdOK->click();
    EXPECT_EQ(messageTexts(), QStringList({"Spectrum image was closed!"}));
    (void)first;
    w.Form_Activate();
    EXPECT_FALSE(mdiSpecTool::loaded());
    EXPECT_FALSE(ToolManagement::SpecToolLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
}

TEST_F(SpecTool, ChartOfAThousandAndOneColumns) {
    source(planeOf(1001, 20, [](int x, int y) { return y == 10 ? float(x % 37) : 5.0f; }));
    mdiSpecTool& w = open();
    rows(w, {"0", "2", "10", "11", "15", "19"});
    w.cmdOK->click();
    ASSERT_EQ(w.chrtSpec->RowCount(), 1001);
    double lowest = 1e9;
    for (int32_t row = 1; row <= 1001; ++row) {
        EXPECT_EQ(w.chrtSpec->RowLabel(row), (row - 1) % 100 == 0 ? QString::number(row - 1) : QString()) << row;
        lowest = std::min(lowest, w.chrtSpec->Value(row));
    }
    EXPECT_EQ(w.chrtSpec->RowLabel(1001), "1000");
    EXPECT_EQ(lowest, 0.0);
    // Sample 36 holds 36 above sample 0 (sky 5 under both).
    EXPECT_EQ(w.chrtSpec->Value(37), 36.0);
}

TEST_F(SpecTool, TheStagingRecordIsLeftAsItWas) {
    KOR::CCDImage.FPDImage = planeOf(3, 2, [](int x, int y) { return x + 10 * y; });
    const VBArray<float> staged = KOR::CCDImage.FPDImage;
    source(skyWithSpectrum(20, 50));
    mdiSpecTool& w = open();
    rows(w, {"0", "5", "20", "30", "40", "45"});
    w.cmdOK->click();
    EXPECT_TRUE(w.cmdSave->isEnabled());
    EXPECT_EQ(KOR::CCDImage.FPDImage.vec(), staged.vec());
    EXPECT_EQ(KOR::CCDImage.FPDImage.count(1), 3u);
}

TEST_F(SpecTool, AFailedSaveSaysSoAndKeepsTheOldFile) {
    source(skyWithSpectrum(20, 50));
    mdiSpecTool& w = open();
    rows(w, {"0", "5", "20", "30", "40", "45"});
    w.cmdOK->click();
    QTemporaryDir dir;
    const QString missing = dir.filePath("no/such/folder/spectrum.txt");
    ui.saves.push_back({missing, 1});
    w.cmdSave->click();
    EXPECT_EQ(messageTexts(), QStringList({"The spectrum could not be saved to " + missing + "."}));
    EXPECT_EQ(ui.messages().back().title, "KOR for Windows");

    if (geteuid() != 0) {  // the superuser writes anywhere
        const QString locked = dir.filePath("locked");
        QDir().mkpath(locked);
        const QString path = locked + "/spectrum.txt";
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old spectrum\r\n");
        old.close();
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        ui.saves.push_back({path, 1});
        ui.answers.push_back(Ui::Yes);
        w.cmdSave->click();
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(messageTexts().back(), "The spectrum could not be saved to " + path + ".");
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("old spectrum\r\n"));
    }
}

TEST_F(SpecTool, TheImageFileItselfIsRefused) {
    QTemporaryDir dir;
    const QString image = dir.filePath("m57.fts");
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("pixels");
    f.close();
    source(skyWithSpectrum(20, 50));
    current().OriginalFilePath = dir.path();
    current().OriginalFileName = "m57.fts";
    mdiSpecTool& w = open();
    rows(w, {"0", "5", "20", "30", "40", "45"});
    w.cmdOK->click();
    ui.saves.push_back({image, 1});
    w.cmdSave->click();
    EXPECT_EQ(messageTexts(), QStringList({image + " is being measured; choose another name."}));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("pixels"));
}

}  // namespace

namespace {

// Sky with a faint ripple, and a spectrum across rows 58..72 whose continuum
// drops at three absorption lines (columns 90, 210 and 300).
VBArray<float> absorptionSpectrum() {
    return planeOf(400, 130, [](int x, int y) {
        const double sky = 200 + (x * 7 + y * 13) % 11;
        double continuum = 150 + 0.2 * x;
        for (int line : {90, 210, 300}) continuum *= 1 - 0.6 * std::exp(-(x - line) * (x - line) / 8.0);
        return sky + continuum * std::exp(-(y - 65) * (y - 65) / 8.0);
    });
}

}  // namespace

TEST_F(SpecTool, SlitSpectrumShowsTheAbsorptionLines) {
    QMdiArea area;
    area.resize(900, 500);
    area.show();
    DocManagement::SetWindowHost(&area);
    struct Unhost {
        ~Unhost() { DocManagement::SetWindowHost(nullptr); }
    } unhost;
    source(absorptionSpectrum());
    current().SetCaption("[1] spectrum.fts");
    current().DisplayImage(true, true, false, 0, 0);
    mdiSpecTool& w = open();
    w.optMode_0->setChecked(true);
    rows(w, {"40", "50", "58", "72", "80", "90"});
    w.cmdOK->click();
    ASSERT_TRUE(ui.messages().empty());
    // Each line is the deepest point of the columns around it.
    for (int line : {90, 210, 300}) {
        int deepest = line - 15;
        for (int x = line - 15; x <= line + 15; ++x)
            if (w.Samples.Delta(x) < w.Samples.Delta(deepest)) deepest = x;
        EXPECT_EQ(deepest, line);
    }
    // The sky bands hold only the ripple: its upper middle per column.
    EXPECT_GE(w.Samples.Background(0), 200.0f);
    EXPECT_LE(w.Samples.Background(0), 210.0f);

    if (const QByteArray shots = qgetenv("KOR_SHOT_DIR"); !shots.isEmpty()) {
        w.show();
        w.cmdOK->setFocus();
        QApplication::processEvents();
        saveSideBySide(current().Window()->grab(), w.grab(), QString::fromUtf8(shots) + "/spectroscopy-tool.png");
    }
    mdiSpecTool::unload();
    DocManagement::CloseDoc(DocManagement::CurrentDoc);
}
