// The auto-process window's file list and master frame, offscreen with the
// scripted Ui and image files the tests write: the checks of a new list,
// the master load with its window, slave list and data log, and the
// background region the master list, "Normalize images", the Bkgnd buttons
// and the region dialog set.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>

#include "../cameraraw/dngfixture.h"
#include "../fileio/fitsfixture.h"
#include "autoprocess/mdiselectroi.h"
#include "autoprocess/processoptions.h"
#include "autoprocess/roiregion.h"
#include "autoprocess/rundispatch.h"
#include "base/reporterror.h"
#include "document/picturebox.h"
#include "fileio/ccdimage.h"
#include "settings/frmmlog.h"
#include "multiprocfixture.h"
#include "userclick.h"

namespace {

using W = mdiMultiProc;
using ToolManagement::ttMultiProc;
using ToolManagement::ttSelectROI;

class MasterSelection : public MultiProcFixture {
protected:
    void SetUp() override {
        MultiProcFixture::SetUp();
        KOR::ClearRegion();
        KOR::SaveAlignData = 0;
        savedFolder = QDir::currentPath();
    }
    void TearDown() override {
        mdiSelectROI::unload();
        frmMLog::unload();
        QDir::setCurrent(savedFolder);
        FileIO::InitCCDImage();
        KOR::ClearRegion();
        KOR::SaveAlignData = 0;
        MultiProcFixture::TearDown();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // A 16-bit FITS frame of w x h pixels (three planes for colour), value v.
    void fits(const QString& name, int w, int h, int planes = 0, int16_t v = 1000) {
        const size_t n = size_t(w) * size_t(h) * size_t(planes ? planes : 1);
        fitstest::writeBytes(path(name),
                             fitstest::fitsFile(fitstest::imageCards(16, w, h, planes), fitstest::int16Data(std::vector<int16_t>(n, v))));
    }
    void png(const QString& name, int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(qRgb(200, 100, 50));
        ASSERT_TRUE(img.save(path(name)));
    }
    // The file dialog answers with these names in the test's folder.
    void choose(W& w, const QStringList& names) {
        Ui::OpenResult r;
        for (const QString& n : names) r.paths << path(n);
        r.folder = dir.path();
        ui.opens.push_back(r);
        w.cmdSelectFiles_Click();
    }
    static void pickMaster(W& w, int index) {
        w.cboMaster->setCurrentIndex(index);
        w.cboMaster_Click();
    }
    static QStringList listTexts(const W& w) {
        QStringList out;
        for (int i = 0; i < w.cboMaster->count(); ++i) out << w.cboMaster->itemText(i);
        return out;
    }
    static int ownedMarks(const mdiDoc& d, int32_t tool) {
        int n = 0;
        for (const GlyphEntry& g : d.Glyphs()) n += g.InUse && g.Tool == tool;
        return n;
    }

    QString savedFolder;
};

TEST_F(MasterSelection, OneFileIsRefusedAndTheListStaysAsItWas) {
    W& w = open();
    fits("a.fts", 20, 10);
    fits("b.fts", 20, 10);
    choose(w, {"a.fts", "b.fts"});
    ASSERT_TRUE(w.FilesSelected);
    ui.calls.clear();
    choose(w, {"a.fts"});
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR: MultiProc|Select more than one file."});
    EXPECT_EQ(w.Files, 1);
    EXPECT_EQ(w.SelectedFiles, (QStringList{"", path("a.fts")}));
    EXPECT_EQ(listTexts(w), (QStringList{"a.fts", "b.fts"}));
    EXPECT_TRUE(w.FilesSelected);
    EXPECT_TRUE(w.cboMaster->isEnabled());
}

TEST_F(MasterSelection, GreyFramesOfDifferentSizesGiveTheLargestSides) {
    W& w = open();
    fits("a.fts", 100, 200);
    fits("b.fts", 200, 100);
    w.chkResample->setEnabled(false);
    w.chkPreScale->setChecked(true);
    w.optScaling[MultiProc::enLinear]->setChecked(true);
    KOR::ROISelected = true;
    choose(w, {"a.fts", "b.fts"});
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
    EXPECT_EQ(w.MaxWidth, 200);
    EXPECT_EQ(w.MaxHeight, 200);
    EXPECT_TRUE(w.FilesSelected);
    EXPECT_FALSE(KOR::ROISelected);
    EXPECT_EQ(w.lblStat->text(), "2 files selected");
    EXPECT_EQ(w.SourceImages, "Original images: a.fts - b.fts");
    EXPECT_EQ(listTexts(w), (QStringList{"a.fts", "b.fts"}));
    EXPECT_TRUE(w.tabMultiProc->isEnabled());
    EXPECT_TRUE(w.cboMaster->isEnabled() && w.fraAlign->isEnabled());
    // Grey frames may use every option; each starts off.
    EXPECT_TRUE(w.chkResample->isEnabled());
    EXPECT_FALSE(w.chkPreScale->isChecked());
    EXPECT_TRUE(w.optScaling[MultiProc::enNone]->isChecked());
    EXPECT_FALSE(w.fraBayer->isHidden());
}

TEST_F(MasterSelection, ListsOfMixedKindsOrSizesAreRefused) {
    fits("g1.fts", 20, 10);
    fits("g2.fts", 20, 10);
    fits("c.fts", 20, 10, 3);
    png("p1.png", 30, 20);
    png("p2.png", 30, 21);
    dngtest::Dng small;
    small.write(path("r1.dng"));
    dngtest::Dng large;
    large.width = 26;
    large.write(path("r2.dng"));
    fitstest::writeBytes(path("bad.dng"), "not a raw file");
    struct Case {
        QStringList names;
        QString message;
    } cases[] = {
        {{"g1.fts", "c.fts", "g2.fts"}, "All files must be of the same type (i.e. CCD Camera, PC color, etc..)"},
        {{"p1.png", "p2.png"}, "When stacking color files, all files must have the same dimensions"},
        {{"r1.dng", "r2.dng"}, "When stacking digital camera files, all files must have the same dimensions"},
        // The first raw file is examined like the others.
        {{"bad.dng", "r1.dng"}, "Invalid dimensions found in bad.dng"},
    };
    W& w = open();
    for (const Case& c : cases) {
        ui.calls.clear();
        w.Radius = 3;
        choose(w, c.names);
        EXPECT_EQ(boxes(), std::vector<QString>{"KOR: MultiProc|" + c.message});
        EXPECT_FALSE(w.FilesSelected) << c.message.toStdString();
        EXPECT_FALSE(w.cboMaster->isEnabled() || w.fraAlign->isEnabled()) << c.message.toStdString();
        EXPECT_EQ(listTexts(w), c.names);
        EXPECT_EQ(w.Radius, 6.0f);
        EXPECT_EQ(w.MasterDoc, 0);
    }
}

TEST_F(MasterSelection, TheMasterIsShownAndTheOtherFilesBecomeTheSlaves) {
    W& w = open();
    const QStringList names = {"f1.fts", "f2.fts", "f3.fts", "f4.fts", "f5.fts"};
    for (const QString& n : names) fits(n, 30, 20);
    choose(w, names);
    // Names resolve against the selection's folder, wherever the process is.
    QTemporaryDir elsewhere;
    QDir::setCurrent(elsewhere.path());
    pickMaster(w, 2);
    ASSERT_TRUE(w.MasterLoaded) << ::testing::PrintToString(boxes());
    EXPECT_EQ(w.MasterFileName, "f3.fts");
    EXPECT_EQ(w.lblStat->text(), "");  // the loading line goes once the master is in
    EXPECT_EQ(MultiProc::SlaveFiles, (QStringList{"f1.fts", "f2.fts", "f4.fts", "f5.fts", ""}));
    EXPECT_EQ(MultiProc::SourceImageType, itImageFrame);
    const mdiDoc& d = w.MasterHandle.require();
    EXPECT_EQ(w.MasterDoc, d.Tag);
    EXPECT_EQ(d.Caption(), QString("[%1] Master Image").arg(d.Number));
    EXPECT_EQ(d.ImageWidth, 30);
    EXPECT_EQ(d.GetPixelValue(5, 5), 1000.0f);
    EXPECT_EQ(d.CurrentGlyph, cgApertureCircle);
    EXPECT_EQ(d.PixelRadius, 6.0f);
    EXPECT_EQ(ToolManagement::ActiveTool, ttMultiProc);
    EXPECT_TRUE(w.cmdStar[0]->isEnabled() && w.cmdStar[1]->isEnabled());
    EXPECT_TRUE(w.cmdROI[0]->isEnabled() && w.cmdROI[1]->isEnabled() && w.cmdRegion[0]->isEnabled());
    EXPECT_FALSE(w.chkResample->isEnabled());
    EXPECT_TRUE(w.optAlign[2]->isEnabled());
    EXPECT_TRUE(w.MasterCreated);
    // Not under Sigma-Clip: no region.
    EXPECT_FALSE(KOR::ROISelected);
    EXPECT_EQ(ownedMarks(d, ttMultiProc), 0);
}

TEST_F(MasterSelection, AnEightBitColourMasterGetsAColourWindow) {
    W& w = open();
    png("p1.png", 30, 20);
    png("p2.png", 30, 20);
    choose(w, {"p1.png", "p2.png"});
    ASSERT_TRUE(w.FilesSelected) << ::testing::PrintToString(boxes());
    EXPECT_EQ(w.MaxWidth, 30);
    EXPECT_EQ(w.MaxHeight, 20);
    // Colour frames take neither geometry, noise filter nor enhancement.
    EXPECT_FALSE(w.chkResample->isEnabled() || w.chkNoiseFilter->isEnabled() || w.optScaling[0]->isEnabled());
    EXPECT_TRUE(w.chkCalibrate->isEnabled());
    pickMaster(w, 0);
    ASSERT_TRUE(w.MasterLoaded) << ::testing::PrintToString(boxes());
    EXPECT_EQ(MultiProc::SourceImageType, itColor);
    EXPECT_EQ(w.lblStat->text(), "");
    const mdiDoc& d = w.MasterHandle.require();
    EXPECT_EQ(d.ImageType, itColor);
    EXPECT_EQ(d.Caption(), QString("[%1] Master Image").arg(d.Number));
    QStringList history;
    d.CopyFromHistoryArray(history);
    EXPECT_TRUE(history.contains("Original image: p1.png")) << history.join("|").toStdString();
    // The run starts from the master's planes as floats.
    ASSERT_FALSE(MultiProc::PreparedMaster().RedImage.empty());
    EXPECT_EQ(MultiProc::PreparedMaster().RedImage(29, 19), 200.0f);
    EXPECT_EQ(MultiProc::PreparedMaster().BluImage(0, 0), 50.0f);
    EXPECT_EQ(MultiProc::SlaveFiles, (QStringList{"p2.png", ""}));
}

TEST_F(MasterSelection, ACameraRawMasterOpensFromTheSelectionsFolder) {
    W& w = open();
    dngtest::Dng().write(path("r1.dng"));
    dngtest::Dng().write(path("r2.dng"));
    choose(w, {"r1.dng", "r2.dng"});
    ASSERT_TRUE(w.FilesSelected) << ::testing::PrintToString(boxes());
    EXPECT_EQ(w.MaxWidth, 24);
    QTemporaryDir elsewhere;
    QDir::setCurrent(elsewhere.path());
    pickMaster(w, 1);
    ASSERT_TRUE(w.MasterLoaded) << ::testing::PrintToString(boxes());
    EXPECT_EQ(MultiProc::SourceImageType, itBayer);
    EXPECT_EQ(w.MasterHandle.require().Caption(),
              QString("[%1] Master Image: r2.dng").arg(w.MasterHandle.number()));
    EXPECT_EQ(MultiProc::SlaveFiles, (QStringList{"r1.dng", ""}));
}

TEST_F(MasterSelection, TheDataLogGetsTheMasterOnlyWhenAlignmentDataIsSaved) {
    W& w = open();
    fits("a.fts", 20, 10);
    fits("b.fts", 20, 10);
    choose(w, {"a.fts", "b.fts"});
    frmMLog::get().LastTool = 0;
    pickMaster(w, 1);
    ASSERT_TRUE(w.MasterLoaded);
    EXPECT_EQ(frmMLog::get().logText(), "");
    EXPECT_EQ(frmMLog::get().LastTool, ttMultiProc);

    KOR::SaveAlignData = 1;
    frmMLog::get().LastTool = 0;
    pickMaster(w, 0);
    pickMaster(w, 1);
    EXPECT_EQ(frmMLog::get().logText(), "Deep-Sky Auto-Process\r\nMaster Image: a.fts" "Master Image: b.fts");
}

TEST_F(MasterSelection, SigmaClipSetsTheDefaultRegionOnTheMaster) {
    W& w = open();
    fits("a.fts", 121, 121);
    fits("b.fts", 121, 121);
    fits("s1.fts", 60, 121);
    fits("s2.fts", 60, 121);
    w.cboProcessType->setCurrentIndex(MultiProc::pmSigmaClipStack);
    choose(w, {"a.fts", "b.fts"});
    pickMaster(w, 0);
    ASSERT_TRUE(w.MasterLoaded);
    EXPECT_TRUE(KOR::ROISelected);
    EXPECT_EQ(KOR::RegionBounds::current().X1, 10);
    EXPECT_EQ(KOR::ROIX2, 109);
    EXPECT_EQ(KOR::ROIY1, 10);
    EXPECT_EQ(KOR::ROIHeight, 100);
    const mdiDoc& d = w.MasterHandle.require();
    ASSERT_GE(w.RectangleIndex, 0);
    const GlyphEntry& g = d.Glyphs()[size_t(w.RectangleIndex)];
    EXPECT_TRUE(g.InUse);
    EXPECT_EQ(g.Tool, ttMultiProc);
    EXPECT_EQ(g.Color, 65535);
    EXPECT_EQ(g.X1, 9.5f);
    EXPECT_EQ(g.Y2, 109.5f);

    // A master narrower than 101 pixels: the whole image, nothing drawn.
    choose(w, {"s1.fts", "s2.fts"});
    EXPECT_FALSE(KOR::ROISelected);
    pickMaster(w, 1);
    EXPECT_TRUE(KOR::ROISelected);
    EXPECT_EQ(KOR::ROIWidth, 60);
    EXPECT_EQ(KOR::ROIHeight, 121);
    EXPECT_EQ(ownedMarks(w.MasterHandle.require(), ttMultiProc), 0);
}

TEST_F(MasterSelection, AClosedMasterGivesWayToANewWindow) {
    // Another image stays open: closing the last one would close the tools.
    create();
    W& w = open();
    fits("a.fts", 20, 10);
    fits("b.fts", 20, 10);
    choose(w, {"a.fts", "b.fts"});
    pickMaster(w, 0);
    const int16_t first = w.MasterDoc;
    const int32_t firstNumber = w.MasterHandle.number();
    // Another choice from the same list reuses the open master window.
    pickMaster(w, 1);
    EXPECT_EQ(w.MasterHandle.number(), firstNumber);

    DocManagement::CloseDoc(first);
    ui.calls.clear();
    w.cmdROI[0]->click();
    EXPECT_EQ(boxes(), std::vector<QString>{QString("|Image [%1] has been closed.").arg(firstNumber)});
    pickMaster(w, 0);
    ASSERT_TRUE(w.MasterLoaded);
    EXPECT_NE(w.MasterHandle.number(), firstNumber);
    EXPECT_EQ(w.MasterHandle.require().Caption(), QString("[%1] Master Image").arg(w.MasterHandle.number()));

    // A new list leaves the master open; its first master gets a new window.
    const DocHandle kept = w.MasterHandle;
    const int32_t second = kept.number();
    choose(w, {"a.fts", "b.fts"});
    EXPECT_TRUE(kept.alive());
    EXPECT_EQ(w.MasterDoc, 0);
    pickMaster(w, 1);
    EXPECT_NE(w.MasterHandle.number(), second);
    int open = 0;
    for (int16_t s = 1; s <= DocManagement::UBoundDocs(); ++s) open += DocManagement::DocOrNull(s) != nullptr;
    EXPECT_EQ(open, 3);
}

TEST_F(MasterSelection, AnUnreadableMasterLoadsNothing) {
    W& w = open();
    fits("a.fts", 20, 10);
    fits("b.fts", 20, 10);
    choose(w, {"a.fts", "b.fts"});
    QFile::remove(path("b.fts"));
    pickMaster(w, 1);
    EXPECT_FALSE(w.MasterLoaded);
    EXPECT_EQ(w.MasterDoc, 0);
    EXPECT_EQ(DocManagement::FirstOpenDoc(), 0);
    EXPECT_FALSE(w.cmdROI[0]->isEnabled());
    EXPECT_NE(ToolManagement::ActiveTool, ttSelectROI);
}

// The master picked with the mouse while the machine is loaded: the program
// stalls for longer than a double click just after the list opens, so that
// the list handles its own timers late. The first item is the one the list
// already shows: only the load tells that the pick was taken.
TEST_F(MasterSelection, AMasterPickedFromItsListLoadsWhenTheProgramStallsAsTheListOpens) {
    W& w = open();
    const QStringList names = {"f1.fts", "f2.fts", "f3.fts"};
    for (const QString& n : names) fits(n, 30, 20);
    choose(w, names);
    ASSERT_TRUE(userclick::Tab(w.tabMultiProc, w.tabAlignment));
    const int interval = QApplication::doubleClickInterval();
    for (int index : {0, 2}) {
        SCOPED_TRACE(index);
        QTimer::singleShot(interval / 2, Qt::PreciseTimer, [interval] { QThread::msleep(unsigned(interval + 100)); });
        QSignalSpy picked(w.cboMaster, &QComboBox::activated);
        EXPECT_TRUE(userclick::Item(w.cboMaster, index));
        ASSERT_EQ(picked.size(), 1);
        EXPECT_EQ(picked.front().front().toInt(), index);
        ASSERT_TRUE(w.MasterLoaded);
        EXPECT_EQ(w.MasterFileName, names[index]);
        EXPECT_EQ(w.MasterHandle.require().GetPixelValue(5, 5), 1000.0f);
    }
}

// The Set Alignment Star buttons are out of reach until a master of the
// current list is in: hidden while "No Alignment" holds, and disabled whatever
// the alignment option, so a click before a master asks nothing of one.
TEST_F(MasterSelection, StarButtonsWaitForAMasterOfTheCurrentList) {
    W& w = open();
    ASSERT_TRUE(w.isVisible());
    // Visible and enabled, star by star.
    const auto reachable = [&w] {
        std::array<bool, 3> r{};
        for (size_t i = 0; i < 3; ++i) r[i] = w.cmdStar[i]->isVisible() && w.cmdStar[i]->isEnabled();
        return r;
    };
    using Reach = std::array<bool, 3>;
    for (QPushButton* b : w.cmdStar) {
        EXPECT_TRUE(b->isHidden()) << b->text().toStdString();
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    }
    const QStringList names = {"f1.fts", "f2.fts", "f3.fts"};
    for (const QString& n : names) fits(n, 60, 40);
    choose(w, names);
    ASSERT_TRUE(userclick::Tab(w.tabMultiProc, w.tabAlignment));
    for (int i : {1, 2}) userclick::On(w.optAlign[size_t(i)]);
    EXPECT_TRUE(w.optAlign[0]->isChecked());
    for (QPushButton* b : w.cmdStar) EXPECT_FALSE(userclick::On(b)) << b->text().toStdString();
    EXPECT_EQ(reachable(), (Reach{false, false, false}));

    pickMaster(w, 0);
    ASSERT_TRUE(w.MasterLoaded);
    ASSERT_TRUE(userclick::On(w.optAlign[2]));
    EXPECT_EQ(reachable(), (Reach{true, true, true}));

    // A new list forgets the master: the buttons an option shows stay off.
    choose(w, names);
    ASSERT_FALSE(w.MasterLoaded);
    ASSERT_TRUE(userclick::On(w.optAlign[1]));
    ASSERT_TRUE(w.optAlign[1]->isChecked());
    EXPECT_EQ(reachable(), (Reach{false, false, false}));
    ui.calls.clear();
    for (QPushButton* b : w.cmdStar) userclick::On(b);
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
    EXPECT_FALSE(w.StarSet[0] || w.StarSet[1]);

    pickMaster(w, 1);
    EXPECT_EQ(reachable(), (Reach{true, false, true}));
}

// Each Bayer-pattern option stands beside its own pattern: the four colour
// squares nearest to the option's indicator show that pattern, top row over
// bottom row.
TEST_F(MasterSelection, EachBayerOptionSitsBesideItsOwnPattern) {
    W& w = open();
    fits("a.fts", 20, 10);
    fits("b.fts", 20, 10);
    choose(w, {"a.fts", "b.fts"});
    ASSERT_TRUE(w.fraBayer->isVisible());
    struct Square {
        QPoint centre;
        char colour;
    };
    std::vector<Square> squares;
    for (const QFrame* f : w.fraBayer->findChildren<QFrame*>(QRegularExpression("^sha(Red|Grn|Blu)_\\d$"))) {
        ASSERT_TRUE(f->isVisible());
        squares.push_back({f->mapTo(&w, f->rect().center()), f->objectName()[3].toLatin1()});
    }
    ASSERT_EQ(squares.size(), 16u);
    const char* const patterns[4] = {"RGGB", "BGGR", "GRBG", "GBRG"};
    for (size_t i = 0; i < 4; ++i) {
        QRadioButton* o = w.optBayerType[i];
        const QPoint at = o->mapTo(&w, userclick::SpotOf(o));
        std::vector<Square> near = squares;
        std::sort(near.begin(), near.end(), [&](const Square& a, const Square& b) {
            return (a.centre - at).manhattanLength() < (b.centre - at).manhattanLength();
        });
        near.resize(4);
        std::sort(near.begin(), near.end(), [](const Square& a, const Square& b) {
            return a.centre.y() != b.centre.y() ? a.centre.y() < b.centre.y() : a.centre.x() < b.centre.x();
        });
        std::string seen;
        for (const Square& q : near) seen += q.colour == 'R' ? 'R' : q.colour == 'G' ? 'G' : 'B';
        EXPECT_EQ(seen, patterns[i]) << "option " << i;
    }
}

TEST_F(MasterSelection, BayerTypeIsFourForTheLastOptionAndForNone) {
    W& w = open();
    w.optBayerType[3]->setChecked(true);
    EXPECT_EQ(w.SetBayerType(), 4);
    for (QRadioButton* o : w.optBayerType) o->setAutoExclusive(false), o->setChecked(false);
    EXPECT_EQ(w.SetBayerType(), 4);
}

// ---- Region arithmetic ----

TEST(BackgroundRegion, BoundsFollowTheImageEdges) {
    struct Case {
        const char* what;
        std::function<void()> set;
        int16_t x1, x2, y1, y2;
    } cases[] = {
        {"default 1001", [] { EXPECT_TRUE(KOR::SetDefaultRegion(1000, 1000)); }, 450, 549, 450, 549},
        {"default 1000", [] { EXPECT_TRUE(KOR::SetDefaultRegion(999, 999)); }, 449, 548, 449, 548},
        {"default 80 x 300", [] { EXPECT_FALSE(KOR::SetDefaultRegion(79, 299)); }, 0, 79, 0, 299},
        {"at (10, 500)", [] { KOR::SetRegionAroundPoint(10, 500, 999, 999); }, 0, 59, 450, 549},
        {"at (999, 999)", [] { KOR::SetRegionAroundPoint(999, 999, 999, 999); }, 949, 999, 949, 999},
        {"drag", [] { EXPECT_EQ(KOR::SetRegionFromDrag(50.4f, 20.6f, 10.5f, 80.5f, 999, 999), 2460); }, 10, 50, 21, 80},
        {"drag past the edges", [] { KOR::SetRegionFromDrag(-3, 5, 120, -7, 99, 49); }, 0, 99, 0, 5},
    };
    for (const Case& c : cases) {
        KOR::ClearRegion();
        c.set();
        EXPECT_EQ(KOR::ROIX1, c.x1) << c.what;
        EXPECT_EQ(KOR::ROIX2, c.x2) << c.what;
        EXPECT_EQ(KOR::ROIY1, c.y1) << c.what;
        EXPECT_EQ(KOR::ROIY2, c.y2) << c.what;
        EXPECT_EQ(KOR::ROIWidth, c.x2 - c.x1 + 1) << c.what;
        EXPECT_EQ(KOR::ROIHeight, c.y2 - c.y1 + 1) << c.what;
    }
    KOR::ClearRegion();
}

// ---- The window's region controls on a master ----

class RegionControls : public MasterSelection {
protected:
    // A master of w x h pixels as the master list leaves it.
    mdiDoc& master(W& win, int16_t w, int16_t h) {
        const int16_t slot = create(itImageFrame, w, h);
        win.MasterDoc = slot;
        win.MasterHandle = DocHandle::ofSlot(slot);
        win.MasterLoaded = true;
        win.cmdROI[0]->setEnabled(true);
        win.cmdROI[1]->setEnabled(true);
        return doc(slot);
    }
};

TEST_F(RegionControls, BkgndBoxesTheLastReleasePoint) {
    W& w = open();
    mdiDoc& small = master(w, 80, 300);
    w.cmdROI_Click(0);
    EXPECT_TRUE(KOR::ROISelected);
    EXPECT_EQ(KOR::ROIWidth, 80);
    EXPECT_EQ(KOR::ROIHeight, 300);
    EXPECT_EQ(ownedMarks(small, ttMultiProc), 0);
    EXPECT_EQ(w.RectangleIndex, -1);

    mdiDoc& d = master(w, 1000, 1000);
    d.XPixelUp = 10.4f;
    d.YPixelUp = 500.5f;  // halves go to the even neighbour
    w.cmdROI_Click(0);
    EXPECT_EQ(KOR::ROIX1, 0);
    EXPECT_EQ(KOR::ROIX2, 59);
    EXPECT_EQ(KOR::ROIY1, 450);
    EXPECT_EQ(KOR::ROIY2, 549);
    ASSERT_EQ(w.RectangleIndex, 0);
    EXPECT_EQ(d.Glyphs()[0].X1, -0.5f);
    EXPECT_EQ(d.Glyphs()[0].X2, 59.5f);

    // The Median box's button waits for "Normalize images"; the next click
    // replaces the rectangle.
    d.XPixelUp = d.YPixelUp = 999;
    w.cmdROI_Click(1);
    EXPECT_EQ(KOR::ROIX1, 0);
    w.chkNormalize->setChecked(true);
    w.cmdROI_Click(1);
    EXPECT_EQ(KOR::ROIX1, 949);
    EXPECT_EQ(KOR::ROIY2, 999);
    EXPECT_EQ(ownedMarks(d, ttMultiProc), 1);
}

TEST_F(RegionControls, NormalizeSetsOrDropsTheDefaultRegion) {
    W& w = open();
    // Before a master: nothing.
    w.chkNormalize->setChecked(true);
    w.chkNormalize_Click();
    EXPECT_FALSE(KOR::ROISelected);

    // A small master's default is the whole image with no rectangle, and
    // unticking keeps it.
    master(w, 50, 50);
    w.chkNormalize_Click();
    EXPECT_TRUE(KOR::ROISelected);
    w.chkNormalize->setChecked(false);
    w.chkNormalize_Click();
    EXPECT_TRUE(KOR::ROISelected);

    mdiDoc& d = master(w, 300, 200);
    w.chkNormalize->setChecked(true);
    w.chkNormalize_Click();
    EXPECT_EQ(KOR::ROIX1, 99);
    EXPECT_EQ(KOR::ROIY1, 49);
    EXPECT_EQ(ownedMarks(d, ttMultiProc), 1);
    w.chkNormalize->setChecked(false);
    w.chkNormalize_Click();
    EXPECT_FALSE(KOR::ROISelected);
    EXPECT_EQ(ownedMarks(d, ttMultiProc), 0);
    EXPECT_EQ(KOR::ROIX1, 99);
}

// ---- The region box across masters, driven by clicks ----

// Median Stack, eight lights with stars at (30, 60) and (90, 60), the first
// as master, "1 Star" picked on its first star (marks 0 and 1), "Normalize
// images" ticked and the box moved by Bkgnd to a click on the sky: mark 2.
class RegionBoxByClicks : public MasterSelection {
protected:
    static constexpr int kSide = 121;

    QStringList lights(const QString& prefix) {
        std::vector<int16_t> v(size_t(kSide) * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                double s = 1000;
                for (int cx : {30, 90}) s += 10000 * std::exp(-((x - cx) * (x - cx) + (y - 60) * (y - 60)) / 2.88);
                v[size_t(y) * kSide + size_t(x)] = int16_t(std::lround(s));
            }
        QStringList names;
        for (int i = 1; i <= 8; ++i) {
            names << QString("%1%2.fts").arg(prefix).arg(i);
            fitstest::writeBytes(path(names.back()),
                                 fitstest::fitsFile(fitstest::imageCards(16, kSide, kSide), fitstest::int16Data(v)));
        }
        return names;
    }
    static void pick(QComboBox* c, int i) { ASSERT_TRUE(userclick::Item(c, i)) << c->objectName().toStdString(); }
    static void clickPixel(mdiDoc& d, float x, float y) {
        float tx = 0, ty = 0;
        d.XYPixelsToXYTwips(x, y, tx, ty);
        QTest::mouseClick(d.Picture(), Qt::LeftButton, {}, QPoint(int(std::floor(tx / 15)), int(std::floor(ty / 15))));
    }
    // A click as the program takes it: an error no handler traps is
    // reported from the event loop.
    static void click(QAbstractButton* b) {
        try {
            EXPECT_TRUE(userclick::On(b)) << b->objectName().toStdString();
        } catch (...) {
            KOR::ReportCurrentError(0);
        }
    }
    // Select Files on names, then the first file as master from the list.
    mdiDoc& newMaster(W& w, const QStringList& names) {
        Ui::OpenResult r;
        for (const QString& n : names) r.paths << path(n);
        r.folder = dir.path();
        ui.opens.push_back(r);
        click(w.cmdSelectFiles);
        EXPECT_TRUE(userclick::Tab(w.tabMultiProc, w.tabAlignment));
        pick(w.cboMaster, 0);
        EXPECT_TRUE(w.MasterLoaded) << ::testing::PrintToString(boxes());
        return w.MasterHandle.require();
    }
    void pickStar(W& w, int star, float x, float y) {
        clickPixel(w.MasterHandle.require(), x, y);
        click(w.cmdStar[size_t(star)]);
        EXPECT_TRUE(w.StarSet[size_t(star)]) << ::testing::PrintToString(boxes());
    }
    mdiDoc& masterWithBox(W& w) {
        pick(w.cboProcessType, MultiProc::pmMedianStack);
        mdiDoc& m = newMaster(w, lights("a"));
        click(w.optAlign[1]);
        pickStar(w, 0, 30, 60);
        click(w.chkNormalize);
        EXPECT_TRUE(w.chkNormalize->isChecked());
        clickPixel(m, 60, 100);
        click(w.cmdROI[1]);
        EXPECT_EQ(KOR::ROIY1, 50);
        EXPECT_EQ(KOR::ROIY2, 120);
        EXPECT_EQ(w.RectangleIndex, 2);
        EXPECT_TRUE(isBox(m, 2));
        EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
        return m;
    }
    // "2 Star" picks on m (marks circle, text, circle, text: star 2's circle
    // where the box was, mark 2), then "Normalize images" unticked: no
    // message, and every star mark stays.
    void starsOutliveAnUntick(W& w, const mdiDoc& m) {
        click(w.optAlign[2]);
        pickStar(w, 0, 30, 60);
        pickStar(w, 1, 90, 60);
        const std::vector<int32_t> stars = {gkCircle, gkText, gkCircle, gkText};
        ASSERT_EQ(kindsInUse(m), stars);
        ui.calls.clear();
        click(w.chkNormalize);
        EXPECT_FALSE(w.chkNormalize->isChecked());
        EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
        EXPECT_EQ(kindsInUse(m), stars);
        EXPECT_NEAR(m.Glyphs()[2].X1, 90, 0.01);
    }
    static bool isBox(const mdiDoc& d, size_t i) {
        return i < d.Glyphs().size() && d.Glyphs()[i].InUse && d.Glyphs()[i].Kind == gkRectangle &&
               d.Glyphs()[i].X1 == 9.5f && d.Glyphs()[i].Y2 == 120.5f;
    }
    static std::vector<int32_t> kindsInUse(const mdiDoc& d) {
        std::vector<int32_t> out;
        for (const GlyphEntry& g : d.Glyphs()) out.push_back(g.InUse ? g.Kind : -1);
        return out;
    }
};

TEST_F(RegionBoxByClicks, UntickingOnTheBoxesOwnMasterRemovesIt) {
    W& w = open();
    const mdiDoc& m = masterWithBox(w);
    click(w.chkNormalize);
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
    EXPECT_FALSE(KOR::ROISelected);
    EXPECT_EQ(kindsInUse(m), (std::vector<int32_t>{gkCircle, gkText, -1}));
}

TEST_F(RegionBoxByClicks, ANewListsMasterHasNoBoxToUndraw) {
    W& w = open();
    const mdiDoc& first = masterWithBox(w);
    const DocHandle firstHandle = w.MasterHandle;
    mdiDoc& second = newMaster(w, lights("b"));
    ASSERT_NE(w.MasterHandle.number(), firstHandle.number());
    EXPECT_EQ(w.RectangleIndex, -1);
    ui.calls.clear();
    click(w.chkNormalize);
    EXPECT_FALSE(w.chkNormalize->isChecked());
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
    // The earlier master keeps its marks; the new one had none to lose.
    ASSERT_TRUE(firstHandle.alive());
    EXPECT_TRUE(isBox(first, 2));
    EXPECT_EQ(kindsInUse(second), std::vector<int32_t>{-1});

    // A box of the new master is its own again: Bkgnd replaces it, and
    // unticking removes it.
    click(w.chkNormalize);
    EXPECT_EQ(w.RectangleIndex, 0);
    clickPixel(second, 60, 100);
    click(w.cmdROI[1]);
    EXPECT_TRUE(isBox(second, 0));
    EXPECT_EQ(second.Glyphs().size(), 1u);
    click(w.chkNormalize);
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
    EXPECT_EQ(kindsInUse(second), std::vector<int32_t>{-1});
    EXPECT_TRUE(isBox(first, 2));
}

// A box whose window has gone is forgotten: unticking then does what it
// does without a box, and the region stays selected.
TEST_F(RegionBoxByClicks, TheBoxOfAClosedMasterIsForgotten) {
    create();  // closing the last image would close the tools
    W& w = open();
    masterWithBox(w);
    DocManagement::CloseDoc(w.MasterDoc);
    ui.calls.clear();
    click(w.chkNormalize);
    EXPECT_FALSE(w.chkNormalize->isChecked());
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
    EXPECT_EQ(w.RectangleIndex, -1);
    EXPECT_TRUE(KOR::ROISelected);
}

TEST_F(RegionBoxByClicks, AStarMarkOfTheNewMasterIsNotErased) {
    W& w = open();
    masterWithBox(w);
    starsOutliveAnUntick(w, newMaster(w, lights("b")));
}

// Clear frees the box but keeps its index; a star mark drawn since may take
// that mark's place, and unticking must not erase it.
TEST_F(RegionBoxByClicks, AStarMarkDrawnAfterClearIsNotErased) {
    W& w = open();
    mdiDoc& m = masterWithBox(w);
    click(w.cmdStar[2]);
    EXPECT_EQ(kindsInUse(m), (std::vector<int32_t>{-1, -1, -1}));
    starsOutliveAnUntick(w, m);
}

// ---- The region dialog ----

class RegionDialog : public MasterSelection {
protected:
    void SetUp() override {
        MasterSelection::SetUp();
        image = create(itImageFrame, 200, 150);
        doc(image).CurrentGlyph = cgApertureCircle;
        ToolManagement::ActiveTool = ttMultiProc;
    }
    // A drag on the image: the window's release calls the dialog's entry.
    void drag(float x1, float y1, float x2, float y2) {
        mdiDoc& d = doc(image);
        d.XPixelDown = x1, d.YPixelDown = y1, d.XPixelUp = x2, d.YPixelUp = y2;
        ASSERT_TRUE(ToolManagement::CallMouseEntry(ToolManagement::ActiveTool, ToolManagement::MouseEvent::Release,
                                                   DocHandle::ofSlot(image), 1, 0));
    }
    int16_t image = 0;
};

TEST_F(RegionDialog, ADragFillsTheBoxesAndOkSelectsIt) {
    mdiSelectROI& dlg = mdiSelectROI::get();
    EXPECT_EQ(dlg.windowTitle(), "Select Region of Interest");
    EXPECT_EQ(ToolManagement::ActiveTool, ttSelectROI);
    EXPECT_EQ(doc(image).CurrentGlyph, cgRectangle);
    EXPECT_EQ(dlg.txtTotalPixels->text(), "0");

    dlg.cmdOK_Click();
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane|No Region Selected!"});

    drag(50.4f, 20.6f, 10.5f, 80.5f);
    const QStringList shown = {dlg.txtStartX->text(), dlg.txtStartY->text(), dlg.txtEndX->text(),
                               dlg.txtEndY->text(),   dlg.txtWidth->text(),  dlg.txtHeight->text(),
                               dlg.txtTotalPixels->text()};
    EXPECT_EQ(shown, (QStringList{"10", "21", "50", "80", "41", "60", "2460"}));
    EXPECT_EQ(ownedMarks(doc(image), ttSelectROI), 1);
    EXPECT_FALSE(KOR::ROISelected);

    ui.calls.clear();
    drag(0, 0, 8, 10);  // 9 x 11 = 99 pixels
    dlg.cmdOK_Click();
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane|Selected Region contains less than 100 pixels!"});
    EXPECT_TRUE(mdiSelectROI::loaded());

    drag(0, 0, 9, 9);
    dlg.cmdOK_Click();
    EXPECT_FALSE(mdiSelectROI::loaded());
    EXPECT_TRUE(KOR::ROISelected);
    EXPECT_EQ(KOR::ROIWidth, 10);
    EXPECT_EQ(ownedMarks(doc(image), ttSelectROI), 0);
    EXPECT_EQ(ToolManagement::ActiveTool, ttMultiProc);
    EXPECT_EQ(doc(image).CurrentGlyph, cgApertureCircle);
}

TEST_F(RegionDialog, CancelPutsTheRegionBack) {
    KOR::SetDefaultRegion(199, 149);
    const KOR::RegionBounds before = KOR::RegionBounds::current();
    mdiSelectROI& dlg = mdiSelectROI::get();
    drag(5, 5, 40, 40);
    EXPECT_EQ(KOR::ROIX2, 40);
    dlg.cmdCancel_Click();
    EXPECT_FALSE(mdiSelectROI::loaded());
    const KOR::RegionBounds after = KOR::RegionBounds::current();
    EXPECT_EQ(std::tie(after.X1, after.Y1, after.X2, after.Y2, after.Width, after.Height),
              std::tie(before.X1, before.Y1, before.X2, before.Y2, before.Width, before.Height));
    EXPECT_TRUE(KOR::ROISelected);
    EXPECT_EQ(ownedMarks(doc(image), ttSelectROI), 0);
    EXPECT_EQ(ToolManagement::ActiveTool, ttMultiProc);
}

}  // namespace
