// Save as FITS after the user activated the second of three images and used
// a tool window: the file astropy reads holds that image's pixels.
#include <QPushButton>

#include "fileio/mdifitssave.h"
#include "oracle.h"
#include "threeimages.h"
#include "userclick.h"

class SaveCurrentImage : public ThreeImages {
protected:
    // File > Save as FITS with the window's Save File clicked; what astropy
    // reads of the file: its shape and two pixels.
    std::string saveFromMenu() {
        const QString path = dir.filePath("saved.fits");
        ui.saves.push_back({path, 1});
        w.item("mnuImFITSSave")->trigger();
        settle();
        auto* save = w.mdiArea->findChild<mdiFITSsave*>();
        if (!save || !userclick::On(save->findChild<QPushButton*>("cmdSaveFile"))) return "no save window";
        settle();
        return oracle::runPython(
            "from astropy.io import fits\n"
            "d = fits.getdata('" + path.toStdString() + "')\n"
            "print(d.shape, d[0, 0], d[5, 7])\n");
    }
};

TEST_F(SaveCurrentImage, SaveAsFITSWritesTheImageOnTop) {
    activate(2);
    w.item("mnuInfo")->trigger();
    settle();
    ASSERT_NE(activeTool(), nullptr);
    activeTool()->close();
    settle();
    EXPECT_EQ(saveFromMenu(), "(6, 8) 200.0 247.0\n");
}

// Save as FITS after Multi-Blink opened over the second image: the file holds
// that image, not one of the window's hidden, empty documents.
TEST_F(SaveCurrentImage, SaveAsFITSAfterMultiBlinkOpensWritesTheUsersImage) {
    activate(2);
    w.item("mnuFileBlink")->trigger();
    settle();
    EXPECT_EQ(saveFromMenu(), "(6, 8) 200.0 247.0\n");
}
