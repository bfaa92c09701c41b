// File > Save as FITS... onto a disk that fills up in the file's last bytes,
// which the FITS library writes only as it closes the file and does not
// report: nothing cut short is left, an old file stays as it was, and the
// failure is shown as any failed write is. With room to the last byte the
// same save is a whole file.
#include <QDir>
#include <QFile>
#include <QRadioButton>

#include "filesizelimit.h"
#include "fitsfixture.h"
#include "menuoracle.h"

namespace {

constexpr rlim_t kFullDisk = 120 * 1024;  // the disk fills in the float file's last block
constexpr qint64 kFloatFileSize = 123840;

class FITSDiskFull : public MenuOracle {
protected:
    void SetUp() override {
        // The store is written under the limit too; it stays small here.
        previousStore = qgetenv("KORVANE_SETTINGS");
        qputenv("KORVANE_SETTINGS", dir.filePath("korvane.ini").toUtf8());
        MenuOracle::SetUp();
        // 200 x 150 16-bit pixels x + 200 y, no two rows alike.
        std::vector<int16_t> v(200 * 150);
        for (size_t i = 0; i < v.size(); ++i) v[i] = int16_t(i);
        fitstest::writeBytes(dir.filePath("in.fits"),
                             fitstest::fitsFile(fitstest::imageCards(16, 200, 150), fitstest::int16Data(v)));
    }
    void TearDown() override {
        MenuOracle::TearDown();
        qputenv("KORVANE_SETTINGS", previousStore);
    }
    // The opened image saved to `name` as 32-bit floats from the menus,
    // Save File clicked while no file may grow past `limit` bytes.
    void saveFloats(const QString& name, rlim_t limit) {
        mdiFITSsave& w = saveWindow(name);
        ASSERT_TRUE(userclick::On(w.findChild<QRadioButton*>("optFormat_4")));
        FileSizeLimit disk(limit);
        ASSERT_TRUE(userclick::On(w.findChild<QPushButton*>("cmdSaveFile")));
    }
    QByteArray bytes(const QString& name) const {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& c : ui.messages()) texts.push_back(c.text.toStdString());
        return texts;
    }
    std::vector<std::string> fitsFiles() const {
        std::vector<std::string> names;
        for (const QString& n : QDir(dir.path()).entryList({"*.fits"}, QDir::Files | QDir::Hidden))
            names.push_back(n.toStdString());
        return names;
    }

    QByteArray previousStore;
};

TEST_F(FITSDiskFull, ASaveCutShortLeavesNoFileAndTheOldFileAsItWas) {
    const struct {
        const char* target;
        bool exists;
    } cases[] = {{"new.fits", false}, {"old.fits", true}, {"in.fits", true}};
    fitstest::writeBytes(dir.filePath("old.fits"), fitstest::fitsFile(fitstest::imageCards(16, 2, 2),
                                                                       fitstest::int16Data({1, 2, 3, 4})));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ui.calls.clear();
        mdiDoc& doc = openThroughMenu("in.fits");
        const QString opened = doc.FileName;
        const QByteArray before = bytes(c.target);
        if (c.exists) ui.answers.push_back(Ui::Yes);  // Overwrite existing file?
        saveFloats(c.target, kFullDisk);

        EXPECT_EQ(QFile::exists(dir.filePath(c.target)), c.exists);
        EXPECT_TRUE(bytes(c.target) == before) << "not as it was";
        EXPECT_EQ(fitsFiles(), (std::vector<std::string>{"in.fits", "old.fits"}));  // nor a pending .kor*.fits
        std::vector<std::string> shown;
        if (c.exists) shown.push_back("Overwrite existing file?");
        shown.push_back("error writing to FITS file");
        EXPECT_EQ(messages(), shown);
        EXPECT_EQ(doc.FileName.toStdString(), opened.toStdString());  // still the image of the file it came from
    }
}

TEST_F(FITSDiskFull, WithRoomToTheLastByteTheSaveIsAWholeFile) {
    openThroughMenu("in.fits");
    saveFloats("out.fits", kFloatFileSize);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(bytes("out.fits").size(), kFloatFileSize);
    EXPECT_EQ(errorsOf("out.fits"), "0");
    EXPECT_EQ(oracle::runPython("import numpy as np\nfrom astropy.io import fits\n"
                                "d = fits.getdata('" + dir.filePath("out.fits").toStdString() + "')\n"
                                "print(d.dtype, d.shape, np.array_equal(d, np.arange(30000).reshape(150, 200)))\n"),
              ">f4 (150, 200) True\n");
}

}  // namespace
