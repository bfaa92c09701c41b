// Header text of astropy's files through a plain open and Save as FITS:
// quoted text with "/" and apostrophes, long strings over CONTINUE cards, and
// exposure, pixel size and focal length with all their digits. astropy reads
// back the values it wrote, fitsverify finds no error, and our own reader
// reads them again.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/openimagedocs.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/mdifitssave.h"
#include "fileio/savefitsas.h"
#include "oracle.h"
#include "shell/frmkor.h"
#include "ui/scriptedui.h"
#include "userclick.h"
#include "widgetfixture.h"

namespace {

const char* const kLongObject =
    "NGC 7000 / North America Nebula and the Pelican, O'Neil's wide-field mosaic frame";

// astropy's header of each file: keyword=value per line (numbers as the
// 32-bit floats the program holds), "--" between files.
std::string astropyHeaders(const std::vector<QString>& paths, const std::string& keys) {
    std::string list;
    for (const QString& p : paths) list += "'" + p.toStdString() + "',";
    return oracle::runPython("from astropy.io import fits\nimport numpy as np\n"
                             "for p in [" + list + "]:\n"
                             "    h = fits.getheader(p)\n"
                             "    for k in [" + keys + "]:\n"
                             "        v = h.get(k)\n"
                             "        print(k + '=' + (str(np.float32(v)) if isinstance(v, float) else repr(v)))\n"
                             "    print('--')\n");
}

// Each file of dir (name.fits) opened as File > Open Image opens it and
// saved with File > Save as FITS, the save window's Save File clicked as it
// opens; the saved paths (name_saved.fits), or none when a step failed.
std::vector<QString> openAndSaveEach(const QTemporaryDir& dir, std::initializer_list<const char*> names) {
    ScriptedUi ui;
    frmKOR w;
    std::unique_ptr<mdiFITSsave> save;
    struct Restore {
        decltype(FileIO::ShowFITSSaveWindow) show = FileIO::ShowFITSSaveWindow;
        ~Restore() {
            FileIO::ShowFITSSaveWindow = show;
            DocManagement::CloseAllDocs();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    } restore;
    FileIO::ShowFITSSaveWindow = [&](const std::function<void()>& onWritten) {
        save = std::make_unique<mdiFITSsave>(nullptr, onWritten);
        save->show();
    };
    std::vector<QString> saved;
    for (const char* name : names) {
        if (!FileIO::OpenImageAsDocument(dir.path(), QString::fromLatin1(name) + ".fits").slot()) return {};
        saved.push_back(dir.filePath(QString::fromLatin1(name) + "_saved.fits"));
        ui.saves.push_back({saved.back(), 1});
        w.item("mnuImFITSSave")->trigger();
        if (!save || !userclick::On(save->findChild<QPushButton*>("cmdSaveFile")) || !QFile::exists(saved.back()))
            return {};
        save.reset();
        DocManagement::CloseAllDocs();
    }
    return saved;
}

}  // namespace

TEST(FITSHeaderTextOracle, AstropyTextAndNumbersSurviveOpenAndSave) {
    widgetApp();
    DocManagement::ResetForStartup();
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    oracle::runPython(
        "import numpy as np\nfrom astropy.io import fits\n"
        "data = np.arange(12, dtype=np.int16).reshape(3, 4)\n"
        "h = fits.Header()\n"
        "h['OBJECT'] = 'NGC 7000 / North America'\nh['TELESCOP'] = 'C14 f/7'\nh['OBSERVER'] = \"O'Neil\"\n"
        "h['OBSERVAT'] = ('Obs', 'my comment')\nh['FILTER'] = 'R/G'\n"
        "h['EXPTIME'] = 0.000125\nh['XPIXSZ'] = 2.315\nh['YPIXSZ'] = 3.76\nh['FOCALLEN'] = 1234.56\n"
        "h['NOTES'] = 'kept text / ' + 'x' * 70 + \" it's long\"\n"
        "fits.writeto('" + d + "/a.fits', data, h)\n"
        "h = fits.Header()\n"
        "h['OBJECT'] = \"" + std::string(kLongObject) + "\"\n"
        "h['XPIXSZ'] = 3.76\nh['YPIXSZ'] = 3.76\nh['EXPTIME'] = 60.0\nh['FOCALLEN'] = 1000.0\n"
        "fits.writeto('" + d + "/b.fits', data, h)\n");
    const std::vector<QString> saved = openAndSaveEach(dir, {"a", "b"});
    ASSERT_EQ(saved.size(), 2u);

    const std::string keys =
        "'OBJECT','TELESCOP','OBSERVER','OBSERVAT','FILTER','EXPTIME','XPIXSZ','YPIXSZ','FOCALLEN','NOTES'";
    const std::string written = astropyHeaders({dir.filePath("a.fits"), dir.filePath("b.fits")}, keys);
    EXPECT_EQ(astropyHeaders(saved, keys), written);
    // The values themselves, as a reader of the saved files sees them.
    EXPECT_NE(written.find("OBJECT='NGC 7000 / North America'\nTELESCOP='C14 f/7'\nOBSERVER=\"O'Neil\"\n"
                           "OBSERVAT='Obs'\nFILTER='R/G'\nEXPTIME=0.000125\nXPIXSZ=2.315\nYPIXSZ=3.76\n"
                           "FOCALLEN=1234.56\n"),
              std::string::npos)
        << written;
    for (const QString& p : saved) {
        const std::string out = oracle::fitsverify(p.toStdString());
        EXPECT_NE(out.find(" 0 error(s)"), std::string::npos) << out;
    }

    // Our own reader reads the saved files back to the same values.
    ASSERT_TRUE(FileIO::LoadImage(saved[0]));
    const CCDImageRecord& r = KOR::CCDImage;
    EXPECT_EQ(r.FITSObject, QStringLiteral("NGC 7000 / North America"));
    EXPECT_EQ(r.FITSTelescope, QStringLiteral("C14 f/7"));
    EXPECT_EQ(r.FITSObserver, QStringLiteral("O'Neil"));
    EXPECT_EQ(r.FITSObservat, QStringLiteral("Obs"));
    EXPECT_EQ(r.Exposure, 0.000125f);
    EXPECT_EQ(r.PixelWidth, 2.315f);
    EXPECT_EQ(r.PixelHeight, 3.76f);
    EXPECT_EQ(float(r.FocalLength), 1234.56f);
    ASSERT_TRUE(FileIO::LoadImage(saved[1]));
    EXPECT_EQ(r.FITSObject, QString::fromLatin1(kLongObject));
    EXPECT_EQ(r.Exposure, 60.0f);
    EXPECT_EQ(r.FocalLength, 1000.0);
}

// A midpoint astropy's file states in DATE-AVG (not DATE-OBS plus half the
// exposure, as a stack's mean mid-exposure is not) survives a plain open and
// Save as FITS, grey and colour; a file without DATE-AVG gets the computed
// midpoint as before.
TEST(FITSHeaderTextOracle, DateAvgSurvivesOpenAndSave) {
    widgetApp();
    DocManagement::ResetForStartup();
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    oracle::runPython(
        "import numpy as np\nfrom astropy.io import fits\n"
        "h = fits.Header()\n"
        "h['DATE-OBS'] = '2026-12-16T22:00:00'\nh['EXPTIME'] = 60.0\n"
        "fits.writeto('" + d + "/none.fits', np.arange(12, dtype=np.int16).reshape(3, 4), h)\n"
        "h['DATE-AVG'] = '2026-12-16T22:04:00.000'\n"
        "fits.writeto('" + d + "/grey.fits', np.arange(12, dtype=np.int16).reshape(3, 4), h)\n"
        "fits.writeto('" + d + "/colour.fits', np.arange(36, dtype=np.float32).reshape(3, 3, 4), h)\n");
    const std::vector<QString> saved = openAndSaveEach(dir, {"none", "grey", "colour"});
    ASSERT_EQ(saved.size(), 3u);

    EXPECT_EQ(astropyHeaders(saved, "'DATE-OBS','DATE-AVG','NAXIS'"),
              "DATE-OBS='2026-12-16T22:00:00'\nDATE-AVG='2026-12-16T22:00:30.000'\nNAXIS=2\n--\n"
              "DATE-OBS='2026-12-16T22:00:00'\nDATE-AVG='2026-12-16T22:04:00.000'\nNAXIS=2\n--\n"
              "DATE-OBS='2026-12-16T22:00:00'\nDATE-AVG='2026-12-16T22:04:00.000'\nNAXIS=3\n--\n");
    for (const QString& p : saved) {
        const std::string out = oracle::fitsverify(p.toStdString());
        EXPECT_NE(out.find(" 0 error(s)"), std::string::npos) << out;
    }
}
