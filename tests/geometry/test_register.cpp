// Image registration: a run from the master through its slaves, the star
// picks and their refusals, OK's search from the master positions, Skip,
// the radius box, the data log, and images closed during a run; by mouse,
// the mode change and two stars taken on one.
#include <QMdiArea>
#include <QtTest/QTest>
#include <functional>
#include <memory>

#include "document/picturebox.h"
#include "fileio/ccdimage.h"
#include "registerfixture.h"

namespace {

const VBArray<float> kMaster = starField(160, 160, {{40, 40}, {120, 110}});

// The centroid of the star near (x, y) on a document.
std::pair<float, float> centroid(mdiDoc& d, float x, float y) {
    EXPECT_TRUE(d.Photometry_Centroid(6, x, y));
    return {x, y};
}

TEST_F(RegisterTest, SkipOnTheMasterEndsTheRunAndLeavesEveryImageAsItWas) {
    const int16_t m = field(kMaster);
    const int16_t s = field(starField(160, 160, {{43, 38}, {123, 108}}));
    mdiRegister& w = startRun(m, {s});
    mdiDoc& master = DocManagement::Docs(m);
    const QString caption = master.Caption();
    EXPECT_EQ(master.WindowTitle(), caption + ": Select Alignment Stars");
    EXPECT_EQ(DocManagement::DocSlots[size_t(m)].Caption, caption);
    EXPECT_EQ(master.CurrentGlyph, cgApertureCircle);
    EXPECT_FALSE(w.cboSelIm->isEnabled() || w.cmdSelectSlave->isEnabled() || w.cmdRegister->isEnabled());
    pick(w, 0, 41, 39);
    EXPECT_EQ(marksOf(master, ToolManagement::ttRegister), 2);
    w.cmdSkip->click();
    EXPECT_FALSE(loaded());
    EXPECT_EQ(master.WindowTitle(), caption);
    EXPECT_EQ(master.CurrentGlyph, 0);
    for (int16_t slot : {m, s}) EXPECT_EQ(marksOf(DocManagement::Docs(slot), ToolManagement::ttRegister), 0);
    EXPECT_EQ(planeOfDoc(m).vec(), kMaster.vec());
    EXPECT_EQ(planeOfDoc(s).vec(), starField(160, 160, {{43, 38}, {123, 108}}).vec());
    EXPECT_EQ(logText(), "Register Images\r\n");
}

TEST_F(RegisterTest, OkOnASlaveSearchesFromTheMasterPositions) {
    const int16_t m = field(kMaster);
    const int16_t s = field(starField(160, 160, {{43, 38}, {123, 108}}));
    DocManagement::Docs(s).PixelWidth = 7.4f;
    mdiRegister& w = startRun(m, {s});
    pick(w, 0, 41, 39);
    EXPECT_FALSE(w.cmdOK->isEnabled());  // two stars: both first
    pick(w, 1, 121, 111);
    EXPECT_TRUE(w.cmdOK->isEnabled());
    w.cmdOK->click();
    mdiDoc& slave = DocManagement::Docs(s);
    EXPECT_TRUE(same_slot(w.WorkImage, s));
    EXPECT_EQ(slave.WindowTitle(), slave.Caption() + ": Select Alignment Stars");
    EXPECT_EQ(DocManagement::Docs(m).WindowTitle(), DocManagement::Docs(m).Caption());
    // The master positions marked green, then yellow.
    EXPECT_EQ(marksOf(slave, ToolManagement::ttRegister), 8);
    EXPECT_FALSE(w.fraAlignMode->isEnabled());
    w.cmdOK->click();
    EXPECT_FALSE(loaded());
    for (auto [x, y] : {std::pair{40.0f, 40.0f}, std::pair{120.0f, 110.0f}}) {
        const auto [cx, cy] = centroid(slave, x, y);
        EXPECT_NEAR(cx, x, 0.05);
        EXPECT_NEAR(cy, y, 0.05);
    }
    EXPECT_EQ(slave.PixelWidth, 7.4f);
    EXPECT_EQ(slave.CurrentGlyph, 0);
    EXPECT_EQ(marksOf(slave, ToolManagement::ttRegister), 0);
    EXPECT_TRUE(logText().startsWith("Register Images\r\n, dX = -3.00, dY = 2.00, Rotate = "))
        << logText().toStdString();
}

TEST_F(RegisterTest, AStarMovedBeyondTheRadiusIsFoundOnlyAfterAPick) {
    const int16_t m = field(kMaster);
    const int16_t s = field(starField(160, 160, {{60, 55}, {140, 125}}));
    mdiRegister& w = startRun(m, {s});
    w.optAlignMode[0]->click();
    EXPECT_FALSE(w.cmdStar[1]->isEnabled());
    pick(w, 0, 40, 40);
    EXPECT_TRUE(w.cmdOK->isEnabled());  // one star is enough
    w.cmdOK->click();
    const VBArray<float> before = planeOfDoc(s);
    w.cmdOK->click();
    EXPECT_EQ(messageTexts(), QStringList{"Star 1 not found!, Try again"});
    EXPECT_TRUE(loaded());
    EXPECT_EQ(planeOfDoc(s).vec(), before.vec());
    pick(w, 0, 61, 54);
    w.cmdOK->click();
    EXPECT_FALSE(loaded());
    const auto [cx, cy] = centroid(DocManagement::Docs(s), 40, 40);
    EXPECT_NEAR(cx, 40, 0.05);
    EXPECT_NEAR(cy, 40, 0.05);
}

TEST_F(RegisterTest, PicksWithoutAReleaseOrOnTheOtherStarsLineAreRefused) {
    const int16_t m = field(kMaster);
    mdiRegister& w = startRun(m, {m});
    pick(w, 0, 0, 0);  // no release yet: (0, 0), as the other star's empty position
    pick(w, 1, 121, 109);
    pick(w, 0, 0, 0);
    EXPECT_EQ(messageTexts(), QStringList({"You have chosen the same star", "No star found!, Try again"}));
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows");
    EXPECT_TRUE(w.cmdStar[0]->isEnabled());
    EXPECT_FALSE(w.StarPicked[0]);
    pick(w, 0, w.Pick2X, 40);  // another star, on star 2's column exactly
    EXPECT_EQ(messageTexts().last(), "You have chosen the same star");
    EXPECT_FALSE(w.cmdOK->isEnabled());
    pick(w, 0, 41, 41);
    EXPECT_TRUE(w.StarPicked[0]);
    EXPECT_TRUE(w.cmdOK->isEnabled());
    w.cmdStar[2]->click();  // Clear
    EXPECT_EQ(marksOf(DocManagement::Docs(m), ToolManagement::ttRegister), 0);
    EXPECT_TRUE(w.cmdStar[0]->isEnabled() && w.cmdStar[1]->isEnabled());
}

TEST_F(RegisterTest, RadiusBoxHoldsTwoToTwentyAndRoundsHalvesToEven) {
    const int16_t m = field(kMaster);
    mdiRegister& w = startRun(m, {m});
    const struct {
        const char* typed;
        const char* shown;
        int16_t radius;
    } cases[] = {{"25", "20", 20}, {"1", "2", 2}, {"abc", "2", 2}, {"7.5", "8", 8}, {"6.5", "6", 6}};
    for (const auto& c : cases) {
        enter(w.txtRadius, c.typed);
        EXPECT_EQ(w.txtRadius->text(), c.shown) << c.typed;
        EXPECT_EQ(w.TrackRadius, c.radius) << c.typed;
        EXPECT_EQ(w.hsbRadius->value(), c.radius) << c.typed;
        EXPECT_EQ(DocManagement::Docs(m).PixelRadius, c.radius) << c.typed;
    }
}

TEST_F(RegisterTest, MasterChosenAgainAsASlaveComesBackUnchanged) {
    const int16_t m = field(kMaster);
    mdiRegister& w = startRun(m, {m});
    acceptMaster(w);
    ASSERT_TRUE(same_slot(w.WorkImage, m));
    w.cmdOK->click();
    EXPECT_FALSE(loaded());
    const VBArray<float> after = planeOfDoc(m);
    // The resampling leaves the outermost columns and rows at 0.
    for (int y = 2; y < 157; ++y)
        for (int x = 2; x < 157; ++x) ASSERT_NEAR(after(x, y), kMaster(x, y), 1e-3f * kMaster(x, y)) << x << "," << y;
}

TEST_F(RegisterTest, WithoutSaveAlignDataTheLogHoldsOnlyTheHeader) {
    KOR::SaveAlignData = 0;
    const int16_t m = field(kMaster);
    const int16_t s = field(starField(160, 160, {{43, 38}, {123, 108}}));
    mdiRegister& w = startRun(m, {s});
    acceptMaster(w);
    w.cmdOK->click();
    EXPECT_FALSE(loaded());
    EXPECT_EQ(logText(), "Register Images\r\n");
}

TEST_F(RegisterTest, ASlaveClosedBeforeItsTurnIsLeftOut) {
    const int16_t m = field(kMaster);
    const int16_t gone = field(starField(160, 160, {{43, 38}, {123, 108}}));
    const int16_t s = field(starField(160, 160, {{42, 41}, {122, 111}}));
    const int32_t goneNumber = DocManagement::Docs(gone).Number;
    mdiRegister& w = startRun(m, {gone, s});
    pick(w, 0, 40, 40);
    pick(w, 1, 120, 110);
    DocManagement::CloseDoc(gone);
    w.cmdOK->click();
    EXPECT_EQ(messageTexts(), QStringList{QString("Image [%1] has been closed.").arg(goneNumber)});
    EXPECT_TRUE(same_slot(w.WorkImage, s));
    w.cmdOK->click();
    EXPECT_FALSE(loaded());
    const auto [cx, cy] = centroid(DocManagement::Docs(s), 120, 110);
    EXPECT_NEAR(cx, 120, 0.05);
    EXPECT_NEAR(cy, 110, 0.05);
}

TEST_F(RegisterTest, ClosingDuringARunGivesTheWorkingImageBack) {
    const int16_t m = field(kMaster);
    const int16_t s = field(starField(160, 160, {{43, 38}, {123, 108}}));
    mdiRegister& w = startRun(m, {s});
    acceptMaster(w);
    w.cmdClose->click();
    EXPECT_FALSE(loaded());
    mdiDoc& slave = DocManagement::Docs(s);
    EXPECT_EQ(slave.WindowTitle(), slave.Caption());
    EXPECT_EQ(slave.CurrentGlyph, 0);
    EXPECT_EQ(marksOf(slave, ToolManagement::ttRegister), 0);
}

TEST_F(RegisterTest, SlavesOfAnotherSizeAreRefused) {
    const int16_t m = field(kMaster);
    const int16_t s = field(starField(100, 160, {{40, 40}}));
    mdiRegister& w = open();
    EXPECT_FALSE(w.cmdSelectSlave->isEnabled());
    chooseMaster(w, m);
    selectSlaves(w, {m});
    EXPECT_TRUE(w.cmdRegister->isEnabled());
    selectSlaves(w, {s});
    EXPECT_EQ(messageTexts(), QStringList{"Images selected are of different sizes."});
    EXPECT_FALSE(w.cmdRegister->isEnabled());
    EXPECT_TRUE(w.ImageList.empty());
}

// The window used as the user does: the images in windows, every control
// clicked and every pick a click on the working image's picture.
class RegisterByMouse : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        area_ = std::make_unique<QMdiArea>();
        area_->resize(900, 700);
        area_->show();
        DocManagement::SetWindowHost(area_.get());
    }
    void TearDown() override {
        RegisterTest::TearDown();
        DocManagement::SetWindowHost(nullptr);
        area_.reset();
    }
    // The window closed and no image open, as at the start of a test.
    void restart() {
        mdiRegister::unload();
        DocManagement::ResetForStartup();
        DocManagement::SetWindowHost(area_.get());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui.calls.clear();
    }
    // A star field shown in its window; its slot.
    int16_t shownField(const VBArray<float>& plane) {
        const int16_t s = field(plane);
        DocManagement::Docs(s).DisplayImage(true, true, false, 0, 0);
        QApplication::processEvents();
        return s;
    }
    static void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }
    // A click on the working image's picture at image pixel (x, y), then the star button.
    static void pickByMouse(mdiRegister& w, int star, float x, float y) {
        mdiDoc& d = w.WorkImage.require();
        float tx = 0, ty = 0;
        d.XYPixelsToXYTwips(x, y, tx, ty);
        QTest::mouseClick(d.Picture(), Qt::LeftButton, {}, QPoint(int(std::floor(tx / 15)), int(std::floor(ty / 15))));
        click(w.cmdStar[size_t(star)]);
    }
    static bool okOn(const mdiRegister& w) { return w.cmdOK->isEnabled(); }
    static bool starOn(const mdiRegister& w, int star) { return w.cmdStar[size_t(star)]->isEnabled(); }

private:
    std::unique_ptr<QMdiArea> area_;
};

// A mode change on the master takes back the picks made so far: OK waits for
// the new mode's stars, and a run then aligns the slave on the stars picked.
TEST_F(RegisterByMouse, ModeChangeTakesBackThePicks) {
    const int16_t m = shownField(kMaster);
    const VBArray<float> moved = starField(160, 160, {{43, 38}, {123, 108}});
    const int16_t s = shownField(moved);
    mdiRegister& w = startRun(m, {s});
    mdiDoc& master = DocManagement::Docs(m);
    pickByMouse(w, 0, 41, 39);
    pickByMouse(w, 1, 121, 111);
    ASSERT_TRUE(okOn(w));
    struct Change {
        int mode;        // the mode button clicked
        int starPicked;  // then the star picked in that mode
    };
    for (const Change& c : {Change{0, 0}, Change{1, 0}}) {
        SCOPED_TRACE(c.mode);
        click(w.optAlignMode[size_t(c.mode)]);
        EXPECT_EQ(w.AlignMode, c.mode + 1);
        EXPECT_FALSE(okOn(w));
        EXPECT_FALSE(w.StarPicked[0] || w.StarPicked[1]);
        EXPECT_TRUE(starOn(w, 0));
        EXPECT_EQ(starOn(w, 1), c.mode == 1);
        EXPECT_EQ(marksOf(master, ToolManagement::ttRegister), 0);
        // OK waits for the mode's stars.
        click(w.cmdOK);
        EXPECT_TRUE(same_slot(w.WorkImage, m));
        pickByMouse(w, c.starPicked, 41, 39);
        EXPECT_EQ(okOn(w), c.mode == 0);
    }
    // "1 Star", a pick, "2 Star": both stars again before OK.
    pickByMouse(w, 1, 121, 111);
    ASSERT_TRUE(okOn(w));
    click(w.cmdOK);
    ASSERT_TRUE(same_slot(w.WorkImage, s));
    click(w.cmdOK);
    EXPECT_FALSE(loaded());
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join('|').toStdString();
    for (auto [x, y] : {std::pair{40.0f, 40.0f}, std::pair{120.0f, 110.0f}}) {
        const auto [cx, cy] = centroid(DocManagement::Docs(s), x, y);
        EXPECT_NEAR(cx, x, 0.05);
        EXPECT_NEAR(cy, y, 0.05);
    }
}

// Star 1 and star 2 on one star (or within the track radius of each other)
// cannot give a rotation and scale: refused with a message, nothing aligned.
TEST_F(RegisterByMouse, TwoStarsOnOneAreRefused) {
    const QString refusal = QStringLiteral("Star 1 and star 2 are the same star or too close together; choose another star.");
    const VBArray<float> moved = starField(160, 160, {{43, 38}, {123, 108}});
    // The master's stars accepted at (40, 40) and (120, 110).
    const auto acceptMaster = [this](mdiRegister& w) {
        pickByMouse(w, 0, 41, 39);
        pickByMouse(w, 1, 121, 111);
        click(w.cmdOK);
    };
    struct Case {
        const char* name;
        std::function<void(mdiRegister&)> steps;
        bool onSlave;  // where the run stays
    };
    const Case cases[] = {
        {"both picks on one star of the master",
         [](mdiRegister& w) {
             pickByMouse(w, 0, 41, 39);
             pickByMouse(w, 1, 39, 41);
             EXPECT_FALSE(w.StarPicked[1]);
             EXPECT_TRUE(starOn(w, 1));
             EXPECT_FALSE(okOn(w));
             click(w.cmdOK);
         },
         false},
        {"a cleared pick taken again on the other star of the master",
         [](mdiRegister& w) {
             pickByMouse(w, 0, 41, 39);
             pickByMouse(w, 1, 121, 111);
             click(w.cmdStar[2]);
             pickByMouse(w, 0, 119, 109);
             click(w.cmdOK);
         },
         false},
        {"both picks on one star of a slave",
         [&](mdiRegister& w) {
             acceptMaster(w);
             pickByMouse(w, 0, 44, 37);
             pickByMouse(w, 1, 42, 39);
             EXPECT_FALSE(w.StarPicked[1]);
             EXPECT_TRUE(starOn(w, 1));
         },
         true},
        {"star 1 of a slave picked where star 2 is searched",
         [&](mdiRegister& w) {
             acceptMaster(w);
             pickByMouse(w, 0, 122, 109);
             click(w.cmdOK);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        const int16_t m = shownField(kMaster);
        const int16_t s = shownField(moved);
        mdiRegister& w = startRun(m, {s});
        c.steps(w);
        EXPECT_EQ(messageTexts(), QStringList{refusal});
        for (const auto& shown : ui.messages()) EXPECT_EQ(shown.title, "KOR for Windows");
        ASSERT_TRUE(loaded());
        EXPECT_TRUE(same_slot(w.WorkImage, c.onSlave ? s : m));
        EXPECT_EQ(planeOfDoc(m).vec(), kMaster.vec());
        EXPECT_EQ(planeOfDoc(s).vec(), moved.vec());
    }
}

}  // namespace

// A registered slave has moved by fractions of a pixel: no solution, the
// program's or one another solver wrote in its cards, describes it now. The
// master keeps both, and the slave's other cards stay.
TEST_F(RegisterByMouse, ARegisteredSlaveKeepsNoSolution) {
    const int16_t m = shownField(kMaster);
    const int16_t s = shownField(starField(160, 160, {{43, 38}, {123, 108}}));
    const QStringList cards = {FileIO::Card80("CTYPE1  = 'RA---TAN'"), FileIO::Card80("CRPIX1  =                 80.5"),
                               FileIO::Card80("CRPIX2  =                 80.5"), FileIO::Card80("GAIN    =                  1.5")};
    for (int16_t slot : {m, s}) {
        mdiDoc& d = DocManagement::Docs(slot);
        d.AstrometrySet = true;
        d.ResizeFITSOther(int16_t(cards.size() - 1));
        d.CopyToOtherArray(cards);
    }
    mdiRegister& w = startRun(m, {s});
    pickByMouse(w, 0, 41, 39);
    pickByMouse(w, 1, 121, 111);
    click(w.cmdOK);
    ASSERT_TRUE(same_slot(w.WorkImage, s));
    click(w.cmdOK);
    ASSERT_FALSE(loaded());
    const auto others = [](int16_t slot) {
        mdiDoc& d = DocManagement::Docs(slot);
        QStringList out(d.FITSOtherBound() + 1);
        d.CopyFromOtherArray(out);
        return out;
    };
    EXPECT_TRUE(DocManagement::Docs(m).AstrometrySet);
    EXPECT_EQ(others(m), cards);
    EXPECT_FALSE(DocManagement::Docs(s).AstrometrySet);
    EXPECT_EQ(others(s), QStringList{cards[3]});
}
