// The slide show through its window: slides written by the test (PNG/JPEG
// by Qt, FITS by hand), the scripted Ui, the main window it takes over.
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include "../fileio/fitsfixture.h"
#include "binder/binder.h"
#include "document/mdiview.h"
#include "fileio/ccdimage.h"
#include "moviefixture.h"
#include "series/mdiblink.h"
#include "series/mdislideshow.h"
#include "series/mdislideview.h"
#include "settings/toolregistry.h"
#include "settings/shellstate.h"

namespace {

// Reference statistics taken straight from the shared library. The test calls it on the slide's
// float plane with 0.1, 0.01 and 0.995, expects 0 back, and reads the low and high levels from the
// last two outputs.
const binder::Export<int32_t(SAFEARRAY**, float, float, float, SAFEARRAY**, float*, float*, float*, float*, float*)>
    fpStats_BigHisto{"libkor32fp.so", "fpStats_BigHisto"};
// Reference mapping from a float plane into a byte array between two levels. The drawn FITS slide
// is checked byte by byte against its output.
const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, float, float)> saMapImage2View{"libkor32fp.so",
                                                                                      "saMapImage2View"};

// Each test opens the slide show through its menu command on the main window that MovieTest sets
// up.
class SlideShowTest : public MovieTest {
protected:
    // Unloads the show and its view window before the base teardown, so the next test starts with
    // neither form loaded.
    void TearDown() override {
        mdiSlideShow::unload();
        mdiSlideView::unload();
        MovieTest::TearDown();
    }
    // get() assumes the command really loaded the tool; a queued Cancel answer leaves it unloaded.
    mdiSlideShow& openShow() {
        Dispatch::Run("mnuSlideShow");
        return mdiSlideShow::get();
    }
    // choose queues the paths for the file dialog that Add opens, so Add takes them without a real
    // dialog.
    void add(mdiSlideShow& s, const QStringList& paths) {
        choose(paths);
        s.cmdAdd_Click();
    }
    // Empty files: slides of a kind that is never read.
    QStringList empties(const QStringList& names) {
        // Each file is created with no content; the temporary QFile closes it when it is
        // destroyed.
        QStringList out;
        for (const QString& n : names) {
            out << dir.filePath(n);
            QFile(out.back()).open(QIODevice::WriteOnly);
        }
        return out;
    }
    // A w x h 16-bit FITS file whose pixel (x, y) of the data is x + w * y.
    QString fits(const QString& name, int w, int h) {
        // The values run from 0 to w*h - 1. The sizes used here (at most 400 pixels) stay well
        // inside int16_t.
        std::vector<int16_t> v;
        for (int i = 0; i < w * h; ++i) v.push_back(int16_t(i));
        const QString path = dir.filePath(name);
        fitstest::writeBytes(path, fitstest::fitsFile(fitstest::imageCards(16, w, h), fitstest::int16Data(v)));
        return path;
    }
    // Only valid once the slide view is loaded, that is, after a slide has been drawn.
    static QImage picture() { return mdiSlideView::get().picView->picture(); }
};

TEST_F(SlideShowTest, OpeningTakesTheMainWindowOverAndCloseGivesItBack) {
    // Runs with the toolbar shown and then hidden, so Close must restore the toolbar to its
    // earlier visibility, not simply show it.
    for (const bool toolbarShown : {true, false}) {
        SCOPED_TRACE(toolbarShown);
        main->tlbMain->setVisible(toolbarShown);
        // An open image, the Blink tool and a running tool timer: opening the show must close the
        // image, unload Blink and stop the timer.
        create(itImageFrame, 8, 8);
        mdiBlink::Open();
        ASSERT_TRUE(ToolManagement::BlinkLoaded);
        main->tmrTool->start();

        // The first run is answered Cancel, so the tool stays unloaded and the image stays open.
        // The second run has no answer queued and goes ahead.
        ui.answers.push_back(Ui::Cancel);
        Dispatch::Run("mnuSlideShow");
        EXPECT_FALSE(mdiSlideShow::loaded());
        EXPECT_NE(DocManagement::FirstOpenDoc(), 0);
        mdiSlideShow& s = openShow();
        // The latest message is the question asked by the second run.
        const auto question = ui.messages().back();
        EXPECT_EQ(question.text, "All open images will be closed before Slide Show Tool is started");
        EXPECT_EQ(question.title, kKorTitle);
        EXPECT_EQ(question.buttons, Ui::OKCancel);

        EXPECT_TRUE(visibleMenus(*main).isEmpty());
        EXPECT_TRUE(main->tlbMain->isHidden());
        EXPECT_EQ(DocManagement::FirstOpenDoc(), 0);
        EXPECT_FALSE(ToolManagement::BlinkLoaded);
        EXPECT_TRUE(ToolManagement::SlideShowLoaded);
        EXPECT_FALSE(main->tmrTool->isActive());
        EXPECT_EQ(s.windowTitle(), "");
        // The show's outer window sits at the left edge, spans the viewport's width, and its
        // bottom lies on the viewport's bottom.
        QWidget* outer = KOR::OuterWindow(&s);
        EXPECT_EQ(outer->x(), 0);
        EXPECT_EQ(outer->width(), main->mdiArea->viewport()->width());
        EXPECT_EQ(outer->y() + outer->frameGeometry().height(), main->mdiArea->viewport()->height());
        EXPECT_FALSE(s.tmrSlideShow->isActive());
        // The starting interval is the one for speed 50 in the speed test.
        EXPECT_EQ(s.tmrSlideShow->interval(), 30600);
        EXPECT_EQ(s.lblIndex->text(), "0");

        s.cmdCancel_Click();
        // Deferred deletes are flushed so the closed form is really gone before loaded() and the
        // restored main window are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(mdiSlideShow::loaded());
        EXPECT_FALSE(ToolManagement::SlideShowLoaded);
        EXPECT_EQ(visibleMenus(*main).size(), 13);
        EXPECT_EQ(main->tlbMain->isHidden(), !toolbarShown);
        EXPECT_TRUE(main->tmrTool->isActive());
    }
}

TEST_F(SlideShowTest, CloseAfterASlideGivesTheDisplayPanelBackInItsNormalState) {
    // Showing a slide minimises the panel; no slide becomes a document, so
    // nothing else would bring it back.
    mdiView* panel = &mdiView::load();
    // An image is opened first so the panel is in use. Starting a slide then minimises it.
    create(itImageFrame, 8, 8);
    QWidget* outer = KOR::OuterWindow(panel);
    mdiSlideShow& s = openShow();
    add(s, {frame("a.jpg", 40, 30, qRgb(200, 60, 40))});
    s.cmdStart_Click();
    ASSERT_TRUE(outer->windowState() & Qt::WindowMinimized);

    s.cmdCancel_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(outer->windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(outer->isHidden());
    // Disabled until the next image is opened.
    EXPECT_FALSE(panel->isEnabled());
    create(itImageFrame, 8, 8);
    EXPECT_TRUE(panel->isEnabled());
}

TEST_F(SlideShowTest, TheSpeedBarSetsTheIntervalAndKeepsARunningShowRunning) {
    mdiSlideShow& s = openShow();
    // The interval falls by 600 ms per speed step from 60000 ms at speed 1: speed 50 gives 60000 -
    // 49 * 600 = 30600, and speed 100 gives 600.
    for (const auto& [speed, ms] : {std::pair{100, 600}, {1, 60000}, {50, 30600}}) {
        s.hsbSpeed->setValue(speed);
        EXPECT_EQ(s.tmrSlideShow->interval(), ms) << speed;
    }
    // Empty .bmp files are enough here, because slides of that kind are never read.
    add(s, empties({"a.bmp", "b.bmp"}));
    // Fwd starts the show. Changing the speed while it runs keeps the timer going at the new
    // interval, and Add stays disabled until Stop.
    s.cmdFwd_Click();
    s.hsbSpeed->setValue(100);
    EXPECT_TRUE(s.tmrSlideShow->isActive());
    EXPECT_EQ(s.tmrSlideShow->interval(), 600);
    EXPECT_FALSE(s.cmdAdd->isEnabled());
    s.cmdStop_Click();
    EXPECT_FALSE(s.tmrSlideShow->isActive());
    EXPECT_TRUE(s.cmdAdd->isEnabled());
}

TEST_F(SlideShowTest, BackwardStopsAtTheFirstEvenWithLoopAndForwardLoopsToTheFirst) {
    mdiSlideShow& s = openShow();
    add(s, empties({"s1.bmp", "s2.bmp", "s3.bmp", "s4.bmp"}));
    EXPECT_EQ(s.lblIndex->text(), "4");  // Add shows the list's length
    s.chkLoop->click();
    ASSERT_TRUE(s.LoopOn);

    // Starting from slide 3, Back shows 3 and each tick steps down. At slide 1 the tick stays on 1
    // and stops the timer even though Loop is on.
    s.CurrentSlide = 3;
    s.cmdBack_Click();
    QStringList shown{s.lblIndex->text()};
    for (int i = 0; i < 3; ++i) {
        s.tmrSlideShow_Timer();
        shown << s.lblIndex->text();
    }
    EXPECT_EQ(shown, (QStringList{"3", "2", "1", "1"}));
    EXPECT_EQ(s.CurrentSlide, 1);
    EXPECT_FALSE(s.tmrSlideShow->isActive());
    EXPECT_TRUE(s.cmdEdit->isEnabled());

    // From the last slide, a forward tick wraps to slide 1 with Loop on, and the show keeps
    // running.
    s.cmdEnd_Click();
    s.cmdFwd_Click();
    s.tmrSlideShow_Timer();
    EXPECT_EQ(s.lblIndex->text(), "1");
    EXPECT_TRUE(s.tmrSlideShow->isActive());

    // With Loop off, a tick at the last slide stays on 4, stops the timer and re-enables Load.
    s.chkLoop->click();
    s.cmdEnd_Click();
    s.tmrSlideShow_Timer();  // the end without Loop
    EXPECT_EQ(s.CurrentSlide, 4);
    EXPECT_FALSE(s.tmrSlideShow->isActive());
    EXPECT_TRUE(s.cmdLoad->isEnabled());
}

TEST_F(SlideShowTest, SingleStepsStayInsideTheListAndStopTheShow) {
    mdiSlideShow& s = openShow();
    add(s, empties({"a.bmp", "b.bmp", "c.bmp"}));
    // Fwd starts the show and the first single step stops it. Later single steps stop at the third
    // slide.
    s.cmdFwd_Click();
    s.cmdFwd1_Click();
    EXPECT_FALSE(s.tmrSlideShow->isActive());
    s.cmdFwd1_Click();
    s.cmdFwd1_Click();
    EXPECT_EQ(s.lblIndex->text(), "3");
    // Start restarts at slide 1, and a single step back from slide 1 stays at 1.
    s.cmdStart_Click();
    s.cmdBack1_Click();
    EXPECT_EQ(s.lblIndex->text(), "1");
    EXPECT_EQ(s.CurrentSlide, 1);
}

TEST_F(SlideShowTest, EveryShowButtonDoesNothingOnAnEmptyList) {
    mdiSlideShow& s = openShow();
    add(s, empties({"a.bmp"}));
    s.cmdClear_Click();
    EXPECT_EQ(s.lblIndex->text(), "1");  // the labels keep their text
    // Each show button is clicked for real. With no slides, none of them starts the timer or
    // disables Add.
    for (QPushButton* b : {s.cmdStart, s.cmdBack1, s.cmdBack, s.cmdFwd, s.cmdFwd1, s.cmdEnd}) {
        b->click();
        EXPECT_FALSE(s.tmrSlideShow->isActive()) << b->objectName().toStdString();
        EXPECT_TRUE(s.cmdAdd->isEnabled()) << b->objectName().toStdString();
    }
    // A stray tick on the empty list moves nothing and never loads the view.
    s.tmrSlideShow_Timer();
    EXPECT_EQ(s.CurrentSlide, 0);
    EXPECT_EQ(s.lblIndex->text(), "1");
    EXPECT_FALSE(mdiSlideView::loaded());
    EXPECT_EQ(ui.messages().size(), 1u);  // the opening question only
}

TEST_F(SlideShowTest, JpegAndFitsSlidesAreDrawnAndOtherKindsClearThePicture) {
    mdiSlideShow& s = openShow();
    const QString jpg = frame("a.jpg", 40, 30, qRgb(200, 60, 40));
    const QString fit = fits("b.fit", 20, 20);
    const QStringList others = empties({"c.bmp", "d.png", "e.gif"});
    const QString longName = fits("f.fits", 16, 12);
    // SlideFiles is 1-based: entry 0 is skipped, and the slides follow in the order they were
    // added.
    add(s, QStringList{jpg, fit} + others + QStringList{longName});
    ASSERT_EQ(s.SlideFiles.mid(1), (QStringList{jpg, fit} + others + QStringList{longName}));

    s.cmdStart_Click();
    EXPECT_EQ(s.lblTitle->text(), jpg);
    EXPECT_EQ(s.lblIndex->text(), "1");
    // The JPEG is drawn at its own 40 x 30 size, and the image kit holds no image afterwards.
    EXPECT_EQ(ImagingKit::ImageCount(), 0);  // released once drawn
    ASSERT_TRUE(mdiSlideView::loaded());
    EXPECT_EQ(mdiSlideView::get().picView->size(), QSize(40, 30));
    const QRgb c = picture().pixel(20, 15);
    EXPECT_NEAR(qRed(c), 200, 8);
    EXPECT_NEAR(qGreen(c), 60, 8);
    EXPECT_NEAR(qBlue(c), 40, 8);

    s.cmdFwd1_Click();
    EXPECT_EQ(s.lblTitle->text(), fit);
    EXPECT_EQ(s.lblIndex->text(), "2");
    EXPECT_EQ(s.SlideZoom, 1.0f);
    // The reference: the levels the library finds over the central part,
    // and the library's map between them.
    VBArray<float>& plane = KOR::CCDImage.FPDImage;
    ASSERT_EQ(plane.ubound(1), 19);
    // Histogram array with bounds 0 to 100000, passed as the library's histogram output.
    VBArray<int32_t> histo(0, 100000);
    float mn = 0, mx = 0, med = 0, lo = 0, hi = 0;
    ASSERT_EQ(fpStats_BigHisto(plane.ppsa(), 0.1f, 0.01f, 0.995f, histo.ppsa(), &mn, &mx, &med, &lo, &hi), 0);
    // One column and row off each side leave 21..378: the levels lie within
    // a step of the ends.
    EXPECT_NEAR(lo, 23.5, 1);
    EXPECT_NEAR(hi, 377.5, 1);
    VBArray<uint8_t> expected(0, 19, 0, 19);
    ASSERT_EQ(saMapImage2View(plane.ppsa(), expected.ppsa(), lo, hi), 0);
    const QImage pic = picture();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // Every byte the show mapped equals the library's map, and the drawn picture is gray
            // at that byte.
            ASSERT_EQ(s.SlideViewBytes(x, y), expected(x, y)) << x << "," << y;
            // Pixel value 200 occurs once, at (0, 10), since 0 + 20 * 10 = 200.
            if (plane(x, y) == 200) {
                EXPECT_EQ(expected(x, y), 127);  // (200 - 23) / (378 - 23) * 255
                EXPECT_EQ(pic.pixel(x, y), qRgb(127, 127, 127));
            }
        }

    // Another kind shows its own path over a black picture, not the last slide.
    QImage black(pic.size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    // Slides 3 to 5 are the .bmp, .png and .gif files, each reached by a real mouse click on the
    // single-step button.
    for (int i = 3; i <= 5; ++i) {
        QTest::mouseClick(s.cmdFwd1, Qt::LeftButton);
        EXPECT_EQ(s.lblIndex->text(), QString::number(i));
        EXPECT_EQ(s.lblTitle->text(), others[i - 3]);
        EXPECT_EQ(picture().convertToFormat(QImage::Format_RGB32), black);
    }
    // A ".fits" slide is a FITS slide: values 0..191, the ends black and white.
    QTest::mouseClick(s.cmdFwd1, Qt::LeftButton);
    EXPECT_EQ(s.lblIndex->text(), "6");
    EXPECT_EQ(s.lblTitle->text(), longName);
    // A 16 x 12 plane holds the values 0 to 191. The lowest value draws black, the highest white,
    // and every pixel is gray at its mapped byte.
    const QImage last = picture();
    ASSERT_EQ(last.size(), QSize(16, 12));
    EXPECT_EQ(last.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(last.pixel(15, 11), qRgb(255, 255, 255));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const int v = s.SlideViewBytes(x, y);
            ASSERT_EQ(last.pixel(x, y), qRgb(v, v, v)) << x << "," << y;
        }
    // No message was shown besides the opening question.
    EXPECT_EQ(ui.messages().size(), 1u);
}

TEST(SlideShowKinds, EveryNameOpenedAsFitsIsAFitsSlide) {
    using K = mdiSlideShow::SlideKind;
    // Kinds go by extension, whatever its case. .png counts as Other even though Qt could read it.
    for (const auto& [name, kind] : std::vector<std::pair<QString, K>>{{"/d/m.fits", K::Camera},
                                                                     {"/d/M.FITS", K::Camera},
                                                                     {"/d/m.fit", K::Camera},
                                                                     {"/d/m.Fts", K::Camera},
                                                                     {"/d/m.st7", K::Camera},
                                                                     {"/d/m.jpg", K::Raster},
                                                                     {"/d/m.JPEG", K::Raster},
                                                                     {"/d/m.tiff", K::Raster},
                                                                     {"/d/m.bmp", K::Other},
                                                                     {"/d/m.png", K::Other}})
        EXPECT_EQ(mdiSlideShow::KindOf(name), kind) << name.toStdString();
}

TEST_F(SlideShowTest, SlidesThatCannotBeReadLeaveTheNumberOrAreNotDrawn) {
    mdiSlideShow& s = openShow();
    // Both slides are empty files. The JPEG read fails with a message naming its path, and the
    // failed read still leaves no image in the kit.
    const QStringList bad = empties({"a.jpg", "b.fit"});
    add(s, bad);
    s.cmdStart_Click();
    EXPECT_EQ(ui.messages().back().text, "An error occurred while reading image file: " + bad[0]);
    EXPECT_EQ(s.lblIndex->text(), "2");  // Add's count stays
    EXPECT_EQ(ImagingKit::ImageCount(), 0);
    // The empty FITS slide shows its title but leaves the number from Add and draws nothing, so
    // the view never loads.
    s.cmdEnd_Click();
    EXPECT_EQ(s.lblIndex->text(), "2");
    EXPECT_EQ(s.lblTitle->text(), bad[1]);
    EXPECT_FALSE(mdiSlideView::loaded());  // nothing mapped or drawn
}

TEST_F(SlideShowTest, ALargeSlideLeaves360TwipsInTheTighterDirectionAndASmallOneIsCentred) {
    // Client 15000 x 12000 twips, panel 1500 high: 10500 above it.
    const auto wide = mdiSlideShow::FitSlide(2000, 500, 15000, 12000, 1500);
    EXPECT_FLOAT_EQ(wide.Zoom, 14640.0f / 30000.0f);
    EXPECT_EQ(wide.Width, 14640);
    EXPECT_EQ(wide.Left, 180);
    // Here height is the tighter fit: 15000 twips must go into 10500 - 360 = 10140, which gives
    // Top 180.
    const auto tall = mdiSlideShow::FitSlide(500, 1000, 15000, 12000, 1500);
    EXPECT_FLOAT_EQ(tall.Zoom, 10140.0f / 15000.0f);
    EXPECT_EQ(tall.Height, 10140);
    EXPECT_EQ(tall.Top, 180);
    // A slide that fits is kept at zoom 1 and centred: (15000 - 1500) / 2 = 6750 and (10500 - 750)
    // / 2 = 4875.
    const auto small = mdiSlideShow::FitSlide(100, 50, 15000, 12000, 1500);
    EXPECT_EQ(small.Zoom, 1.0f);
    EXPECT_EQ(small.Width, 1500);
    EXPECT_EQ(small.Height, 750);
    EXPECT_EQ(small.Left, 6750);
    EXPECT_EQ(small.Top, 4875);

    mdiSlideShow& s = openShow();
    const QSize client = main->mdiArea->viewport()->size();
    // On the real window, 360 twips are 24 pixels, so a slide twice the client's width leaves 12
    // pixels on each side.
    add(s, {frame("big.jpg", client.width() * 2, 60, qRgb(10, 200, 10))});
    s.cmdStart_Click();
    const QWidget* view = KOR::OuterWindow(&mdiSlideView::get());
    EXPECT_EQ(view->width(), client.width() - 24);
    EXPECT_EQ(view->x(), 12);
    const QRgb c = picture().pixel(view->width() - 2, 10);  // the kit scaled the whole slide into the window
    EXPECT_NEAR(qGreen(c), 200, 8);
}

TEST_F(SlideShowTest, EditKeepingTwoOfFiveSavesTwoLinesAndAnEmptyListFileLeavesNoList) {
    mdiSlideShow& s = openShow();
    const QStringList five = empties({"1.bmp", "2.bmp", "3.bmp", "4.bmp", "5.bmp"});
    add(s, five);
    answerEditor([](frmEditImageList& d) {
        // Rows 3 and then 0 are moved across, so the kept list is in that order and not in file
        // order.
        for (int row : {3, 0}) {
            d.lstAvailable->setCurrentRow(row);
            d.lstAvailable_Click();
            d.cmdAdd_Click();
        }
        d.cmdOK_Click();
    });
    s.cmdEdit_Click();
    EXPECT_EQ(KOR::DialogMessage, "Edit Image List");
    EXPECT_EQ(s.SlideFiles.mid(1), (QStringList{five[3], five[0]}));
    // After the edit the list has two slides and the current slide is back at 1.
    EXPECT_EQ(s.ListMax, 2);
    EXPECT_EQ(s.CurrentSlide, 1);
    const QString list = dir.filePath("two.lst");
    // The queued save answer gives the path that Save writes. Each entry is written with a CRLF
    // ending, including the last.
    ui.saves.push_back({list, 1});
    s.cmdSave_Click();
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), five[3] + "\r\n" + five[0] + "\r\n");

    const QString partial = dir.filePath("partial.lst");
    // A list file with no line feed loads as an empty list: no slides, current slide 0, Fwd does
    // not start, and Edit refuses with a message.
    fitstest::writeBytes(partial, "no line feed");
    ui.opens.push_back({{partial}, dir.path(), 1});
    s.cmdLoad_Click();
    EXPECT_EQ(s.ListMax, 0);
    EXPECT_EQ(s.CurrentSlide, 0);
    s.cmdFwd_Click();
    EXPECT_FALSE(s.tmrSlideShow->isActive());
    s.cmdEdit_Click();
    EXPECT_EQ(ui.messages().back().text, "List is empty");
}

}  // namespace
