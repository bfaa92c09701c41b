// The line profile tool with the scripted Ui: the line dragged on an image
// window, the stepping axis and order, the samples, the plot's range and its
// error path, the text for the data log, and what opening a file and closing
// the window undo.
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "brightness/mdiprofiletool.h"
#include "document/openimagedocs.h"
#include "imagedocfixture.h"
#include "shell/dispatch.h"
#include "base/plotbox.h"
#include "smallfits.h"

using ToolManagement::ttProfileTool;

namespace {

class ProfileTool : public ImageToolTest {
protected:
    void TearDown() override {
        mdiProfileTool::unload();
        ImageToolTest::TearDown();
    }
    // A displayed image of x + 100 y, with the tool open on it.
    mdiDoc& image(int w = 40, int h = 30) {
        const int16_t s = make(1, w, h, [](int x, int y) { return float(x + 100 * y); });
        doc(s).OriginalFileName = QStringLiteral("m51.fts");
        QApplication::processEvents();
        mdiProfileTool::get();
        return doc(s);
    }
    // Press and release positions as the line mode leaves them, then the
    // release entry.
    mdiProfileTool& profile(mdiDoc& d, float x1, float y1, float x2, float y2) {
        d.XPixelDown = x1, d.YPixelDown = y1, d.XPixelUp = x2, d.YPixelUp = y2;
        mdiProfileTool& w = mdiProfileTool::get();
        w.GetLineProfileData();
        return w;
    }
    // A left drag on the picture through the image window's routing.
    void drag(mdiDoc& d, float x1, float y1, float x2, float y2) {
        float tx = 0, ty = 0;
        d.XYPixelsToXYTwips(x1, y1, tx, ty);
        d.picView_MouseDown(1, 0, tx, ty);
        d.XYPixelsToXYTwips(x2, y2, tx, ty);
        d.picView_MouseMove(1, 0, tx, ty);
        d.picView_MouseUp(1, 0, tx, ty);
    }
    static std::vector<GlyphEntry> lines(const mdiDoc& d) {
        std::vector<GlyphEntry> out;
        for (const GlyphEntry& g : d.Glyphs())
            if (g.InUse && g.Tool == ttProfileTool) out.push_back(g);
        return out;
    }
    static int marks(const mdiProfileTool& w, bool points, int32_t colour) {
        int n = 0;
        for (const PlotBox::Mark& m : w.picProfile->marks()) n += m.point == points && m.Color == colour;
        return n;
    }
};

TEST_F(ProfileTool, StepsAlongTheLongerAxisFromTheSmallerEnd) {
    mdiDoc& d = image();
    EXPECT_EQ(d.CurrentGlyph, cgLine);
    EXPECT_EQ(ToolManagement::ActiveTool, ttProfileTool);
    mdiProfileTool& w = profile(d, 10.4f, 20.0f, 30.6f, 25.0f);
    EXPECT_TRUE(w.ProfileX);
    ASSERT_EQ(w.Profile.lbound(), 10);
    ASSERT_EQ(w.Profile.ubound(), 31);
    // y = CInt(20 + (x - 10) x 5 / 21): 20.48 at x = 12, 20.71 at 13, 22.38 at 20.
    const std::pair<int, float> samples[] = {{10, 2010}, {12, 2012}, {13, 2113}, {20, 2220}, {31, 2531}};
    for (const auto& [x, v] : samples) EXPECT_EQ(w.Profile(x), v) << x;
    EXPECT_EQ(w.lblStartCoordinates->text(), "From: (10 , 20)");
    EXPECT_EQ(w.lblEndCoordinates->text(), "To: (31 , 25)");
    EXPECT_TRUE(w.cmdSaveProfile->isEnabled());
    const std::vector<GlyphEntry> g = lines(d);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].Color, 65535);
    EXPECT_EQ(g[0].X1, 10.4f);
    EXPECT_EQ(g[0].Y2, 25.0f);

    // Ends given the other way round, and a 45 degree line.
    struct Case {
        float x1, y1, x2, y2;
        bool alongX;
        int lo, hi;
        const char *from, *to;
    };
    const Case cases[] = {{30.6f, 25, 10.4f, 20, true, 10, 31, "From: (10 , 20)", "To: (31 , 25)"},
                          {15, 15, 5, 5, false, 5, 15, "From: (5 , 5)", "To: (15 , 15)"},
                          {5, 15, 15, 5, false, 5, 15, "From: (15 , 5)", "To: (5 , 15)"}};
    for (const Case& c : cases) {
        profile(d, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(w.ProfileX, c.alongX) << c.from;
        EXPECT_EQ(w.Profile.lbound(), c.lo) << c.from;
        EXPECT_EQ(w.Profile.ubound(), c.hi) << c.from;
        EXPECT_EQ(w.lblStartCoordinates->text(), c.from);
        EXPECT_EQ(w.lblEndCoordinates->text(), c.to);
    }
    EXPECT_EQ(w.Profile(5), 515.0f);    // (15, 5) first
    EXPECT_EQ(w.Profile(15), 1505.0f);  // (5, 15) last
}

TEST_F(ProfileTool, DragOnTheImageWindowReplacesTheLine) {
    mdiDoc& d = image();
    drag(d, 30, 12, 6, 10);
    mdiProfileTool& w = mdiProfileTool::get();
    ASSERT_TRUE(w.ProfileValid);
    EXPECT_EQ(w.lblStartCoordinates->text(), "From: (6 , 10)");
    EXPECT_EQ(w.Profile.lbound(), 6);
    EXPECT_EQ(w.Profile(6), 1006.0f);
    drag(d, 2, 2, 2, 20);
    EXPECT_FALSE(w.ProfileX);
    ASSERT_EQ(lines(d).size(), 1u);
    EXPECT_NEAR(lines(d)[0].Y2, 20.0f, 0.01f);
}

TEST_F(ProfileTool, ClickWithoutMovingKeepsWhatWasShown) {
    mdiDoc& d = image();
    mdiProfileTool& w = profile(d, 7, 7, 7, 7);
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane advisory.|Begin and End points are the same."});
    EXPECT_FALSE(w.ProfileValid);
    EXPECT_FALSE(w.cmdSaveProfile->isEnabled());
    EXPECT_EQ(w.lblStartCoordinates->text(), "Start Coordinates");

    // After a profile, the same click disables Save but leaves the plot.
    profile(d, 1, 1, 9, 2);
    const size_t drawn = w.picProfile->marks().size();
    profile(d, 3, 3, 3, 3);
    EXPECT_FALSE(w.cmdSaveProfile->isEnabled());
    EXPECT_EQ(w.picProfile->marks().size(), drawn);
    EXPECT_EQ(w.lblStartCoordinates->text(), "From: (1 , 1)");
}

TEST_F(ProfileTool, PlotRangeFollowsTheOption) {
    mdiDoc& d = image();
    panel.UserBlack = 2000;
    panel.UserWhite = 3000;
    mdiProfileTool& w = profile(d, 10, 20, 20, 22);  // 11 samples, 2010 .. 2220
    EXPECT_TRUE(w.opbData(1)->isChecked());
    EXPECT_EQ(w.lblMin->text(), "Min: 2000.0");
    EXPECT_EQ(w.lblMax->text(), "Max: 3000.0");
    EXPECT_EQ(marks(w, false, PlotBox::RGB(128, 64, 0)), 10);
    EXPECT_EQ(marks(w, true, PlotBox::RGB(255, 255, 0)), 11);
    // Values grow upward: the top edge is Max.
    EXPECT_EQ(w.picProfile->toPixel(10, 3000).y(), 0);

    w.opbData(0)->click();
    EXPECT_EQ(w.lblMin->text(), "Min: 2010.0");
    EXPECT_EQ(w.lblMax->text(), "Max: 2220.0");
    EXPECT_EQ(marks(w, true, PlotBox::RGB(255, 192, 64)), 11);
    EXPECT_EQ(marks(w, true, PlotBox::RGB(255, 255, 0)), 0);
    EXPECT_EQ(lines(d).size(), 1u);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ProfileTool, UnscalableRangesReportAndKeepTheProfile) {
    struct Case {
        float x1, y1, x2, y2;
        bool autoRange;
        float black, white;
        int samples;
    };
    const Case cases[] = {
        {10.2f, 20.1f, 10.3f, 20.4f, true, 0, 65535, 1},  // shorter than one step: zero width
        {10, 5, 20, 5.2f, false, 0, 65535, 11},            // fine, for contrast
        {0, 0, 30, 0, false, 500, 500, 31},                // black = white: zero height
    };
    mdiDoc& flat = image();
    for (const Case& c : cases) {
        ui.calls.clear();
        panel.UserBlack = c.black;
        panel.UserWhite = c.white;
        mdiProfileTool& w = mdiProfileTool::get();
        w.opbData(c.autoRange ? 0 : 1)->setChecked(true);
        profile(flat, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(int(w.Profile.size()), c.samples);
        EXPECT_TRUE(w.ProfileValid);
        EXPECT_TRUE(w.cmdSaveProfile->isEnabled());
        if (c.samples == 11) {
            EXPECT_TRUE(boxes().empty());
            continue;
        }
        EXPECT_EQ(boxes(), std::vector<QString>{"Korvane error.|Error in Plot Line Profile."}) << c.samples;
        EXPECT_TRUE(w.picProfile->marks().empty());
    }
    // The one sample is the pixel at the start, and it can be saved.
    mdiProfileTool& w = profile(flat, 10.2f, 20.1f, 10.3f, 20.4f);
    EXPECT_EQ(w.Profile.lbound(), 20);
    EXPECT_EQ(w.Profile(20), 2010.0f);
    w.cmdSaveProfile->click();
    EXPECT_TRUE(logText().endsWith("Coordinate  PV[ADUs]\r\n 20   2010.0\r\n"));

    // All samples equal under "Auto Min/Max": zero height.
    make(2, 20, 5, [](int, int) { return 7.0f; });
    ui.calls.clear();
    w.opbData(0)->setChecked(true);
    profile(doc(DocManagement::CurrentDoc), 1, 1, 15, 2);
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane error.|Error in Plot Line Profile."});
    EXPECT_EQ(w.lblMin->text(), "Min: 7.0");
}

TEST_F(ProfileTool, SavedTextForTheDataLog) {
    const int16_t s = make(3, 40, 30, [](int x, int) { return 10.0f * float(x); });
    doc(s).OriginalFileName = QStringLiteral("ngc7000.fts");
    mdiDoc& d = doc(s);
    mdiProfileTool& w = profile(d, 10.4f, 20.0f, 30.6f, 25.0f);
    w.cmdSaveProfile->click();
    // The report as sent, after whatever the log already held.
    const QString t = logText().mid(logText().lastIndexOf("\r\nKorvane Profile Tool\r\n"));
    ASSERT_TRUE(t.startsWith("\r\nKorvane Profile Tool\r\n")) << qPrintable(logText().left(80));
    const QStringList rows = t.split("\r\n");
    // An empty first line, five heading lines, 22 rows and the final line end.
    ASSERT_EQ(rows.size(), 1 + 5 + 22 + 1);
    EXPECT_EQ(rows[2], "Image: ngc7000.fts");
    EXPECT_EQ(rows[3], "From:  (10 , 20)");
    EXPECT_EQ(rows[4], "To:    (31 , 25)");
    EXPECT_EQ(rows[5], "Coordinate  PV[ADUs]");
    EXPECT_EQ(rows[6], " 10   100.0");
    EXPECT_EQ(rows[27], " 31   310.0");
    EXPECT_EQ(rows[28], "");
}

TEST_F(ProfileTool, OpeningAFileAndClosingTheWindowClearIt) {
    Dispatch::RegisterBuiltCommands();
    mdiDoc& d = image();
    mdiProfileTool& w = profile(d, 1, 1, 20, 4);
    w.opbData(0)->setChecked(true);
    ASSERT_FALSE(w.picProfile->marks().empty());
    QTemporaryDir dir;
    writeSmallFITS(dir.filePath("small.fits"));
    FileIO::OpenImageAsDocument(dir.path(), "small.fits");
    ASSERT_NE(DocManagement::CurrentDoc, d.Tag);
    DocManagement::CurrentDoc = d.Tag;
    EXPECT_TRUE(w.picProfile->marks().empty());
    EXPECT_EQ(w.picProfile->picture().pixel(5, 5), qRgb(64, 96, 64));
    EXPECT_FALSE(w.cmdSaveProfile->isEnabled());
    EXPECT_FALSE(w.ProfileValid);
    EXPECT_TRUE(w.opbData(1)->isChecked());
    // Switching the option with no profile draws nothing.
    w.opbData(0)->click();
    EXPECT_TRUE(w.picProfile->marks().empty());

    drag(d, 1, 1, 20, 4);
    ASSERT_EQ(lines(d).size(), 1u);
    w.cmdCancel->click();
    EXPECT_FALSE(ToolManagement::ProfileToolLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
    EXPECT_TRUE(lines(d).empty());
    EXPECT_EQ(d.CurrentGlyph, 0);
    // The menu item opens it again.
    ASSERT_TRUE(Dispatch::Available("mnuProfileTool"));
    Dispatch::Run("mnuProfileTool");
    EXPECT_TRUE(ToolManagement::ProfileToolLoaded);
    EXPECT_EQ(d.CurrentGlyph, cgLine);
}

}  // namespace
