// Loading the overlay from a mini UCAC2 catalogue: folder and disc questions,
// the magnitude limit, the centre, proper motions and epochs, the search box,
// failures, and the temporary star list.
#include <gtest/gtest.h>

#include <cstdio>

#include "astrometry/catalogues/ucac2.h"
#include "commalocale.h"
#include "overlayfixture.h"
#include "settings/settingsstore.h"
#include "ucac2fixture.h"

using Astrometry::ReadUCAC2Line;
using Astrometry::UCAC2Star;

namespace {

// The degrees the library writes for a position in milliarcseconds.
double listed(double degrees) {
    char text[32];
    std::snprintf(text, sizeof text, "%.8f", ucac2test::mas(degrees) / 3600000.0);
    return std::stod(text);
}

}  // namespace

TEST_F(UCAC2Test, DiscProbeAsksUntilTheZoneFileIsThere) {
    struct Case {
        double dec;
        const char* probe;
        int disc;
    };
    for (const Case& c : {Case{-37, "z100", 1}, Case{0.999, "z150", 2}, Case{1, "z200", 3}}) {
        SCOPED_TRACE(c.probe);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        tool.overlay.Field.CDDec = c.dec;
        tool.overlay.List.Dimension(3);
        ui.calls.clear();
        ui.answers = {Ui::OK, Ui::Cancel};
        tool.LoadUCAC2Stars();
        EXPECT_EQ(tool.overlay.List.hstars, 0);
        const QString prompt =
            QStringLiteral("If this is a CDROM, insert UCAC2 CDROM #%1, wait for it to spin up and click OK").arg(c.disc);
        ASSERT_EQ(ui.messages().size(), 2u);  // OK probes again; Cancel adds nothing
        for (const auto& m : ui.messages()) {
            EXPECT_EQ(m.text, prompt);
            EXPECT_EQ(m.title, "Korvane");
            EXPECT_EQ(m.buttons, Ui::OKCancel);
        }
        EXPECT_TRUE(refEnabled.empty());

        // Found whatever the case of its name: the load goes on to the search.
        probe(QString::fromLatin1(c.probe).toUpper());
        ui.calls.clear();
        tool.LoadUCAC2Stars();
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages()[0].text.startsWith("No UCAC2 catalogue index"));
    }
}

TEST_F(UCAC2Test, MagnitudeLimitCentreAndCount) {
    // One zone, in order of right ascension: the 12.35 star comes first and is
    // skipped.
    catalogue({star(150.01, 30.1, 1235), star(150.05, 30.2, 1234), star(150.1, 30.05, 900), star(150.2, 30.3, 1100)});
    tool.overlay.Field.MagLimit = 1234;
    tool.LoadUCAC2Stars();
    const auto& l = tool.overlay.List;
    ASSERT_EQ(l.hstars, 3);
    EXPECT_EQ(l.OverlayMag, (std::vector<int16_t>{0, 1234, 900, 1100}));
    EXPECT_EQ(l.OverlayRA[1], double(float(listed(150.05))) / 15);
    EXPECT_EQ(l.OverlayDec[1], double(float(listed(30.2))));
    // The field centre, though every star lies east of it.
    EXPECT_EQ(l.OverlayRA[0], 10);
    EXPECT_EQ(l.OverlayDec[0], 30.1);
    EXPECT_EQ(l.OverlayX[0], 0);
    for (int i = 1; i <= 3; ++i) EXPECT_GT(l.OverlayX[size_t(i)], 0) << i;
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane advisory.|Overlay contains 3 stars."});
    EXPECT_EQ(refEnabled, std::vector<bool>{true});

    // Nothing bright enough: the message with 0 and an empty list.
    ui.calls.clear();
    tool.overlay.Field.MagLimit = 800;
    tool.LoadUCAC2Stars();
    EXPECT_EQ(tool.overlay.List.hstars, 0);
    EXPECT_EQ(tool.overlay.List.OverlayRA.size(), 1u);
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane advisory.|Overlay contains 0 stars."});
}

TEST(UCAC2Line, FieldsThroughFloatsWithAPointInEveryLocale) {
    // Columns as the library writes them.
    const QByteArray line =
        " 00000001 359.99999999  -1.23456789 12.34 1999.500 2001.250 127 127  3 127  2 00      10     -20 127 127"
        "  635  635          0 10.000 10.000 10.000 127 127";
    for (bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "comma" : "point");
        LocaleScope scope(comma);
        const UCAC2Star s = ReadUCAC2Line(line);
        EXPECT_EQ(s.RA, double(360.0f) / 15);
        EXPECT_EQ(s.Dec, double(-1.23456789f));
        EXPECT_EQ(s.Mag100, 1234.0f);
        EXPECT_EQ(s.EpochRA, 1999.5);
        EXPECT_EQ(s.EpochDec, 2001.25);
        EXPECT_EQ(s.PMRA, 10 * 0.0001);
        EXPECT_EQ(s.PMDec, -20 * 0.0001);
    }
}

TEST_F(UCAC2Test, ProperMotionsAndEpochsLeaveTheCatalogueAtItsEpoch) {
    ucac2test::Star s = star(150.05, 30.2, 1000);
    s.epochRa = s.epochDec = 24500;  // 1999.5
    s.pmRa = 10;                     // 0.1 mas/yr
    s.pmDec = -20;
    catalogue({s, star(150.1, 30.0, 1000)});
    LocaleScope point(false);
    tool.LoadUCAC2Stars();
    const auto& ov = tool.overlay;
    ASSERT_EQ(ov.List.hstars, 2);
    EXPECT_EQ(ov.List.OverlayRA[1], double(float(listed(150.05))) / 15);
    EXPECT_EQ(ov.List.OverlayDec[1], double(float(listed(30.2))));
    EXPECT_EQ(ov.OverlayEpochRA[1], 1999.5);
    EXPECT_EQ(ov.OverlayEpochDec[1], 1999.5);
    EXPECT_DOUBLE_EQ(ov.List.OverlayPMRA[1], 0.001);
    EXPECT_DOUBLE_EQ(ov.List.OverlayPMDec[1], -0.002);
    EXPECT_EQ(ov.OverlayEpochRA[2], 2000);
    EXPECT_EQ(ov.List.OverlayPMRA[2], 0);

    // The same catalogue under a comma locale: identical positions.
    const auto before = ov.List;
    LocaleScope comma(true);
    tool.LoadUCAC2Stars();
    EXPECT_EQ(ov.List.OverlayRA, before.OverlayRA);
    EXPECT_EQ(ov.List.OverlayDec, before.OverlayDec);
    EXPECT_EQ(ov.List.OverlayMag, before.OverlayMag);
}

TEST_F(UCAC2Test, BoxIsTheFieldWideInDegreesOfRightAscension) {
    // At +60° a 0.5° field spans 1° of right ascension; the search box keeps 0.5°.
    catalogue({star(150.2, 60.1, 1000), star(150.3, 60.1, 1000)});
    tool.overlay.Field.CDDec = 60;
    tool.LoadUCAC2Stars();
    ASSERT_EQ(tool.overlay.List.hstars, 1);
    EXPECT_EQ(tool.overlay.List.OverlayRA[1], double(float(listed(150.2))) / 15);
}

TEST_F(UCAC2Test, FailedSearchSaysSoAndLeavesNoTemporaryFile) {
    probe("z200");  // the disc is there, the index is not
    tool.overlay.List.Dimension(2);
    tool.LoadUCAC2Stars();
    EXPECT_EQ(tool.overlay.List.hstars, 0);
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane advisory.|No UCAC2 catalogue index was found in " +
                                            QDir::cleanPath(folder()) + "."});
    EXPECT_TRUE(refEnabled.empty());
    EXPECT_TRUE(temporaries().isEmpty());

    // A normal load, a Cancel at the disc prompt and an empty field.
    catalogue({star(150.05, 30.2, 1000)});
    tool.LoadUCAC2Stars();
    EXPECT_EQ(tool.overlay.List.hstars, 1);
    EXPECT_TRUE(temporaries().isEmpty());
    tool.overlay.Field.CDDec = -50;
    ui.answers = {Ui::Cancel};
    tool.LoadUCAC2Stars();
    EXPECT_TRUE(temporaries().isEmpty());
    tool.overlay.Field.CDDec = 30.1;
    tool.overlay.Field.CDRA = 2;
    ui.calls.clear();
    tool.LoadUCAC2Stars();
    EXPECT_EQ(tool.overlay.List.hstars, 0);
    EXPECT_TRUE(ui.messages().empty());  // an empty list ends the load quietly
    EXPECT_TRUE(temporaries().isEmpty());
}

// With no temporary file for the star list the catalogue is not searched:
// the load says nothing was loaded and leaves "Select as Reference" off.
TEST_F(UCAC2Test, NoTemporaryFileLoadsNothingAndSaysSo) {
    catalogue({star(150.05, 30.2, 1000)});
    tool.overlay.List.Dimension(2);
    setenv("TMPDIR", (tmp.path() + "/missing").toLocal8Bit().constData(), 1);
    tool.LoadUCAC2Stars();
    EXPECT_EQ(tool.overlay.List.hstars, 0);
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane advisory.|No temporary file could be made for the UCAC2 "
                                            "search; no stars were loaded."});
    EXPECT_TRUE(refEnabled.empty());
}

TEST_F(UCAC2Test, CatalogueFolderIsAskedForOnce) {
    catalogue({star(150.05, 30.2, 1000)});
    KOR::ProgramPath = "/opt/korvane";
    Settings::SaveSetting("PathInfo", "UCAC2Path", "");

    KOR::UCAC2Path.clear();
    tool.LoadUCAC2Stars();  // cancelled: nothing happens
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].kind, "folder");
    EXPECT_EQ(ui.calls[0].title, "Location of UCAC2");
    EXPECT_EQ(KOR::UCAC2Path, "");
    EXPECT_EQ(tool.overlay.List.hstars, 0);

    ui.folders = {folder()};
    tool.LoadUCAC2Stars();
    EXPECT_EQ(KOR::UCAC2Path, folder() + '/');
    EXPECT_EQ(Settings::GetSetting("PathInfo", "UCAC2Path", "<none>"), folder() + '/');
    EXPECT_EQ(tool.overlay.List.hstars, 1);

    // The program folder counts as no choice; the catalogue is then looked
    // for there.
    KOR::UCAC2Path.clear();
    KOR::ProgramPath = folder();
    Settings::SaveSetting("PathInfo", "UCAC2Path", "");
    ui.folders = {folder()};
    tool.LoadUCAC2Stars();
    EXPECT_EQ(KOR::UCAC2Path, "");
    EXPECT_EQ(Settings::GetSetting("PathInfo", "UCAC2Path", "<none>"), "");
    EXPECT_EQ(tool.overlay.List.hstars, 1);
}

// Qt sets the C library's numeric locale from LANG: a German user's search
// still gives the stars where they are, not cut at the decimal comma.
TEST_F(UCAC2Test, SearchUnderADecimalCommaLocaleKeepsTheFractions) {
    const struct {
        double ra, dec;
    } stars[] = {{150.05, 30.2}, {150.61, 30.39}};
    catalogue({star(stars[0].ra, stars[0].dec, 1000), star(stars[1].ra, stars[1].dec, 1100)});
    Astrometry::UCAC2Search found;
    {
        CNumericLocale comma;
        ASSERT_TRUE(comma.set());
        found = Astrometry::SearchUCAC2(folder(), 150.3, 30.3, 1, 1);
    }
    ASSERT_EQ(found.status, 2);
    ASSERT_EQ(found.stars.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(found.stars[i].RA * 15, stars[i].ra, 1e-5) << i;
        EXPECT_NEAR(found.stars[i].Dec, stars[i].dec, 1e-5) << i;
    }
}
