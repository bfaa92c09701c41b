// File > Save as FITS... to a symbolic link, from the menus: the file the
// link names receives the image, as astropy reads it, and the link stays.
#include <QRadioButton>

#include "fitsfixture.h"
#include "menuoracle.h"
#include "savescopes.h"

namespace {

class FITSSaveOverLink : public MenuOracle {};

TEST_F(FITSSaveOverLink, TheFileTheLinkNamesGetsTheImageAndTheLinkStays) {
    // 300 x 200 16-bit pixels, no two rows alike.
    std::vector<int16_t> v(300 * 200);
    for (size_t i = 0; i < v.size(); ++i) v[i] = int16_t(i % 30000);
    fitstest::writeBytes(dir.filePath("in.fits"), fitstest::fitsFile(fitstest::imageCards(16, 300, 200), fitstest::int16Data(v)));
    ASSERT_TRUE(QDir(dir.path()).mkpath("real"));
    const QByteArray old = fitstest::fitsFile(fitstest::imageCards(16, 2, 2), fitstest::int16Data({1, 2, 3, 4}));
    fitstest::writeBytes(dir.filePath("real/target.fits"), old);
    ASSERT_EQ(::symlink("real/target.fits", dir.filePath("link.fits").toUtf8().constData()), 0);

    openThroughMenu("in.fits");
    ui.answers.push_back(Ui::Yes);  // Overwrite existing file?
    mdiFITSsave& w = saveWindow("link.fits");
    ASSERT_TRUE(userclick::On(w.findChild<QRadioButton*>("optFormat_4")));  // 32-bit floats: the values exactly
    ASSERT_TRUE(userclick::On(w.findChild<QPushButton*>("cmdSaveFile")));

    std::vector<QString> shown;
    for (const auto& c : ui.messages()) shown.push_back(c.text);
    EXPECT_EQ(shown, std::vector<QString>{"Overwrite existing file?"});
    EXPECT_EQ(linkText(dir.filePath("link.fits").toStdString()), "real/target.fits");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"in.fits", "link.fits", "real"}));
    EXPECT_EQ(QDir(dir.filePath("real")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"target.fits"});
    EXPECT_EQ(oracle::runPython("import numpy as np\nfrom astropy.io import fits\n"
                                "d = fits.getdata('" + dir.filePath("real/target.fits").toStdString() + "')\n"
                                "print(d.dtype, d.shape, np.array_equal(d, (np.arange(60000) % 30000).reshape(200, 300)))\n"),
              ">f4 (200, 300) True\n");
    EXPECT_EQ(errorsOf("real/target.fits"), "0");
}

}  // namespace
