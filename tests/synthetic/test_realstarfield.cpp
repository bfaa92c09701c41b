// The real star field from a mini UCAC2 catalogue the tests write: where the
// stars land (tangent-plane offsets worked by hand), their flux, proper
// motion, the query's fixed size, the messages, and the window's document.
#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>

#include "../filters/filterfixture.h"
#include "../kor32fp/ucac2catalogue.h"
#include "settings/startup.h"
#include "base/random.h"
#include "base/stringops.h"
#include "synthetic/mdicreaterealstarfield.h"
#include "synthetic/mdisyntheticimages.h"
#include "synthetic/syntheticimages.h"

namespace {

using SyntheticImages::Synthetic_AddRealStarfield;

// The defaults' centre, 17:57:48.96 +04:43:15.7.
constexpr double kRA = 269.454, kDec = 4.0 + 43.0 / 60 + 15.7 / 3600;
constexpr double kRad = 0.017453292519943278;
// Pixels per radian of the defaults, 911 / 0.0068 as 32-bit floats.
const double kScale = double(911.0f / 0.0068f);

struct Centroid {
    double x = 0, y = 0, sum = 0;
};
// The flux-weighted centre of the plane: the blur keeps it, so it is the
// drawn position of a lone star away from the edges.
Centroid centroid(const VBArray<float>& a) {
    Centroid c;
    for (int32_t y = 0; y <= a.ubound(2); ++y)
        for (int32_t x = 0; x <= a.ubound(1); ++x) {
            c.x += x * double(a(x, y));
            c.y += y * double(a(x, y));
            c.sum += double(a(x, y));
        }
    c.x /= c.sum;
    c.y /= c.sum;
    return c;
}

class RealStarfield : public FilterTest {
protected:
    void SetUp() override {
        FilterTest::SetUp();
        previousTmp_ = qgetenv("TMPDIR");
        setenv("TMPDIR", tmp.path().toLocal8Bit().constData(), 1);
        previousPath_ = KOR::UCAC2Path;
        KOR::UCAC2Path = QString::fromStdString(cat.path()) + '/';
    }
    void TearDown() override {
        mdiCreateRealStarfield::unload();
        mdiSyntheticImages::unload();
        KOR::UCAC2Path = previousPath_;
        if (previousTmp_.isNull())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", previousTmp_.constData(), 1);
        FilterTest::TearDown();
    }
    // The main catalogue of these stars (magnitude 15 unless given).
    void catalogue(const std::vector<ucac2test::Star>& stars) {
        ucac2test::Catalogue main(false);
        for (const auto& s : stars) main.add(s);
        main.write(cat.path());
    }
    static ucac2test::Star star(double raDeg, double decDeg, int16_t mag100 = 1500) {
        ucac2test::Star s = ucac2test::at(raDeg, decDeg);
        s.mag = mag100;
        return s;
    }
    // The generator with the defaults on a zero plane of w x h, but for
    // what is given.
    VBArray<float> run(int w, int h, float imageEpoch = 2000, double pa = 0, float noise = 0) {
        VBArray<float> a = planeOf(w, h, [](int, int) { return 0; });
        Synthetic_AddRealStarfield(a, kRA / 15, kDec, 2000, imageEpoch, 203, 911, 0.0068f, pa, 8.8e9f, 60, 1.6f,
                                   noise);
        return a;
    }
    QStringList temporaries() const { return QDir(tmp.path()).entryList({"kor*"}, QDir::Files); }

    readerfiles::TempDir cat;
    QTemporaryDir tmp;

private:
    QByteArray previousTmp_;
    QString previousPath_;
};

TEST(RealStarfieldScale, DefaultsGiveTheOpticsScaleAndFlux) {
    EXPECT_NEAR(SyntheticImages::RealStarfieldScale(911, 0.0068f), 133971, 1);
    const float phi = SyntheticImages::RealStarfieldFlux(203, 60, 8.8e9f);
    EXPECT_NEAR(phi, 1.7089e10, 0.0001e10);
    EXPECT_NEAR(std::pow(10.0, -0.4 * 15) * phi, 17089, 2);
}

TEST_F(RealStarfield, StarsLandAtTheirTangentPlaneOffsets) {
    // One star at a time: at the centre, 1 arcminute north, 1 arcminute
    // east.
    const double d = 1.0 / 60;
    struct Case {
        const char* name;
        double ra, dec, pa, x, y;
    };
    const double north = kScale * std::tan(d * kRad);
    // East: tan-plane xi = cos d sin dA / (sin² d0 + cos² d0 cos dA), eta
    // = sin d0 cos d0 (1 - cos dA) / (same) for a star on the centre's
    // parallel.
    const double dA = d * kRad, s0 = std::sin(kDec * kRad), c0 = std::cos(kDec * kRad);
    const double den = s0 * s0 + c0 * c0 * std::cos(dA);
    const double xi = c0 * std::sin(dA) / den, eta = s0 * c0 * (1 - std::cos(dA)) / den;
    const double pa30 = 30 * kRad;
    for (const Case& c : {
             Case{"centre", kRA, kDec, 0, 100, 98},
             Case{"north", kRA, kDec + d, 0, 100, 98 - north},
             Case{"east", kRA + d, kDec, 0, 100 - kScale * xi, 98 - kScale * eta},
             // North turned 90 degrees towards east: north points left.
             Case{"north at 90", kRA, kDec + d, 90, 100 - north, 98},
             // 30 degrees: north's offset (0, -n) turns to (-n sin, -n cos).
             Case{"north at 30", kRA, kDec + d, 30, 100 - north * std::sin(pa30), 98 - north * std::cos(pa30)},
         }) {
        SCOPED_TRACE(c.name);
        QDir(QString::fromStdString(cat.path())).removeRecursively();
        QDir().mkpath(QString::fromStdString(cat.path()));
        catalogue({star(c.ra, c.dec)});
        const VBArray<float> a = run(200, 200, 2000, c.pa);
        const Centroid m = centroid(a);
        // The positions pass through 32-bit floats (0.1" in RA is 0.05 px).
        EXPECT_NEAR(m.x, c.x, 0.05);
        EXPECT_NEAR(m.y, c.y, 0.05);
        EXPECT_NEAR(m.sum, 17089, 20);
    }
    EXPECT_EQ(ui.messages().back().text, "Success: 1 stars were found in this field 1.000 degrees across.");
    EXPECT_EQ(ui.messages().back().title, "Korvane.GetUCAC2Stars");
    EXPECT_TRUE(temporaries().isEmpty());
}

TEST_F(RealStarfield, ProperMotionCarriesTheStarToTheImageEpoch) {
    // 1"/yr on the sky in each coordinate (mu-alpha cos d as UCAC2 gives it):
    // the star moves 1" a year east (x falls) and 1" a year north (y falls).
    ucac2test::Star s = star(kRA, kDec);
    s.pmRa = 10000;
    s.pmDec = 10000;
    catalogue({s});
    const double arcsec = kScale / 3600 * kRad;  // pixels
    struct Case {
        float imageEpoch;
        double years;  // of motion on the image
    };
    for (const Case& c : {Case{2000.005f, 0}, Case{1999.995f, 0}, Case{2010, 10}, Case{1990, -10}, Case{2000.5f, 0.5}}) {
        SCOPED_TRACE(c.imageEpoch);
        const Centroid m = centroid(run(200, 200, c.imageEpoch));
        EXPECT_NEAR(m.x, 100 - c.years * arcsec, 0.05);
        EXPECT_NEAR(m.y, 98 - c.years * arcsec, 0.05);
    }
}

TEST_F(RealStarfield, TheQueryIsOneDegreeWhateverTheImage) {
    // 0.45 degrees north is found but falls off a small image; 0.55 is not
    // asked for.
    catalogue({star(kRA, kDec), star(kRA, kDec + 0.45), star(kRA, kDec + 0.55)});
    const VBArray<float> a = run(200, 200);
    EXPECT_EQ(ui.messages().back().text, "Success: 2 stars were found in this field 1.000 degrees across.");
    EXPECT_NEAR(centroid(a).sum, 17089, 20);
}

TEST_F(RealStarfield, FailuresAndAnEmptyFieldLeaveThePlane) {
    const VBArray<float> source = planeOf(50, 40, [](int x, int y) { return x * 3 + y; });
    auto runOn = [&] {
        VBArray<float> a = source;
        Synthetic_AddRealStarfield(a, kRA / 15, kDec, 2000, 2000, 203, 911, 0.0068f, 0, 8.8e9f, 60, 1.6f, 5);
        return a;
    };
    EXPECT_EQ(runOn().vec(), source.vec());
    EXPECT_EQ(ui.messages().back().text, "Error: Failure to find UCAC2 index file.");
    EXPECT_EQ(ui.messages().back().buttons, Ui::OKOnly);
    catalogue({star(10, 10)});
    EXPECT_EQ(runOn().vec(), source.vec());
    EXPECT_EQ(ui.messages().back().text, "Success, but no stars were found in that field.");
    EXPECT_EQ(ui.messages().back().title, "Korvane.GetUCAC2Stars");
    EXPECT_TRUE(temporaries().isEmpty());
}

TEST_F(RealStarfield, LimitsSpareTheLastColumnAndRowAndSmallNoiseAddsNone) {
    catalogue({star(kRA, kDec)});
    VBArray<float> a = planeOf(60, 50, [](int, int) { return -5; });
    Synthetic_AddRealStarfield(a, kRA / 15, kDec, 2000, 2000, 203, 911, 0.0068f, 0, 8.8e9f, 60, 1.6f, 0.001f);
    VBArray<float> b = planeOf(60, 50, [](int, int) { return -5; });
    Synthetic_AddRealStarfield(b, kRA / 15, kDec, 2000, 2000, 203, 911, 0.0068f, 0, 8.8e9f, 60, 1.6f, 0);
    EXPECT_EQ(a.vec(), b.vec());  // noise 0.001 draws nothing
    for (int y = 0; y < 49; ++y)
        for (int x = 0; x < 59; ++x) ASSERT_GE(a(x, y), 0) << x << "," << y;
    EXPECT_LT(a(59, 10), 0);
    EXPECT_LT(a(10, 49), 0);
}

TEST_F(RealStarfield, WindowAddsTheFieldToACopyWithItsLine) {
    catalogue({star(kRA, kDec)});
    const int16_t src = source(planeOf(200, 200, [](int, int) { return 10; }));
    mdiSyntheticImages::Open();
    mdiSyntheticImages* hub = mdiSyntheticImages::ifLoaded();
    ASSERT_TRUE(hub->cmdAddRealStarfield->isEnabled());
    hub->cmdAddRealStarfield->click();
    mdiCreateRealStarfield* w = mdiCreateRealStarfield::ifLoaded();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(ToolManagement::CreateRealStarfieldLoaded);
    EXPECT_EQ(w->windowTitle(), "Create Real Starfield");
    EXPECT_EQ(w->txtCenterRA->text(), "17:57:48.96");
    EXPECT_EQ(w->txtZerothMagnitude->text(), "8.8e9");
    w->txtCenterRA->setText("1");
    w->cmdDefaults->click();
    EXPECT_EQ(w->txtCenterRA->text(), "17:57:48.96");
    w->cmdExecute_Click();
    EXPECT_FALSE(ToolManagement::CreateRealStarfieldLoaded);
    ASSERT_EQ(DocManagement::CurrentDoc, 2);
    EXPECT_EQ(current().Caption(), "[2] Real starfield added to: [1]");
    EXPECT_EQ(DocManagement::DocSlots[2].Caption, "[2] Real starfield added to: [1]");
    EXPECT_EQ(lastHistory(current()), "Real starfield centered on:17:57:48.96 +04:43:15.7");
    const Centroid m = centroid(planeOfDoc(2));
    EXPECT_NEAR(m.sum, 10 * 200 * 200 + 17089, 50);
    EXPECT_EQ(planeOfDoc(src)(0, 0), 10);
}

}  // namespace
