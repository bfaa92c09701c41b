// Stacks of frames solved by a plate solver elsewhere, saved and read back by
// astropy's WCS: an aligned stack is placed as its master, a turned one is
// not placed at all; fitsverify finds nothing wrong with either file.
#include "clickedstack.h"
#include "oracle.h"
#include "solvercards.h"

namespace {

class SolvedFramesOracle : public ClickedStack<StackTest> {};

TEST_F(SolvedFramesOracle, AstropyPlacesAnAlignedStackAsItsMasterAndATurnedOneNowhere) {
    // The master first: the sky point CRVAL at pixel 31 of it; the slaves'
    // solutions follow their drift.
    const int drift[] = {0, 2, -1};
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        names << QStringLiteral("s%1.fts").arg(i);
        write(names.back(), Frame(100, {{30 + drift[i], 20}}).with(solvercards::World(31 + drift[i], 21)));
    }
    const auto nothing = [](mdiMultiProc&) {};
    const auto rotateClockwise = [](mdiMultiProc& w) {
        EXPECT_TRUE(userclick::Tab(w.tabMultiProc, w.tabEnhancement));
        click(w.chkRotate);
        click(w.optRotation[0]);
    };
    struct Case {
        const char* name;
        std::function<void(mdiMultiProc&)> after;
        std::string astropy;  // has_celestial, CRPIX, SIP
    } cases[] = {
        {"aligned", nothing, "True [31.0, 21.0] True\n"},
        {"aligned, rotated 90 CW", rotateClockwise, "False None False\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mdiMultiProc& w = masterBetween(names, nothing, c.after, 30, 20);
        ASSERT_EQ(w.lblStat->text(), "Done");
        savedCards(w, QStringLiteral("stack.fts"));
        const std::string file = path(QStringLiteral("stack.fts")).toStdString();
        EXPECT_EQ(oracle::runPython("import warnings\n"
                                    "warnings.simplefilter('ignore')\n"
                                    "from astropy.io import fits\n"
                                    "from astropy.wcs import WCS\n"
                                    "w = WCS(fits.getheader('" + file + "'))\n"
                                    "print(w.has_celestial, [float(v) for v in w.wcs.crpix] if w.has_celestial "
                                    "else None, w.sip is not None)\n"),
                  c.astropy);
        const std::string verified = oracle::fitsverify(file);
        EXPECT_NE(verified.find("0 warning(s) and 0 error(s)"), std::string::npos) << verified;
        mdiMultiProc::unload();
    }
}

}  // namespace
