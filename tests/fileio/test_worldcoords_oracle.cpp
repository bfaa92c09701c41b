// A plate solution made elsewhere, as astropy writes it (TAN-SIP with a
// rotated CD matrix, an alternate pixel system), through the Transform menu's
// commands and File > Save as FITS: astropy's WCS of the saved file places
// the stars where they are after a crop or a float, and the file has no
// celestial solution after a command that moves pixels otherwise.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "document/mdifitsedit.h"
#include "geometry/frmplanetthreshold.h"
#include "geometry/mdicrop.h"
#include "geometry/mdifloat.h"
#include "geometry/mdiresample.h"
#include "geometry/mdirotate.h"
#include "menuoracle.h"

namespace {

// in.fits is 300 x 200, in3.fits 300 x 201 (for Bin Pixels 3x3): a sky of
// 100 with four stars of 5000, solved 1.86" a pixel at 23 degrees.
const char* kSolvedFiles = R"(
import numpy as np
from astropy.io import fits
from astropy.wcs import WCS, Sip
w = WCS(naxis=2)
w.wcs.ctype = ['RA---TAN-SIP', 'DEC--TAN-SIP']
w.wcs.crpix = [150.5, 100.5]
w.wcs.crval = [83.82208, -5.39111]
s, t = 1.86 / 3600, np.radians(23.0)
w.wcs.cd = [[-s * np.cos(t), s * np.sin(t)], [s * np.sin(t), s * np.cos(t)]]
w.wcs.radesys = 'ICRS'
w.wcs.equinox = 2000.0
a = np.zeros((3, 3)); a[0, 2] = 2e-6; a[2, 0] = -1.5e-6
b = np.zeros((3, 3)); b[1, 1] = 1e-6
w.sip = Sip(a, b, None, None, w.wcs.crpix)
h = w.to_header(relax=True)
for k, v in [('WCSNAMEA', 'PHYSICAL'), ('CTYPE1A', 'X'), ('CTYPE2A', 'Y'), ('CRPIX1A', 1.0), ('CRPIX2A', 1.0),
             ('CRVAL1A', 1.0), ('CRVAL2A', 1.0), ('CDELT1A', 1.0), ('CDELT2A', 1.0)]:
    h[k] = v
h['EQUINOX'] = 2000.0
h['OBJECT'] = 'M 42'
h['RA'] = (83.822, '[deg] telescope pointing')
h['DEC'] = -5.391
h['PA'] = 23.0
for name, height in (('in.fits', 200), ('in3.fits', 201)):
    d = np.full((height, 300), 100, np.int16)
    for x, y in STARS:
        d[y, x] = 5000
    fits.writeto(DIR + '/' + name, d, h)
)";
const char* kStars = "[(60, 40), (120, 150), (210, 70), (250, 170)]";

// What astropy makes of a saved file whose pixels moved by `shift`: how far
// its WCS places each star (sky position from the original file) from the
// star in the saved pixels, and where its alternate system puts pixel (0, 0).
const char* kPlacement = R"(
import numpy as np
from astropy import log
from astropy.io import fits
from astropy.wcs import WCS
log.setLevel('ERROR')  # the pixel system shares the distortion cards
h0, h, d = fits.getheader(IN), fits.getheader(OUT), fits.getdata(OUT)
stars = np.array(STARS, float)
placed = WCS(h).all_world2pix(WCS(h0).all_pix2world(stars, 0), 0, tolerance=1e-10)
found = np.array(sorted((x, y) for y, x in np.argwhere(d > 1000)), float)
print(len(found), '%.6f' % np.abs(placed - found).max(), WCS(h, key='A').wcs_pix2world([[0, 0]], 0)[0])
)";

// The world-coordinate cards a saved file still has, and the cards that
// say where the telescope pointed.
const char* kLeftOut = R"(
from astropy.wcs import WCS
import re
wcs = [k for k in h if re.match(r'(WCSAXES|CTYPE|CUNIT|CRPIX|CRVAL|CDELT|CROTA|CD\d|PC\d|PV\d|A_|B_|AP_|BP_|WCSNAME)', k)]
print(WCS(h).has_celestial, wcs, h['OBJECT'], h['RA'], h['DEC'], h['PA'], h['EQUINOX'], h['RADESYS'])
)";

void replaceAll(std::string& s, const std::string& key, const std::string& value) {
    for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
}

class WorldCoordsOracle : public MenuOracle {
protected:
    void SetUp() override {
        MenuOracle::SetUp();
        std::string script = kSolvedFiles;
        replaceAll(script, "DIR", "'" + dir.path().toStdString() + "'");
        replaceAll(script, "STARS", kStars);
        oracle::runPython(script);
    }
    void TearDown() override {
        mdiFITSEdit::unload();
        MenuOracle::TearDown();
    }
    std::string placement(const QString& out) {
        std::string script = kPlacement;
        replaceAll(script, "IN", "'" + dir.filePath("in.fits").toStdString() + "'");
        replaceAll(script, "OUT", "'" + dir.filePath(out).toStdString() + "'");
        replaceAll(script, "STARS", kStars);
        return oracle::runPython(script);
    }
    template <class Window>
    Window& window() {
        auto* w = main.findChild<Window*>();
        if (!w) throw std::runtime_error("no tool window");
        return *w;
    }
    // A box typed over and committed with Enter, as the user does.
    static void type(QWidget* window, const char* box, const QString& text) {
        auto* b = window->findChild<QLineEdit*>(box);
        ASSERT_NE(b, nullptr) << box;
        b->setFocus();
        b->selectAll();
        QTest::keyClicks(b, text);
        QTest::keyClick(b, Qt::Key_Return);
    }
    static void click(QWidget* window, const char* button) {
        auto* b = window->findChild<QAbstractButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        EXPECT_TRUE(userclick::On(b)) << button;
    }
};

// Crop and Float shift the pixels by whole pixels: the reference pixels of
// both systems follow, and every star stays where the solution puts it.
TEST_F(WorldCoordsOracle, CropAndFloatMoveTheReferencePixelWithThePixels) {
    openThroughMenu("in.fits");
    main.item("mnuCrop")->trigger();
    auto& crop = window<mdiCrop>();
    click(&crop, "optCropMode_0");  // the region typed in the boxes
    type(&crop, "txtWidth", "225");
    type(&crop, "txtHeight", "160");
    type(&crop, "txtStartX", "35");
    type(&crop, "txtStartY", "25");
    click(&crop, "cmdOK");
    EXPECT_TRUE(ui.messages().empty());
    ASSERT_EQ(DocManagement::Docs(DocManagement::CurrentDoc).ImageWidth, 225);
    saveThroughMenu("crop.fits");
    EXPECT_EQ(errorsOf("crop.fits"), "0");
    EXPECT_EQ(placement("crop.fits"), "4 0.000000 [36. 26.]\n");
    EXPECT_EQ(astropy("crop.fits", "print(h['CRPIX1'], h['CRPIX2'], h.comments['CRPIX1'], h['CRPIX1A'], h['CRPIX2A'])\n"),
              "115.5 75.5 Pixel coordinate of reference point -34.0 -24.0\n");

    openThroughMenu("in.fits");
    main.item("mnuFloat")->trigger();
    auto& canvas = window<mdiFloat>();
    type(&canvas, "txtWidth", "340");
    type(&canvas, "txtHeight", "230");
    click(&canvas, "cmdOK");
    ASSERT_EQ(DocManagement::Docs(DocManagement::CurrentDoc).ImageWidth, 340);
    saveThroughMenu("float.fits");
    EXPECT_EQ(errorsOf("float.fits"), "0");
    EXPECT_EQ(placement("float.fits"), "4 0.000000 [-19. -14.]\n");
}

// Every other command that moves pixels leaves the solution out: neither
// the header editor lists it nor the saved file holds it, while the
// pointing cards and the rest stay.
TEST_F(WorldCoordsOracle, CommandsThatMovePixelsOtherwiseLeaveTheSolutionOut) {
    const auto clickInModal = [] {
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<frmPlanetThreshold*>(QApplication::activeModalWidget());
            if (!d) {
                ADD_FAILURE() << "no threshold dialog";
                if (QWidget* w = QApplication::activeModalWidget()) w->close();
                return;
            }
            EXPECT_TRUE(userclick::On(d->cmdOK));
        });
    };
    const struct {
        const char* command;
        const char* file;
        std::function<void()> window;  // what the user does in the command's window
    } commands[] = {
        {"mnuBinPixels2x2", "in.fits", {}},
        {"mnuBinPixels3x3", "in3.fits", {}},
        {"mnuMirrorX", "in.fits", {}},
        {"mnuMirrorY", "in.fits", {}},
        {"mnuFlip180", "in.fits", {}},
        {"mnuRotCW", "in.fits", {}},
        {"mnuRotCCW", "in.fits", {}},
        {"mnuRotate", "in.fits",
         [this] {
             auto& w = window<mdiRotate>();
             type(&w, "txtAngle", "10");
             click(&w, "cmdOK");
         }},
        {"mnuResample", "in.fits",
         [this] {
             auto& w = window<mdiResample>();
             type(&w, "txtPercentResampling", "50");
             click(&w, "cmdResampleImage");
         }},
        {"mnuCenterPlanet", "in.fits", {}},
    };
    const std::string expected = "False [] M 42 83.822 -5.391 23.0 2000.0 ICRS\n";
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        const int32_t opened = openThroughMenu(c.file).Number;
        if (QString(c.command) == "mnuCenterPlanet") clickInModal();
        main.item(c.command)->trigger();
        if (c.window) c.window();
        const mdiDoc& made = DocManagement::Docs(DocManagement::CurrentDoc);
        EXPECT_TRUE(made.Number != opened || QString(c.command) == "mnuCenterPlanet");
        EXPECT_FALSE(made.AstrometrySet);
        main.item("mnuEditFITSHeader")->trigger();
        ASSERT_TRUE(mdiFITSEdit::loaded());
        mdiFITSEdit& e = mdiFITSEdit::get();
        for (int i = 0; i < e.lstUser->count(); ++i)
            EXPECT_FALSE(e.lstUser->item(i)->text().startsWith("CRPIX1")) << e.lstUser->item(i)->text().toStdString();
        mdiFITSEdit::unload();
        const QString out = QString(c.command) + ".fits";
        saveThroughMenu(out);
        EXPECT_EQ(errorsOf(out), "0");
        EXPECT_EQ(astropy(out, kLeftOut), expected);
    }
}

// A plain open and save keeps every card of the solution as astropy wrote it.
TEST_F(WorldCoordsOracle, OpenAndSaveKeepTheSolution) {
    openThroughMenu("in.fits");
    saveThroughMenu("same.fits");
    EXPECT_EQ(errorsOf("same.fits"), "0");
    const std::string cards = "import re\n"
                              "print([str(c) for c in h.cards if re.match(r'(WCS|C[A-Z]+\\d|PC|A_|B_|LONP|LATP)', c.keyword)])\n";
    EXPECT_EQ(astropy("same.fits", cards), astropy("in.fits", cards));
    EXPECT_EQ(placement("same.fits"), "4 0.000000 [1. 1.]\n");
}

}  // namespace
