// The photometry store: bounds, the adders' checks, the CCD equation, the
// airmass, the heliocentric date and Pad, against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "error/korerror.h"
#include "mmt/clsphotometry.h"
#include "mmtfixture.h"
#include "ui/scriptedui.h"

namespace {

// A store with one image of exposure t and one star, camera G 2, R 10, D 1, Z 20.
clsPhotometry OneStar(float t) {
    // The zero point 20 is the 20 in the magnitude formula of CCDEquation, and the readout noise
    // 10 and dark 1 are the 100 and 1 in its noise sum. The exposure t goes to AddAnImage
    // unchecked, so a case may build a store whose only image was refused.
    clsPhotometry p;
    EXPECT_TRUE(p.CCDProperties(2, 10, 1, 20));
    // Sizes the tables before any adder runs. With these arguments there is one image and one
    // star, the target, as the first test checks.
    p.PrepareToReceiveData(1, 0, 1);
    p.AddFilters({"V"}, "");
    // The target sits at RA 150 and Dec 30 degrees, both inside the ranges the store accepts.
    p.AddTargetStar(0, "VAR", "V", 150, 30);
    // Julian date 2460000.5 with a false last flag. A true flag, a JD of 0 or an empty name would
    // each make this call return false.
    p.AddAnImage(0, "a.fits", t, "V", 2460000.5, false);
    return p;
}

}  // namespace

// Observer fields set before PrepareToReceiveData survive it, while the measurement tables are
// rebuilt empty on each call.
TEST(PhotometryStore, PrepareCountsTheTargetAndKeepsTheScalars) {
    clsPhotometry p;
    ASSERT_TRUE(p.ObserverProperties("KOR", 10, 20, 1));
    p.PrepareToReceiveData(1, 0, 1);
    EXPECT_EQ(p.NumberOfImages(), 1);
    EXPECT_EQ(p.NumberofStars(), 1);
    // FArrayMax is the last filter index, so one filter gives 0.
    EXPECT_EQ(p.FArrayMax, 0);
    EXPECT_EQ(p.mObserverName, "KOR");
    // After image and star come two values not checked here. Then come S, npix, B and nsky of the
    // CCD equation, the peak value tested against saturation, and the caller's good flag.
    p.AddAMeasurement(0, 0, 1, 2, 600, 20, 800, 80, 100, true);
    // A second run starts empty.
    p.PrepareToReceiveData(2, 3, 1);
    // Three comparison stars plus the target give four. The image count 2 makes mMeasGood(1, 3)
    // the last cell of the new table.
    EXPECT_EQ(p.NumberofStars(), 4);
    // The measurement stored before the second call no longer shows.
    EXPECT_EQ(p.mStarSum(0, 0), 0.0f);
    EXPECT_FALSE(p.mMeasGood(1, 3));
}

// Each row is one AddAMeasurement on a fresh one-star store. A row that is not computed expects
// magnitude, sigma, signal and noise all at zero.
TEST(PhotometryStore, CCDEquation) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Worked example: N = 600 - 800*20/80 = 400 and E = 2*400 = 800, so m = 20 - 2.5 log10(40) =
    // 15.99485. Sky per pixel is 800/80*2 = 20, so the noise is sqrt(800 + 25*(20 + 1 + 100 +
    // 0.334)) = 61.914, and 0.08746 = -2.5 log10(1 - 61.914/800).
    struct Case {
        const char* what;
        float S, npix, B, nsky, t;
        bool computed;
        float m, s, E, noise;
    };
    // Hand-computed: N = S - B*npix/nsky, m = 20 - 2.5 ln(N/t)/2.302585,
    // sigma_e = sqrt(E + npix(1 + npix/nsky)(b + 1 + 100 + 0.578^2)).
    const Case cases[] = {
        {"the example", 600, 20, 800, 80, 10, true, 15.99485f, 0.08746f, 800, 61.91407f},
        {"no sky", 600, 20, 0, 80, 10, true, 15.55462f, 0.05674f, 1200, 61.10116f},
        {"SNR 1.14997 just above 1.11", 232, 20, 800, 80, 10, true, 18.73713f, 2.21174f, 64, 55.65386f},
        {"SNR 0.72 below 1.11", 220, 20, 800, 80, 10, false, 0, 0, 0, 0},
        {"net signal 0", 200, 20, 800, 80, 10, false, 0, 0, 0, 0},
        {"no star pixels", 600, 0, 800, 80, 10, false, 0, 0, 0, 0},
        {"no sky pixels", 600, 20, 800, 0, 10, false, 0, 0, 0, 0},
        {"negative sky", 600, 20, -1, 80, 10, false, 0, 0, 0, 0},
        {"exposure 0", 600, 20, 800, 80, 0, false, 0, 0, 0, 0},
        {"exposure -1", 600, 20, 800, 80, -1, false, 0, 0, 0, 0},
        {"exposure NaN", 600, 20, 800, 80, nan, false, 0, 0, 0, 0},
    };
    // SNR is E over noise. The 232 row gives N = 32, E = 64 and 64/55.654 = 1.15, which is kept,
    // with sigma -2.5 log10(1 - 1/1.15) = 2.2117. The 220 row gives E = 40 and 40/55.44 = 0.72,
    // which is dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh store per row, so no earlier row's values can reach the checks.
        clsPhotometry p = OneStar(c.t);
        // Peak 1000 and a true flag keep saturation and the caller out of the result, so mMeasGood
        // follows mMagComputed alone.
        p.AddAMeasurement(0, 0, 10, 20, c.S, c.npix, c.B, c.nsky, 1000, true);
        EXPECT_EQ(bool(p.mMagComputed(0, 0)), c.computed);
        EXPECT_EQ(bool(p.mMeasGood(0, 0)), c.computed);
        EXPECT_NEAR(p.mRawMag(0, 0), c.m, 1e-5);
        EXPECT_NEAR(p.mRawSigma(0, 0), c.s, 1e-5);
        EXPECT_NEAR(p.mSignal(0, 0), c.E, 1e-3);
        EXPECT_NEAR(p.mNoise(0, 0), c.noise, 1e-4);
        // Refused rows keep their star sum as well.
        EXPECT_EQ(p.mStarSum(0, 0), c.S);  // the raw sums stay
    }
}

// The exposure must be a finite number above zero; NaN and infinity fail like 0 and -1.
TEST(PhotometryStore, ExposureNotAboveZeroMarksTheImageBad) {
    for (float t : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        clsPhotometry p = OneStar(1);
        // Each call rewrites image 0 of the same store, and both the return value and mImageGood
        // report the refusal.
        EXPECT_FALSE(p.AddAnImage(0, "a.fits", t, "V", 2460000.5, false)) << t;
        EXPECT_FALSE(p.mImageGood[0]) << t;
        EXPECT_EQ(p.mImageName[0], "a.fits");  // the record is stored all the same
    }
    clsPhotometry p = OneStar(1);
    // Any positive finite exposure passes, however small.
    EXPECT_TRUE(p.AddAnImage(0, "a.fits", 0.001f, "V", 2460000.5, false));
    // Each of a JD of 0, an empty name and a true last flag makes the call fail on its own.
    EXPECT_FALSE(p.AddAnImage(0, "a.fits", 10, "V", 0, false));
    EXPECT_FALSE(p.AddAnImage(0, "", 10, "V", 2460000.5, false));
    EXPECT_FALSE(p.AddAnImage(0, "a.fits", 10, "V", 2460000.5, true));
    // The last, failing call leaves image 0 bad even though the call before it marked the image
    // good.
    EXPECT_FALSE(p.mImageGood[0]);
}

// The peak limit is 64000 inclusive. At 64000.5, or with the caller's flag false, the measurement
// is marked bad, yet magnitude and sigma are still computed as in the first CCDEquation row.
TEST(PhotometryStore, SaturationAndTheCallersFlagKeepTheMagnitude) {
    struct Case {
        float aduMax;
        bool measGood, good;
    };
    for (const Case c : {Case{64000, true, true}, Case{64000.5f, true, false}, Case{100, false, false}}) {
        clsPhotometry p = OneStar(10);
        p.AddAMeasurement(0, 0, 10, 20, 600, 20, 800, 80, c.aduMax, c.measGood);
        EXPECT_EQ(bool(p.mMeasGood(0, 0)), c.good) << c.aduMax;
        EXPECT_TRUE(p.mMagComputed(0, 0));
        EXPECT_NEAR(p.mRawMag(0, 0), 15.99485f, 1e-5);
        EXPECT_NEAR(p.mRawSigma(0, 0), 0.08746f, 1e-5);
    }
}

// AddAMeasurement drops an image or star index past the end without error. AddAnImage and
// AddTargetStar throw KorError for an index outside their tables.
TEST(PhotometryStore, MeasurementOutsideTheTablesIsIgnored) {
    clsPhotometry p = OneStar(10);
    p.AddAMeasurement(1, 0, 10, 20, 600, 20, 800, 80, 100, true);
    p.AddAMeasurement(0, 1, 10, 20, 600, 20, 800, 80, 100, true);
    // The one in-range cell stays empty, so neither stray call wrote into it.
    EXPECT_EQ(p.mStarSum(0, 0), 0.0f);
    // Below the tables is VB's subscript error.
    EXPECT_THROW(p.AddAnImage(1, "b.fits", 10, "V", 2460000.5, false), KorError);
    // The thrown KorError carries number 9.
    try {
        p.AddTargetStar(-1, "X", "V", 0, 0);
        FAIL();
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 9);
    }
}

// Filter lookup uses exact, case-sensitive text with no trimming. An empty filter is stored as n/a
// and looked up under that name.
TEST(PhotometryStore, FiltersAndImageFilters) {
    ScriptedUi ui;
    clsPhotometry p;
    p.PrepareToReceiveData(3, 0, 3);
    EXPECT_EQ(p.FilterIndex("V"), -1);  // no list stored yet
    // V appears twice in the list and images in V get index 2, so the lookup returns the last
    // match.
    p.AddFilters({"V", "B", "V"}, "X1");
    struct Case {
        const char* filter;
        const char* stored;
        int index;
    };
    // Each case rewrites image 0, then checks the stored filter text and its index in the list.
    const Case cases[] = {{"", "n/a", -1}, {"v", "v", -1}, {"V", "V", 2}, {"B", "B", 1}, {" B", " B", -1}};
    for (const Case& c : cases) {
        p.AddAnImage(0, "a.fits", 10, c.filter, 2460000.5, false);
        EXPECT_EQ(p.mImageFilter[0], c.stored) << c.filter;
        EXPECT_EQ(p.mImageFilterIndex[0], c.index) << c.filter;
    }
    // Once the list holds n/a, an empty filter finds it at index 1.
    p.AddFilters({"R", "n/a", "I"}, "X2");
    p.AddAnImage(0, "a.fits", 10, "", 2460000.5, false);
    EXPECT_EQ(p.mImageFilterIndex[0], 1);

    // A list of another length is refused with the box, and nothing changes.
    p.AddFilters({"U", "B"}, "X3");
    // The refusal shows exactly one message box through the scripted UI, with this text and title.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Error: UBound(mFilterArray) does not agree with FArrayMax.");
    EXPECT_EQ(ui.messages()[0].title, "clsPhotometry.AddFilters");
    // The rejected call changes neither the filter list nor the chart name X2.
    EXPECT_EQ(p.mFilterArray, QStringList({"R", "n/a", "I"}));
    EXPECT_EQ(p.mAAVSOChart, "X2");
}

TEST(PhotometryStore, ObserverAndCameraChecks) {
    struct Observer {
        const char* name;
        double lon, lat;
        bool ok;
    };
    const Observer observers[] = {{"KOR", -180, 90, true},   {"KOR", 180, -90, true},   {"KOR", 0, 90.0001, false},
                                  {"KOR", -180.0001, 0, false}, {"", 0, 0, false}};
    // Longitude must lie in -180..180 and latitude in -90..90, ends included, and the name must
    // not be empty. A refused call leaves all three fields as the earlier good call set them.
    for (const Observer& o : observers) {
        clsPhotometry p;
        ASSERT_TRUE(p.ObserverProperties("OLD", 1, 2, 3));
        // The time zone -5.5 is stored only when the call is accepted; otherwise 3 stays.
        EXPECT_EQ(p.ObserverProperties(o.name, o.lon, o.lat, -5.5), o.ok) << o.lon << " " << o.lat;
        EXPECT_EQ(p.mObserverLongitude, o.ok ? o.lon : 1);
        EXPECT_EQ(p.mObserverLatitude, o.ok ? o.lat : 2);
        EXPECT_EQ(p.mObserverTimeZone, o.ok ? -5.5f : 3.0f);
    }
    struct Camera {
        float gain, ron, dark, zero;
        bool ok;
    };
    const Camera cameras[] = {{2, 10, 1, 0, true},   {2, 10, 1, 25, true},  {-2, -10, -1, 5, true},
                              {2, 10, 0, 20, false}, {0, 10, 1, 20, false}, {2, 0, 1, 20, false},
                              {2, 10, 1, -0.01f, false}, {2, 10, 1, 25.01f, false}};
    // Gain, readout noise and dark may be negative but not zero. The zero point must lie in 0..25
    // inclusive, so -0.01 and 25.01 fail.
    for (const Camera& c : cameras) {
        clsPhotometry p;
        ASSERT_TRUE(p.CCDProperties(3, 4, 5, 6));
        EXPECT_EQ(p.CCDProperties(c.gain, c.ron, c.dark, c.zero), c.ok) << c.gain << " " << c.dark << " " << c.zero;
        // Only zero point and dark are compared; a refused call leaves 6 and 5 in place.
        EXPECT_EQ(p.mCCDZero, c.ok ? c.zero : 6.0f);
        EXPECT_EQ(p.mCCDDark, c.ok ? c.dark : 5.0f);
    }
}

// RA is accepted in 0..360 and Dec in -90..90. An out-of-range value is stored as -100, while the
// other coordinate and the name are still stored.
TEST(PhotometryStore, StarPositionsOutsideTheirRangesAreNotGiven) {
    clsPhotometry p;
    // One image, two comparison stars and two filters; star 0 is the target.
    p.PrepareToReceiveData(1, 2, 2);
    p.AddCompStar(1, "C1", "C", 360.5, 45, {10.5f, 11.25f}, {0.01f, 0.02f});
    p.AddCompStar(2, "C2", "K", 360, -90.5, {9, 8}, {0, 0});
    EXPECT_EQ(p.mStarRA[1], -100.0f);
    EXPECT_EQ(p.mStarDEC[1], 45.0f);
    // The second index of mCompMag is the filter, since 11.25 is the second magnitude given.
    EXPECT_EQ(p.mCompMag(1, 1).Mag, 11.25f);
    EXPECT_EQ(p.mCompMag(1, 1).Sigma, 0.02f);
    EXPECT_EQ(p.mStarName[1], "C1");
    EXPECT_TRUE(p.mStarDefined[1]);
    // RA 360 itself is accepted.
    EXPECT_EQ(p.mStarRA[2], 360.0f);
    EXPECT_EQ(p.mStarDEC[2], -100.0f);
    EXPECT_EQ(p.mCompMag(0, 0).Mag, 0.0f);  // the target's row stays zero
    // One magnitude short of the filter list.
    EXPECT_THROW(p.AddCompStar(2, "C2", "K", 10, 10, {9}, {0}), KorError);
}

// ComputeAirmass returns false and stores -100 for a star below the horizon, with a coordinate not
// given, or with a secant past HardieLimit. Otherwise it stores the Hardie cubic in u = secant -
// 1.
TEST(PhotometryStore, Airmass) {
    // Hardie's formula on the secant itself.
    EXPECT_NEAR(clsPhotometry::HardieAirmass(1.01638), 1.0163494675, 1e-10);
    // At secant 1 every correction term is zero, so the result is exactly 1.
    EXPECT_EQ(clsPhotometry::HardieAirmass(1), 1.0);

    // Hardie's polynomial tops out at a secant of 20.1379 (2.846 degrees
    // high): 1 + the positive root of its slope 1 - 0.0018167 - 0.00575 u -
    // 0.0024249 u^2.
    EXPECT_NEAR(clsPhotometry::HardieLimit(), 20.1379, 1e-4);

    struct Case {
        const char* what;
        double latitude, ra, dec;
        bool above;
        float airmass;
        // A tolerance of 0 selects an exact comparison, used for 1 and the -100 marker.
        double tolerance = 0;
    };
    // At the pole every star keeps its altitude: a star at the pole stands in
    // the zenith, a star of declination -10 below the horizon. Near the
    // horizon the secants 57.30 (1 degree), 20.47 (2.8) and 19.77 (2.9) lie
    // past, past and before the top of the polynomial; at 30 degrees the
    // secant 2 gives 2 - 0.0018167 - 0.002875 - 0.0008083.
    const Case cases[] = {
        {"zenith", 90, 150, 90, true, 1.0f},
        {"below the horizon", 90, 150, -10, false, -100.0f},
        {"RA not given", 45, -100, 45, false, -100.0f},
        {"Dec not given", 45, 150, 95, false, -100.0f},
        {"1 degree high", 90, 150, 1, false, -100.0f},
        {"2.8 degrees high", 90, 150, 2.8, false, -100.0f},
        {"2.9 degrees high", 90, 150, 2.9, true, 13.37762f, 1e-4},
        {"30 degrees high", 90, 150, 30, true, 1.9945f, 1e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsPhotometry p;
        // Latitude comes from the case. At 90, the altitude equals the declination whatever the
        // time.
        ASSERT_TRUE(p.ObserverProperties("KOR", 12, c.latitude, 0));
        p.PrepareToReceiveData(1, 0, 1);
        p.AddTargetStar(0, "VAR", "V", c.ra, c.dec);
        p.AddAnImage(0, "a.fits", 10, "V", 2460000.5, false);
        // Takes image and star indices; the 1.03-degree case below shows that the image's JD
        // enters the result.
        EXPECT_EQ(p.ComputeAirmass(0, 0), c.above);
        if (c.tolerance > 0)
            EXPECT_NEAR(p.mAirmass(0, 0), c.airmass, c.tolerance);
        else
            EXPECT_EQ(p.mAirmass(0, 0), c.airmass);
    }

    // Observer at 10 E, 50 N; the target at RA 180, Dec 10 stands 1.03
    // degrees high at JD 2451560.372 (secant 55.6, where the polynomial
    // gives -84.6).
    {
        clsPhotometry p;
        ASSERT_TRUE(p.ObserverProperties("KOR", 10, 50, 0));
        p.PrepareToReceiveData(1, 0, 1);
        p.AddTargetStar(0, "VAR", "V", 180, 10);
        p.AddAnImage(0, "a.fits", 10, "V", 2451560.372, false);
        // The star is above the horizon but past the polynomial's top, so it is refused and marked
        // -100 rather than stored as -84.6.
        EXPECT_FALSE(p.ComputeAirmass(0, 0));
        EXPECT_EQ(p.mAirmass(0, 0), -100.0f);
    }

    // 40 degrees from the zenith at latitude 40 on the equator's meridian
    // crossing: the sidereal time of the instant puts the star on the meridian.
    clsPhotometry p;
    ASSERT_TRUE(p.ObserverProperties("KOR", 0, 40, 0));
    p.PrepareToReceiveData(1, 0, 1);
    // Longitude 0 makes the local sidereal time equal the Greenwich value at this JD.
    const double jd = 2451545.0;  // GMST 280.46061837 degrees
    // RA equal to the sidereal time gives hour angle 0, and Dec 0 at latitude 40 gives a zenith
    // distance of 40.
    p.AddTargetStar(0, "VAR", "V", 280.46061837, 0);
    p.AddAnImage(0, "a.fits", 10, "V", jd, false);
    ASSERT_TRUE(p.ComputeAirmass(0, 0));
    // The secant 1/cos 40 degrees = 1.30541 is fed to the same Hardie formula.
    EXPECT_NEAR(p.mAirmass(0, 0), clsPhotometry::HardieAirmass(1 / std::cos(40 * M_PI / 180)), 2e-6);
}

// The HJD offset is the full light time toward the Earth's direction from the Sun, its negative
// opposite, and zero at 90 degrees from it.
TEST(PhotometryStore, HeliocentricDate) {
    const double jd = 2460000.6;
    // SunToEarth gives RA in hours and Dec in degrees, so RA is scaled by 15 before ComputeHJD,
    // which takes degrees.
    const EarthDirection e = clsPhotometry::SunToEarth(jd);
    const double ra = e.alphaHours * 15, dec = e.deltaDegrees;
    // 499.01265 s over 86400 s gives 0.005775609375 day.
    const double lightDay = 0.005775609375;  // 8.3168775 minutes
    EXPECT_NEAR(clsPhotometry::ComputeHJD(jd, ra, dec) - jd, lightDay, 1e-9);
    EXPECT_NEAR(clsPhotometry::ComputeHJD(jd, std::fmod(ra + 180, 360), -dec) - jd, -lightDay, 1e-9);
    EXPECT_NEAR(clsPhotometry::ComputeHJD(jd, std::fmod(ra + 90, 360), 0) - jd, 0, 1e-9);
    // Shifting the declination by 90 degrees on the same RA, with the sign chosen to stay in
    // -90..90, gives another point 90 degrees away.
    EXPECT_NEAR(clsPhotometry::ComputeHJD(jd, ra, dec >= 0 ? dec - 90 : dec + 90) - jd, 0, 1e-9);
    // On 2023 February 25 the almanac's Sun stands at RA 22.5 h, Dec -9.3:
    // the Earth seen from the Sun opposite.
    EXPECT_NEAR(e.alphaHours, 10.5, 0.1);
    EXPECT_NEAR(e.deltaDegrees, 9.3, 0.3);
    // An RA outside 0..360 or a Dec outside -90..90, the -100 marker included, throws KorError
    // number 5.
    for (auto [r, d] : {std::pair{-100.0, 30.0}, {150.0, -100.0}, {360.5, 0.0}, {0.0, 90.5}}) {
        try {
            clsPhotometry::ComputeHJD(jd, r, d);
            ADD_FAILURE() << r << " " << d;
        } catch (const KorError& err) {
            EXPECT_EQ(err.number(), 5);
        }
    }
}

// A positive width pads on the right and a negative one on the left, to the absolute width. Longer
// text comes back whole, and outer spaces are trimmed first, as " a " shows.
TEST(PhotometryStore, Pad) {
    struct Case {
        const char* text;
        int width;
        const char* padded;
    };
    const Case cases[] = {{"ab", 5, "ab   "}, {"ab", -5, "   ab"}, {"abcdef", 3, "abcdef"},
                          {"abcdef", -3, "abcdef"}, {" a ", 3, "a  "}, {"", 2, "  "}};
    for (const Case& c : cases) EXPECT_EQ(clsPhotometry::Pad(c.text, c.width), c.padded) << c.text << c.width;
}

// FillStore gives 4 images and 4 stars, with every measurement good and computed.
TEST(PhotometryStore, TheSharedFixtureHoldsItsRoundValues) {
    clsPhotometry p;
    mmtfix::FillStore(p);
    EXPECT_EQ(p.NumberOfImages(), 4);
    EXPECT_EQ(p.NumberofStars(), 4);
    EXPECT_EQ(p.mImageFilterIndex[2], 1);
    EXPECT_EQ(p.mRawMag(3, 0), 12.6f);
    EXPECT_EQ(p.mCompMag(2, 0).Mag, 11.0f);
    for (int i = 0; i < 4; ++i)
        for (int s = 0; s < 4; ++s) EXPECT_TRUE(p.mMeasGood(i, s) && p.mMagComputed(i, s));
    EXPECT_TRUE(p.ComputeAirmass(0, 0));  // VAR stands above the site on image 0
}
