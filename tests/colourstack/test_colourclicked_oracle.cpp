// A colour stack made by clicking the auto-process window carries its mean
// mid-exposure into its FITS file: saved by the colour writer and read back
// by astropy, with no error from fitsverify.
#include "../stacking/clickedstack.h"
#include "colourfixture.h"
#include "oracle.h"

namespace {

class ColourClickedOracle : public ClickedStack<ColourStackTest> {};

// Four 60 s colour lights a minute apart, the second the master: the mean
// of their mid-exposures (22:00:30 ... 22:03:30) is DATE-AVG, the card right
// after DATE-OBS, written as the grey writer writes it.
TEST_F(ColourClickedOracle, AColourStacksMeanMidExposureIsWrittenAsDateAvg) {
    const QStringList names = {"l1.fts", "l2.fts", "l3.fts", "l4.fts"};
    for (int i = 0; i < 4; ++i)
        writeDatedFits(names[i], ColourFrame({100.0f + 10 * i, 150, 200}), 60,
                       QStringLiteral("2026-12-16T22:0%1:00").arg(i));
    const Method methods[] = {{"Average", MultiProc::pmAverageStack, false, false},
                              {"manual Median", MultiProc::pmMedianStack, false, true}};
    for (const Method& method : methods) {
        SCOPED_TRACE(method.name);
        mdiMultiProc& w = choose(names, method.mode);
        master(w, 1, 0);
        run(w, method, 3);
        const QStringList cards = savedCards(w, QStringLiteral("stack.fts"));
        const qsizetype obs = cards.indexOf(FileIO::Card80(QStringLiteral("DATE-OBS= '2026-12-16T22:01:00'")));
        ASSERT_GE(obs, 0);
        EXPECT_EQ(cards.value(obs + 1), FileIO::Card80(QStringLiteral("DATE-AVG= '2026-12-16T22:02:00.000'")));
        const std::string file = path(QStringLiteral("stack.fts")).toStdString();
        EXPECT_EQ(oracle::runPython("from astropy.io import fits\n"
                                    "h = fits.getheader('" + file + "')\n"
                                    "print(h['NAXIS3'], h['DATE-OBS'], h['DATE-AVG'])\n"),
                  "3 2026-12-16T22:01:00 2026-12-16T22:02:00.000\n");
        const std::string verify = oracle::fitsverify(file);
        EXPECT_NE(verify.find(" 0 error(s)"), std::string::npos) << verify;
        mdiMultiProc::unload();
    }
}

// Eight colour lights of SYNTH taken at 60 s through one filter, averaged
// on one star: astropy reads the stack's file back with the master's
// object, filter and exposure, and fitsverify finds no error.
TEST_F(ColourClickedOracle, AColourStackIsSavedWithTheMastersObjectFilterAndExposure) {
    QStringList names;
    for (int i = 0; i < 8; ++i) {
        names << QStringLiteral("c%1.fts").arg(i + 1);
        writeColourFits(names.back(), ColourFrame({100.0f + 10 * i, 150, 200}, {{30, 20}}),
                        {QStringLiteral("OBJECT  = 'SYNTH   '"), QStringLiteral("EXPTIME = %1").arg(60.0, 20),
                         QStringLiteral("FILTER  = 'Ha      '")});
    }
    mdiMultiProc& w = choose(names, MultiProc::pmAverageStack);
    mdiDoc& m = master(w, 0, 1);
    clickPixel(m, 30, 20);
    click(w.cmdStar[0]);
    ASSERT_TRUE(w.StarSet[0]);
    run(w, {"Average", MultiProc::pmAverageStack, false, false}, 7);
    savedCards(w, QStringLiteral("stack.fts"));
    const std::string file = path(QStringLiteral("stack.fts")).toStdString();
    EXPECT_EQ(oracle::runPython("from astropy.io import fits\n"
                                "h = fits.getheader('" + file + "')\n"
                                "print(h['NAXIS3'], repr(h.get('OBJECT')), repr(h.get('FILTER')), repr(h.get('EXPTIME')))\n"),
              "3 'SYNTH' 'Ha' 60.0\n");
    const std::string verify = oracle::fitsverify(file);
    EXPECT_NE(verify.find(" 0 error(s)"), std::string::npos) << verify;
}

}  // namespace
