// Save as FITS after the user activated the second of three images and used
// a tool window: the file astropy reads holds that image's pixels.
#include <QPushButton>

#include "fileio/mdifitssave.h"
#include "oracle.h"
#include "threeimages.h"

using SaveCurrentImage = ThreeImages;

TEST_F(SaveCurrentImage, SaveAsFITSWritesTheImageOnTop) {
    activate(2);
    w.item("mnuInfo")->trigger();
    settle();
    ASSERT_NE(activeTool(), nullptr);
    activeTool()->close();
    settle();
    const QString path = dir.filePath("saved.fits");
    ui.saves.push_back({path, 1});
    w.item("mnuImFITSSave")->trigger();
    settle();
    auto* save = w.mdiArea->findChild<mdiFITSsave*>();
    ASSERT_NE(save, nullptr);
    save->findChild<QPushButton*>("cmdSaveFile")->click();
    settle();
    const std::string out = oracle::runPython(
        "from astropy.io import fits\n"
        "d = fits.getdata('" + path.toStdString() + "')\n"
        "print(d.shape, d[0, 0], d[5, 7])\n");
    EXPECT_EQ(out, "(6, 8) 200.0 247.0\n");
}

// Save as FITS after Multi-Blink opened over the second image: the file holds
// that image, not one of the window's hidden, empty documents.
TEST_F(SaveCurrentImage, SaveAsFITSAfterMultiBlinkOpensWritesTheUsersImage) {
    activate(2);
    w.item("mnuFileBlink")->trigger();
    settle();
    const QString path = dir.filePath("saved.fits");
    ui.saves.push_back({path, 1});
    w.item("mnuImFITSSave")->trigger();
    settle();
    auto* save = w.mdiArea->findChild<mdiFITSsave*>();
    ASSERT_NE(save, nullptr);
    save->findChild<QPushButton*>("cmdSaveFile")->click();
    settle();
    const std::string out = oracle::runPython(
        "from astropy.io import fits\n"
        "d = fits.getdata('" + path.toStdString() + "')\n"
        "print(d.shape, d[0, 0], d[5, 7])\n");
    EXPECT_EQ(out, "(6, 8) 200.0 247.0\n");
}
