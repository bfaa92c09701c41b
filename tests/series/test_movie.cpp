// The movie tool through its window: frames written by the test, the
// scripted Ui, the main window it takes over.
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "cutpictures.h"
#include "moviefixture.h"
#include "series/mdiblink.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"

namespace {

TEST_F(MovieTest, OpeningTakesTheMainWindowOverAndCloseGivesItBack) {
    // Run once with the toolbar shown and once hidden, to check that closing the tool restores
    // whichever state was there before.
    for (const bool toolbarShown : {true, false}) {
        SCOPED_TRACE(toolbarShown);
        main->tlbMain->setVisible(toolbarShown);
        // Sets up the state the tool must take over: an open image, the blink tool loaded and the
        // tool timer running.
        create(itImageFrame, 8, 8);
        mdiBlink::Open();
        ASSERT_TRUE(ToolManagement::BlinkLoaded);
        main->tmrTool->start();

        // The first attempt answers Cancel to the warning, and the tool must not load.
        ui.answers.push_back(Ui::Cancel);
        Dispatch::Run("mnuMovie");
        EXPECT_FALSE(mdiMovie::loaded());
        mdiMovie& m = open();
        // The cancelled warning plus the one answered while the tool opened, so at least two
        // messages.
        ASSERT_GE(ui.messages().size(), 2u);
        const auto question = ui.messages().back();
        EXPECT_EQ(question.text, "All open images will be closed before Movie Tool is started");
        EXPECT_EQ(question.title, kKorTitle);
        EXPECT_EQ(question.buttons, Ui::OKCancel);

        // While the tool is open, every menu and the toolbar are hidden, all images are closed,
        // blink is unloaded and the tool timer is stopped.
        EXPECT_TRUE(visibleMenus(*main).isEmpty());
        EXPECT_TRUE(main->tlbMain->isHidden());
        EXPECT_EQ(DocManagement::FirstOpenDoc(), 0);
        EXPECT_FALSE(ToolManagement::BlinkLoaded);
        EXPECT_FALSE(main->tmrTool->isActive());
        EXPECT_EQ(m.windowTitle(), "Movie Tool");
        QWidget* outer = KOR::OuterWindow(&m);
        // The outer window sits at the left edge with its frame's bottom on the bottom of the MDI
        // viewport.
        EXPECT_EQ(outer->x(), 0);
        EXPECT_EQ(outer->y() + outer->frameGeometry().height(), main->mdiArea->viewport()->height());
        EXPECT_TRUE(goInFront(m));
        EXPECT_TRUE(transport(m, false));
        EXPECT_TRUE(listButtons(m, false));
        EXPECT_TRUE(m.cmdAdd->isEnabled());
        EXPECT_TRUE(m.cmdLoad->isEnabled());
        EXPECT_EQ(m.hsbSpeed->value(), 1);
        EXPECT_FALSE(m.tmrMovie->isActive());

        // Posted deferred deletes are run so that a window removed with deleteLater is really gone
        // before loaded() is checked.
        m.cmdCancel_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(mdiMovie::loaded());
        // All 13 menus come back, and the toolbar regains the state it had before the tool opened.
        EXPECT_EQ(visibleMenus(*main).size(), 13);
        EXPECT_EQ(main->tlbMain->isHidden(), !toolbarShown);
        EXPECT_TRUE(main->tmrTool->isActive());
    }
}

TEST_F(MovieTest, ClosingTheMainWindowClosesTheToolFirst) {
    mdiMovie& m = open();
    add(m, frames(2));
    m.cmdProcess_Click();
    EXPECT_EQ(ImagingKit::ImageCount(), 2);
    // close() returns true: the tool does not veto closing the main window, and it is unloaded
    // first with its frames released.
    EXPECT_TRUE(main->close());
    EXPECT_FALSE(mdiMovie::loaded());
    EXPECT_EQ(ImagingKit::ImageCount(), 0);
    EXPECT_EQ(visibleMenus(*main).size(), 13);
}

TEST_F(MovieTest, AddSortsWithoutRegardToCaseAndCancelChangesNothing) {
    mdiMovie& m = open();
    // Uppercase B and lowercase a: a case-blind sort puts a before B, and the two adds merge into
    // one sorted list a, B, c.
    const QString b = frame("B.png", 8, 8, qRgb(1, 2, 3)), a = frame("a.png", 8, 8, qRgb(1, 2, 3));
    const QString c = frame("c.bmp", 8, 8, qRgb(1, 2, 3));
    add(m, {b, c});
    add(m, {a});
    EXPECT_EQ(listed(m), (QStringList{a, b, c}));
    // The list counts from 1, so three entries leave ListMax at 3 with frame 1 current.
    EXPECT_EQ(m.ListMax, 3);
    EXPECT_EQ(m.CurrentFrame, 1);
    EXPECT_TRUE(listButtons(m, true));
    EXPECT_TRUE(transport(m, false));
    const auto& open = ui.calls.back();
    EXPECT_EQ(open.kind, "open");
    EXPECT_EQ(open.title, "Select Files for Movie");
    EXPECT_TRUE(open.text.contains("All Supported Formats|*.bmp;*.cal;"));
    // The image path becomes the folder the files were chosen from.
    EXPECT_EQ(KOR::ImagePath, dir.path());

    EXPECT_TRUE(main->tmrTool->isActive());  // the dialog switched it on again
    // Stopped again so that the cancelled add has to be the one that restarts it.
    main->tmrTool->stop();
    m.cmdAdd_Click();  // cancelled
    EXPECT_EQ(listed(m), (QStringList{a, b, c}));
    EXPECT_TRUE(main->tmrTool->isActive());
}

TEST_F(MovieTest, ProcessTakesTheLargestSidesAndCloseReleasesTheFrames) {
    mdiMovie& m = open();
    // Frames of 30x20, 20x40 and 10x10 give a largest width of 30 and a largest height of 40,
    // taken from different frames.
    const QString wide = frame("1.png", 30, 20, qRgb(200, 0, 0));
    const QString tall = frame("2.bmp", 20, 40, qRgb(0, 0, 200));
    const QString jpeg = frame("3.jpg", 10, 10, qRgb(0, 200, 0));
    add(m, {wide, tall, jpeg});
    m.cmdProcess_Click();
    EXPECT_EQ(ImagingKit::ImageCount(), 3);
    EXPECT_EQ(m.MaxFrameWidth, 30);
    EXPECT_EQ(m.MaxFrameHeight, 40);
    EXPECT_TRUE(transport(m, true));
    // The play bar runs from 1 to the number of loaded frames, here 3.
    EXPECT_EQ(m.hsbPlay->maximum(), 3);
    EXPECT_TRUE(ui.messages().size() == 1);  // the opening question only

    // Moving to frame 2 first opens the display window, sized 30x40 from the largest sides.
    m.hsbPlay->setValue(2);
    ASSERT_TRUE(mdiMovieDisplay::loaded());
    mdiMovieDisplay& d = mdiMovieDisplay::get();
    EXPECT_EQ(d.picFrame->size(), QSize(30, 40));
    m.hsbPlay->setValue(1);
    const QImage pic = d.picFrame->picture();
    EXPECT_EQ(pic.pixel(5, 5), qRgb(200, 0, 0));
    // Frame 1 is only 20 rows tall, so the pixel at row 30 lies in the part of the 30x40 picture
    // it does not cover. That part is painted white instead of keeping frame 2's blue.
    EXPECT_EQ(pic.pixel(5, 30), qRgb(255, 255, 255));  // below the wide frame: white, not frame 2
    EXPECT_EQ(m.CurrentFrame, 1);

    // Cancel releases every frame from the kit and unloads the display window too.
    m.cmdCancel_Click();
    EXPECT_EQ(ImagingKit::ImageCount(), 0);
    EXPECT_FALSE(mdiMovieDisplay::loaded());
}

TEST_F(MovieTest, FitsFirstEntryLoadsNothingAndALaterOneGoesToTheKit) {
    mdiMovie& m = open();
    const QString fts = dir.filePath("a.fts");
    // Opening for writing creates an empty .fts file; only its position in the list matters here.
    QFile(fts).open(QIODevice::WriteOnly);
    add(m, {fts, frame("b.jpg", 8, 8, qRgb(9, 9, 9))});
    // A FITS file as the first entry stops loading before anything reaches the kit. Its box
    // carries "Korvane" as the title, and the transport buttons are still enabled.
    m.cmdProcess_Click();
    EXPECT_EQ(ImagingKit::ImageCount(), 0);
    EXPECT_EQ(boxes().back(), "Korvane|Images must be processed and saved as JPEG, BMP or TIFF first.");
    EXPECT_TRUE(transport(m, true));

    m.cmdClear_Click();
    EXPECT_TRUE(listButtons(m, false));
    EXPECT_EQ(m.ListMax, 0);
    const QString later = dir.filePath("z.fts");
    QFile(later).open(QIODevice::WriteOnly);
    // Here the FITS file comes third: the two PNGs load, and the FITS file is treated like any
    // unreadable file.
    add(m, {frame("a.png", 8, 8, qRgb(9, 9, 9)), frame("b.png", 8, 8, qRgb(9, 9, 9)), later});
    m.cmdProcess_Click();
    EXPECT_EQ(boxes().back(), kKorTitle + "|An error occurred while reading image file: " + later);
    EXPECT_EQ(ImagingKit::ImageCount(), 2);
    EXPECT_TRUE(transport(m, true));
}

TEST_F(MovieTest, LoadingStopsAtTheFirstFrameThatFails) {
    mdiMovie& m = open();
    const QString bad = dir.filePath("b.png");
    QFile f(bad);
    f.open(QIODevice::WriteOnly);
    // Plain text under a .png name, which the image reader cannot decode.
    f.write("not a picture");
    f.close();
    add(m, {frame("a.png", 8, 8, qRgb(1, 1, 1)), bad, frame("c.png", 8, 8, qRgb(1, 1, 1))});
    m.cmdProcess_Click();
    // Loading stops at b, so c is never tried and only a is in the kit.
    EXPECT_EQ(ImagingKit::ImageCount(), 1);
    EXPECT_EQ(boxes().back(), kKorTitle + "|An error occurred while reading image file: " + bad);
    // Frame 3 is listed but was never loaded. Jumping to it gives a display error naming the third
    // entry, index 2 of the 0-based list.
    m.cmdEnd_Click();  // frame 3 was never loaded
    EXPECT_EQ(boxes().back(), kKorTitle + "|An error occurred while displaying image: " + listed(m)[2]);
}

// GIF reaches the kit through the movie (Open Image refuses GIF): a frame
// file cut short is refused like one the reader cannot read.
TEST_F(MovieTest, AGifFrameCutShortIsAReadErrorAndTheWholeOneShows) {
    mdiMovie& m = open();
    const QImage grey = cutpictures::greyPattern(40, 30);
    const QByteArray gif = cutpictures::gif({grey});
    const QString whole = dir.filePath("a.gif"), cut = dir.filePath("b.gif");
    ASSERT_TRUE(cutpictures::write(whole, gif));
    // Half of the GIF's bytes, so the file starts like a valid GIF but ends early.
    ASSERT_TRUE(cutpictures::write(cut, gif.left(gif.size() / 2)));
    add(m, {whole, cut});
    m.cmdProcess_Click();
    EXPECT_EQ(ImagingKit::ImageCount(), 1);
    EXPECT_EQ(boxes().back(), kKorTitle + "|An error occurred while reading image file: " + cut);
    // The bar already stands at 1, so setting it again would emit nothing. The change handler is
    // called directly to show frame 1.
    ASSERT_EQ(m.hsbPlay->value(), 1);
    m.hsbPlay_Change();
    ASSERT_TRUE(mdiMovieDisplay::loaded());
    // Only the top-left 40x30 is compared, as grayscale, so the comparison holds whatever the
    // display's size and pixel format.
    EXPECT_EQ(mdiMovieDisplay::get().picFrame->picture().copy(0, 0, 40, 30).convertToFormat(QImage::Format_Grayscale8),
              grey);
}

TEST_F(MovieTest, AddAfterProcessReleasesTheFrames) {
    mdiMovie& m = open();
    // With the two frames loaded, adding a third file releases them, disables the transport and
    // grows the list to 3.
    add(m, frames(2));
    m.cmdProcess_Click();
    EXPECT_EQ(ImagingKit::ImageCount(), 2);
    add(m, {frame("x.png", 8, 8, qRgb(1, 1, 1))});
    EXPECT_EQ(ImagingKit::ImageCount(), 0);
    EXPECT_TRUE(transport(m, false));
    EXPECT_EQ(m.ListMax, 3);
}

TEST_F(MovieTest, EditKeepingTwoOfFiveLeavesExactlyTwo) {
    mdiMovie& m = open();
    const QStringList five = frames(5);
    add(m, five);
    answerEditor([](frmEditImageList& d) {
        // Row 3 then row 0 are moved over, so the edited list keeps that order rather than a
        // sorted one.
        for (int row : {3, 0}) {
            d.lstAvailable->setCurrentRow(row);
            d.lstAvailable_Click();
            d.cmdAdd_Click();
        }
        d.cmdOK_Click();
    });
    m.cmdEdit_Click();
    EXPECT_EQ(listed(m), (QStringList{five[3], five[0]}));
    EXPECT_EQ(m.ListMax, 2);
    EXPECT_EQ(m.CurrentFrame, 1);

    const QString list = dir.filePath("two.lst");
    ui.saves.push_back({list, 1});
    m.cmdSave_Click();
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each entry is written on its own line ending in CRLF, in the edited order.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), five[3] + "\r\n" + five[0] + "\r\n");

    const QString extra = frame("f0.png", 8, 8, qRgb(1, 1, 1));
    // Adding re-sorts the whole list, so the order chosen in the editor is lost.
    add(m, {extra});
    EXPECT_EQ(listed(m), (QStringList{extra, five[0], five[3]}));  // the whole list sorted again
}

TEST_F(MovieTest, EmptyListsSayListIsEmpty) {
    mdiMovie& m = open();
    m.cmdEdit_Click();
    m.cmdSaveAVI_Click();
    m.cmdSave_Click();
    // The first box is the warning from opening the tool; then Edit, Save AVI and Save each report
    // an empty list.
    EXPECT_EQ(boxes(), (std::vector<QString>{kKorTitle + "|All open images will be closed before Movie Tool is started",
                                             kKorTitle + "|List is empty", kKorTitle + "|List is empty",
                                             kKorTitle + "|List is empty"}));
    // With no entries the current frame stays 0.
    EXPECT_EQ(m.CurrentFrame, 0);
}

TEST_F(MovieTest, LoadListSetsThePlayBarAndAFileWithoutALineLeavesAnEmptyList) {
    mdiMovie& m = open();
    const QStringList three = frames(3);
    const QString list = dir.filePath("movie.lst");
    QFile f(list);
    f.open(QIODevice::WriteOnly);
    // Each of the three paths is followed by CRLF, the last one included.
    f.write((three.join("\r\n") + "\r\n").toUtf8());
    f.close();
    ui.opens.push_back({{list}, dir.path(), 1});
    m.cmdLoad_Click();
    EXPECT_EQ(listed(m), three);
    EXPECT_EQ(m.hsbPlay->maximum(), 3);
    EXPECT_EQ(m.hsbPlay->value(), 1);
    EXPECT_TRUE(listButtons(m, true));
    EXPECT_TRUE(transport(m, false));
    // Loading moves the bar to 1 while it is locked, so nothing is drawn and no display window
    // opens.
    EXPECT_FALSE(mdiMovieDisplay::loaded());  // the locked play bar drew nothing

    const QString partial = dir.filePath("partial.lst");
    QFile p(partial);
    p.open(QIODevice::WriteOnly);
    // No line feed at all means no complete line, so loading leaves an empty list.
    p.write("no line feed");
    p.close();
    ui.opens.push_back({{partial}, dir.path(), 1});
    m.cmdLoad_Click();
    EXPECT_EQ(m.ListMax, 0);
    EXPECT_EQ(m.CurrentFrame, 0);
    EXPECT_TRUE(listButtons(m, false));
    EXPECT_TRUE(transport(m, false));
}

TEST_F(MovieTest, SpeedSetsTheFrameInterval) {
    mdiMovie& m = open();
    add(m, frames(3));
    m.cmdProcess_Click();
    // Speed 10 gives a 10 ms interval and speed 1 gives 100 ms. Setting the speed does not start
    // the timer.
    m.hsbSpeed->setValue(10);
    EXPECT_EQ(m.tmrMovie->interval(), 10);
    EXPECT_FALSE(m.tmrMovie->isActive());
    m.hsbSpeed->setValue(1);
    m.cmdGo_Click();
    EXPECT_EQ(m.tmrMovie->interval(), 100);
    EXPECT_TRUE(m.tmrMovie->isActive());
    // Changing the speed while playing keeps the timer running at the new interval.
    m.hsbSpeed->setValue(10);
    EXPECT_EQ(m.tmrMovie->interval(), 10);
    EXPECT_TRUE(m.tmrMovie->isActive());
    m.cmdStop_Click();
}

TEST_F(MovieTest, PlayingRunsToTheEndAndEnablesTheListAgain) {
    mdiMovie& m = open();
    add(m, frames(3));
    m.cmdProcess_Click();
    m.cmdGo_Click();
    // While playing, Go In Front, Add, Load and Process are all disabled.
    EXPECT_FALSE(goInFront(m));
    EXPECT_FALSE(m.cmdAdd->isEnabled());
    EXPECT_FALSE(m.cmdLoad->isEnabled());
    EXPECT_FALSE(m.cmdProcess->isEnabled());
    // Two ticks step from frame 1 to frame 3; the next tick, at the last frame, stops the movie
    // and enables the list buttons again.
    m.tmrMovie_Timer();
    m.tmrMovie_Timer();
    EXPECT_EQ(m.CurrentFrame, 3);
    m.tmrMovie_Timer();
    EXPECT_FALSE(m.tmrMovie->isActive());
    EXPECT_TRUE(goInFront(m));
    EXPECT_TRUE(m.cmdAdd->isEnabled());
    EXPECT_TRUE(listButtons(m, true));

    m.cmdRewind_Click();
    EXPECT_EQ(m.CurrentFrame, 1);
    m.cmdEnd_Click();
    EXPECT_EQ(m.CurrentFrame, 3);
}

TEST_F(MovieTest, OneFrameEndsAtTheFirstTickAndLoopPausesBeforeFrameOne) {
    mdiMovie& m = open();
    add(m, frames(1));
    m.cmdProcess_Click();
    m.cmdGo_Click();
    // With one frame the first tick is already at the end, so the movie stops and no loop pause
    // starts.
    m.tmrMovie_Timer();
    EXPECT_FALSE(m.tmrMovie->isActive());
    EXPECT_FALSE(m.tmrLoop->isActive());
    EXPECT_TRUE(goInFront(m));

    m.chkLoop->click();
    EXPECT_TRUE(m.LoopOn);
    m.cmdGo_Click();
    // With Loop on, the tick at the end starts a 100 ms pause on tmrLoop instead of stopping. The
    // pause's tick restarts the movie at frame 1.
    m.tmrMovie_Timer();
    EXPECT_FALSE(m.tmrMovie->isActive());
    EXPECT_TRUE(m.tmrLoop->isActive());
    EXPECT_EQ(m.tmrLoop->interval(), 100);
    EXPECT_FALSE(goInFront(m));
    m.tmrLoop_Timer();
    EXPECT_FALSE(m.tmrLoop->isActive());
    EXPECT_TRUE(m.tmrMovie->isActive());
    EXPECT_EQ(m.hsbPlay->value(), 1);
    m.cmdStop_Click();
}

TEST_F(MovieTest, StopDuringTheLoopPauseKeepsTheMovieStopped) {
    mdiMovie& m = open();
    add(m, frames(2));
    m.cmdProcess_Click();
    m.chkLoop->click();
    m.cmdGo_Click();
    m.hsbPlay->setValue(2);
    m.tmrMovie_Timer();
    ASSERT_TRUE(m.tmrLoop->isActive());
    m.cmdStop_Click();
    // 250 ms is longer than the 100 ms pause, so a pause left running would have fired and
    // restarted the movie by now.
    runFor(250);
    EXPECT_FALSE(m.tmrLoop->isActive());
    EXPECT_FALSE(m.tmrMovie->isActive());
    EXPECT_EQ(m.hsbPlay->value(), 2);
    EXPECT_TRUE(goInFront(m));
}

}  // namespace
