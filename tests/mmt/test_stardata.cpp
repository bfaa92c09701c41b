// The star list of the magnitude measurement tool without its window: the
// star data file against a hand-written file, reading it back (also with
// decimal commas), the reader's refusals and errors, the old format, the
// editing commands, the View Data text and the coordinate rules of the boxes.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <limits>

#include "error/korerror.h"
#include "fileio/clsheaderparser.h"
#include "mmt/stardata.h"
#include "mmtfixture.h"
#include "base/stringops.h"
#include "ui/scriptedui.h"

namespace {

using Opened = MMTKeywordFile::Opened;
// NotGiven marks a coordinate or magnitude with no value; DataDump prints it as -100.000000.
constexpr double NotGiven = MMTStarData::NotGiven;

// Reads the hand-written reference file located through KOR_SOURCE_DIR. If it cannot be opened the
// expectation fails and an empty array comes back.
QByteArray reference() {
    QFile f(qEnvironmentVariable("KOR_SOURCE_DIR") + "/tests/data/mmt/two_comps.STAR");
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Each test runs in the US English locale, and the locale in force before SetUp is restored
// afterwards.
class StarData : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // saved_ is default-constructed with the fixture, before SetUp runs, so it holds the earlier
    // default locale.
    void TearDown() override { QLocale::setDefault(saved_); }

    // Every file lives in the per-test temporary directory, which is removed with the fixture.
    QString path(const QString& name) const { return dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const { mmtfix::WriteFile(path(name), bytes); }
    static QByteArray readAll(const QString& p) { return mmtfix::ReadFile(p); }
    void writeCards(const QString& name, const mmtfix::CardList& cards) const { write(name, mmtfix::Cards(cards)); }
    // The list of the reference file.
    static MMTStarData twoComps() {
        // Target plus two comparison stars and two filters. C1 has no Dec and no B values, and K
        // has a zero sigma in V.
        MMTStarData d;
        d.CreateNew(2, 2);
        d.ChartDesignation = "1234ABC";
        d.SetFilterName(0, "V");
        d.SetFilterName(1, "B");
        d.StarList[0] = {"V", "RR LYR", 188.73625, -12.5};
        d.StarList[1] = {"C1", "000-BBB-001", 188.5, NotGiven};
        d.StarList[2] = {"K", "000-BBB-002", 0.25, 45};
        auto& t = d.StdMagTable;
        t[1][0].StdMag = 10.123f, t[1][0].StdSigma = 0.05f;
        t[1][1].StdMag = t[1][1].StdSigma = float(NotGiven);
        t[2][0].StdMag = 9.5f, t[2][0].StdSigma = 0;
        t[2][1].StdMag = 10.25f, t[2][1].StdSigma = 0.125f;
        return d;
    }
    // FileCards fills values and returns the card list. Build must return an empty result before
    // the cards are saved and the written bytes read back.
    QByteArray save(const MMTStarData& d, const QString& name) const {
        QStringList values;
        clsHeaderParser cards;
        EXPECT_TRUE(MMTKeywordFile::Build(cards, d.FileCards(values), values).isEmpty());
        EXPECT_TRUE(cards.SaveDataFile(path(name)));
        return readAll(path(name));
    }
    // The StarFunction of each entry in order, used to compare lists by position.
    static QStringList functions(const MMTStarData& d) {
        QStringList f;
        for (const MMTStar& s : d.StarList) f << s.StarFunction;
        return f;
    }

    QTemporaryDir dir;
    // Records every message and call, so tests can check what the code would have shown.
    ScriptedUi ui;

private:
    QLocale saved_;
};

// The written file must match byte for byte: 31 cards of 80 bytes each.
TEST_F(StarData, TheSavedListIsTheHandWrittenFileInEveryLocale) {
    const QByteArray expected = reference();
    ASSERT_EQ(expected.size(), 31 * 80);
    EXPECT_EQ(save(twoComps(), "dot.STAR"), expected);
    // Saving again under German defaults must give the same bytes, so the writer does not use the
    // locale's decimal comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(save(twoComps(), "comma.STAR"), expected);
}

TEST_F(StarData, AFileReadsBackWithDotsOrCommas) {
    QByteArray commas = reference();
    // Swaps the decimal point for a comma in one RA and one magnitude; the reader must accept
    // both.
    commas.replace("188.736250", "188,736250").replace("    10.123", "    10,123");
    write("dot.STAR", reference());
    write("comma.STAR", commas);
    for (const char* name : {"dot.STAR", "comma.STAR"}) {
        SCOPED_TRACE(name);
        MMTStarData d;
        // Fields the file does not hold are set first, so the read can be seen resetting them to
        // zero, false and 0.
        d.StarList[1].StarX = 5, d.StarList[1].StarY = 6, d.StarList[1].Selected = true;
        d.PickIndex = 2, d.CurrentStar = 1, d.CurrentFilter = 0;
        ASSERT_EQ(d.ReadStarFile(path(name)), Opened::Ok);
        EXPECT_EQ(functions(d), QStringList({"V", "C1", "K"}));
        EXPECT_EQ(d.StarList[0].StarName, "RR LYR");
        EXPECT_EQ(d.StarList[2].StarName, "000-BBB-002");
        EXPECT_EQ(d.FilterNames, QStringList({"V", "B"}));
        EXPECT_EQ(d.StdMagTable[2][1].FilterName, "B");
        EXPECT_EQ(d.ChartDesignation, "1234ABC");
        EXPECT_EQ(d.NumberOfCompStars, 2);
        // FilterMax is the last filter index: two filters give 1.
        EXPECT_EQ(d.FilterMax, 1);
        EXPECT_DOUBLE_EQ(d.StarList[0].StarRA, 188.73625);
        EXPECT_DOUBLE_EQ(d.StarList[0].StarDEC, -12.5);
        EXPECT_EQ(d.StarList[1].StarDEC, NotGiven);
        EXPECT_EQ(d.StdMagTable[1][0].StdMag, 10.123f);
        EXPECT_EQ(d.StdMagTable[1][0].StdSigma, 0.05f);
        EXPECT_EQ(d.StdMagTable[1][1].StdMag, float(NotGiven));
        EXPECT_EQ(d.StdMagTable[2][1].StdSigma, 0.125f);
        EXPECT_EQ(d.StarList[1].StarX, 0);
        EXPECT_EQ(d.StarList[1].StarY, 0);
        EXPECT_FALSE(d.StarList[1].Selected);
        EXPECT_EQ(d.PickIndex, 0);
    }
    // A good file, with dots or commas, shows no message at all.
    EXPECT_TRUE(ui.calls.empty());
}

// Keys match regardless of case (t001ra), and the T prefix names the target while S001 names star
// 1. Sexagesimal and decimal forms both read, and an empty value gives NotGiven.
TEST_F(StarData, CoordinateCardsInEitherForm) {
    writeCards("sex.STAR", {{"FILETYPE", "STARDATA"}, {"NUMSTARS", "1"}, {"NUMFILTE", "1"},
                            {"t001ra", "12 34 56.7"}, {"T001DC", "-12 30 00"}, {"S001RA", "188.73625"},
                            {"S001DC", ""}});
    MMTStarData d;
    ASSERT_EQ(d.ReadStarFile(path("sex.STAR")), Opened::Ok);
    // 12 34 56.7 hours is 12.582417 h; times 15 this gives 188.73625.
    EXPECT_NEAR(d.StarList[0].StarRA, 188.73625, 1e-9);
    EXPECT_DOUBLE_EQ(d.StarList[0].StarDEC, -12.5);
    EXPECT_DOUBLE_EQ(d.StarList[1].StarRA, 188.73625);
    EXPECT_EQ(d.StarList[1].StarDEC, NotGiven);
    // Cards the file lacks: empty texts, magnitudes not given.
    EXPECT_EQ(d.StarList[1].StarFunction, "");
    EXPECT_EQ(d.StdMagTable[1][0].StdMag, float(NotGiven));
}

// Each case starts from a copy of the reference list. Refusals return a code and show an advisory,
// errors throw a numbered KorError, and neither changes the checked fields.
TEST_F(StarData, RefusedFilesAndFailedReadsLeaveTheList) {
    // The FILETYPE value is compared case-sensitively, so lower case counts as another kind of
    // file.
    writeCards("lower.STAR", {{"FILETYPE", "stardata"}, {"NUMSTARS", "1"}});
    writeCards("none.STAR", {{"NUMSTARS", "1"}});
    // A star count of 5000, a filter count of 100 and a star count of 0 all throw 9.
    writeCards("many.STAR", {{"FILETYPE", "STARDATA"}, {"NUMSTARS", "5000"}});
    writeCards("bands.STAR", {{"FILETYPE", "STARDATA"}, {"NUMFILTE", "100"}});
    writeCards("zero.STAR", {{"FILETYPE", "STARDATA"}, {"NUMSTARS", "0"}});
    // A magnitude of 1.2.3 and an RA of abc are not numbers and throw 13.
    writeCards("bad.STAR", {{"FILETYPE", "STARDATA"}, {"NUMSTARS", "1"}, {"S001FN", "C9"}, {"S001F01M", "1.2.3"}});
    writeCards("badra.STAR", {{"FILETYPE", "STARDATA"}, {"T001RA", "abc"}});
    const MMTStarData before = twoComps();
    struct Case {
        const char* file;
        Opened opened;
        const char* message;
        int error;
    } cases[] = {
        {"lower.STAR", Opened::OtherKind, "Not a STAR DATA file.", 0},
        {"none.STAR", Opened::NotMMT, "Not an Korvane MMT data file.", 0},
        {"missing.STAR", Opened::CannotOpen, "Error opening file.", 0},
        {"many.STAR", Opened::Ok, nullptr, 9},
        {"bands.STAR", Opened::Ok, nullptr, 9},
        {"zero.STAR", Opened::Ok, nullptr, 9},
        {"bad.STAR", Opened::Ok, nullptr, 13},
        {"badra.STAR", Opened::Ok, nullptr, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ui.calls.clear();
        MMTStarData d = before;
        int error = 0;
        try {
            // ReadStarFile either returns the open result or throws; the error stays 0 in the
            // returned cases.
            EXPECT_EQ(d.ReadStarFile(path(c.file)), c.opened);
        } catch (const KorError& e) {
            error = e.number();
        }
        EXPECT_EQ(error, c.error);
        // Only refusals show a box, always with the advisory title.
        if (c.message) {
            ASSERT_EQ(ui.messages().size(), 1u);
            EXPECT_EQ(ui.messages()[0].text, c.message);
            EXPECT_EQ(ui.messages()[0].title, "Korvane advisory.");
        }
        // After a failed read, the functions, filter names and one magnitude are still those of
        // the copy.
        EXPECT_EQ(functions(d), functions(before));
        EXPECT_EQ(d.FilterNames, before.FilterNames);
        EXPECT_EQ(d.StdMagTable[1][0].StdMag, 10.123f);
    }
}

// Without NUMSTARS and NUMFILTE the counts stay 2 and 2, but the entries are still cleared. Only
// S002FN then sets a function, and S002F02M sets the second filter's magnitude of star 2.
TEST_F(StarData, AFileWithoutCountsKeepsTheListsCounts) {
    writeCards("nocount.STAR", {{"FILETYPE", "STARDATA"}, {"NUMTARGS", "2"}, {"S002FN", "C2"}, {"S002F02M", "8.5"}});
    MMTStarData d = twoComps();
    ASSERT_EQ(d.ReadStarFile(path("nocount.STAR")), Opened::Ok);
    ASSERT_EQ(ui.messages().size(), 1u);
    // NUMTARGS other than 1 shows a debug box, yet the read still returns Ok.
    EXPECT_EQ(ui.messages()[0].text, "NUMTARGS <> 1");
    EXPECT_EQ(ui.messages()[0].title, "Debug message.");
    EXPECT_EQ(d.NumberOfCompStars, 2);
    EXPECT_EQ(functions(d), QStringList({"", "", "C2"}));
    EXPECT_EQ(d.StdMagTable[2][1].StdMag, 8.5f);
    // Without CHARTDES the chart stays; without FILTERkk the names are empty.
    EXPECT_EQ(d.ChartDesignation, "1234ABC");
    EXPECT_EQ(d.FilterNames, QStringList({"", ""}));
}

// Each record holds a name, B, V, Rc and Ic magnitudes, RA, Dec, x and y. Functions are assigned
// by position, not read from the file.
TEST_F(StarData, OldFormatFiles) {
    // Six records: five stars, and the sixth identifier is the chart.
    write("six.VSD", "\"RR Lyr\",10.1,9.5,,8.8,12 34 56.7,+45 00 00,100.5,200\r\n"
                     "C1star, 11.0 ,10.5,10.2,10.0,188.5,-12.5,1,2\r\n"
                     "\r\n"
                     "c2,1,2,3,4,,,3,4\r\nc3,1,2,3,4,,,5,6\r\nc4,1,2,3,4,,,7,8\r\n"
                     "\"CHART 77\",1,2,3,4,,,9,9\r\n");
    MMTStarData d;
    // PickIndex is reset by the read, as with the keyword file.
    d.PickIndex = 3;
    d.ReadOldStarFile(path("six.VSD"));
    EXPECT_EQ(functions(d), QStringList({"V", "C1", "C2", "C3", "C4"}));
    // Quotes are removed from names, and the blank record is skipped without counting as a star.
    EXPECT_EQ(d.StarList[0].StarName, "RR Lyr");
    EXPECT_EQ(d.StarList[1].StarName, "C1star");
    EXPECT_EQ(d.ChartDesignation, "CHART 77");
    // The filter names are fixed as B, V, Rc and Ic, so the empty fourth field of the first record
    // is its missing Rc magnitude.
    EXPECT_EQ(d.FilterNames, QStringList({"B", "V", "Rc", "Ic"}));
    EXPECT_EQ(d.StdMagTable[0][2].StdMag, float(NotGiven));
    // " 11.0 " with its surrounding spaces reads as 11.0.
    EXPECT_EQ(d.StdMagTable[1][0].StdMag, 11.0f);
    EXPECT_EQ(d.StdMagTable[1][3].FilterName, "Ic");
    // Old records carry no sigmas, so each reads as 0.
    EXPECT_EQ(d.StdMagTable[1][3].StdSigma, 0);
    EXPECT_NEAR(d.StarList[0].StarRA, 188.73625, 1e-9);
    EXPECT_DOUBLE_EQ(d.StarList[0].StarDEC, 45);
    EXPECT_DOUBLE_EQ(d.StarList[1].StarDEC, -12.5);
    // An empty RA reads as NotGiven.
    EXPECT_EQ(d.StarList[2].StarRA, NotGiven);
    // x and y come from the last two fields.
    EXPECT_EQ(d.StarList[0].StarX, 100.5f);
    EXPECT_EQ(d.StarList[4].StarY, 8.0f);
    EXPECT_EQ(d.PickIndex, 0);
    EXPECT_TRUE(ui.calls.empty());

    // Three records: entries 3 and 4 stay empty; an empty y reads 1.0.
    write("three.VSD", "a,1,2,3,4,1.5,2.5,1,2\nb,1,2,3,4,1.5,2.5,1,2\nc,1,2,3,4,1.5,2.5,7,\n");
    // The read goes into the same list: entries past the file's three records are cleared, with
    // empty functions and RA 0 rather than NotGiven.
    d.ReadOldStarFile(path("three.VSD"));
    EXPECT_EQ(functions(d), QStringList({"V", "C1", "C2", "", ""}));
    EXPECT_EQ(d.StarList[3].StarRA, 0);
    // The empty y of record c becomes 1.0, and the scripted UI gets one box saying so.
    EXPECT_EQ(d.StarList[2].StarY, 1.0f);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Text-to-single interpreting empty string as 1.0.");
    // Only a sixth record sets the chart, so CHART 77 from the previous file stays.
    EXPECT_EQ(d.ChartDesignation, "CHART 77");

    // Ending inside a record, a magnitude that is no number, no file: the
    // list is as it was.
    write("short.VSD", "a,1,2,3,4,1.5,2.5,1,2\nb,1,2\n");
    write("word.VSD", "a,1,two,3,4,1.5,2.5,1,2\n");
    // A record cut short throws 62, a word as magnitude 13, and a missing file 53. Each leaves the
    // names a and c from the three-record file.
    for (const auto& [name, number] : {std::pair{"short.VSD", 62}, {"word.VSD", 13}, {"gone.VSD", 53}}) {
        try {
            d.ReadOldStarFile(path(name));
            ADD_FAILURE() << name;
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), number) << name;
        }
        EXPECT_EQ(d.StarList[0].StarName, "a");
        EXPECT_EQ(d.StarList[2].StarName, "c");
    }
}

// SortStars orders entries by a key taken from the digits of each function, and magnitude rows
// move with their stars.
TEST_F(StarData, SortAddAndDelete) {
    MMTStarData d;
    d.CreateNew(4, 2);
    const char* codes[] = {"C10", "C2", "K", "C1"};
    for (int i = 1; i <= 4; ++i) {
        d.StarList[i].StarFunction = codes[i - 1];
        d.StdMagTable[i][1].StdMag = float(i);
    }
    d.SortStars();
    EXPECT_EQ(functions(d), QStringList({"V", "C1", "C2", "K", "C10"}));
    // C1 carried magnitude 4 and C10 magnitude 1; after sorting they sit in rows 1 and 4.
    EXPECT_EQ(d.StdMagTable[1][1].StdMag, 4.0f);
    EXPECT_EQ(d.StdMagTable[4][1].StdMag, 1.0f);
    // K, which has no digits, gets key 4 in this list.
    EXPECT_EQ(d.StarList[3].SortKey, 4);
    // Equal keys trade places; a run of 19 digits is the largest key.
    d.StarList[1].StarFunction = "C1234567890123456789";
    d.StarList[2].StarFunction = "K";
    d.StarList[3].StarFunction = "S";
    d.SortStars();
    // S and K come out reversed from their order before the sort, and both precede C10.
    EXPECT_EQ(functions(d), QStringList({"V", "S", "K", "C10", "C1234567890123456789"}));
    EXPECT_EQ(d.StarList[4].SortKey, std::numeric_limits<int64_t>::max());

    // The new name R must reach the added star's row.
    d.SetFilterName(1, "R");
    d.StarList[2].StarX = 7, d.StarList[2].Selected = true;
    // AddStar appends an unselected C entry named AUID at RA 0. Its magnitude row takes the
    // current filter names and zero values.
    ASSERT_TRUE(d.AddStar());
    EXPECT_EQ(d.NumberOfCompStars, 5);
    const MMTStar& added = d.StarList[5];
    EXPECT_EQ(added.StarFunction, "C");
    EXPECT_EQ(added.StarName, "AUID");
    EXPECT_EQ(added.StarRA, 0);
    EXPECT_FALSE(added.Selected);
    EXPECT_EQ(d.StdMagTable[5][1].FilterName, "R");
    EXPECT_EQ(d.StdMagTable[5][1].StdMag, 0);

    // Deleting star 2 of five moves 3-5 down with rows, picks and selection.
    d.CreateNew(5, 1);
    for (int i = 1; i <= 5; ++i) {
        d.StarList[i].StarX = float(10 * i);
        d.StarList[i].Selected = i == 4;
        d.StdMagTable[i][0].StdMag = float(i);
    }
    // Deleting star 2 moves stars 3..5 down one place with their x, selection and magnitude rows.
    // Functions keep their text, so C2 is gone rather than renumbered.
    ASSERT_TRUE(d.DeleteStar(2));
    EXPECT_EQ(functions(d), QStringList({"V", "C1", "C3", "C4", "C5"}));
    EXPECT_EQ(d.NumberOfCompStars, 4);
    // The magnitude table shrinks to the target plus four rows.
    ASSERT_EQ(d.StdMagTable.size(), 5u);
    EXPECT_EQ(d.StarList[2].StarX, 30.0f);
    EXPECT_TRUE(d.StarList[3].Selected);
    EXPECT_FALSE(d.StarList[4].Selected);
    EXPECT_EQ(d.StdMagTable[4][0].StdMag, 5.0f);

    while (d.NumberOfCompStars > 1) ASSERT_TRUE(d.DeleteStar(1));
    EXPECT_FALSE(d.DeleteStar(1));
    while (d.NumberOfCompStars < MMTStarData::MaxStars) ASSERT_TRUE(d.AddStar());
    EXPECT_FALSE(d.AddStar());
    EXPECT_EQ(d.StarList.size(), 1000u);
}

// DataDump takes the header line as its argument; the default list must match the fixture's stored
// view.
TEST_F(StarData, ViewDataOfTheDefaultList) {
    MMTStarData d;
    d.DefaultStarData();
    EXPECT_EQ(d.DataDump("STAR DATA = ?????"), mmtfix::DefaultViewData);
    const MMTStarData two = twoComps();
    const QStringList lines = two.DataDump("x").split("\r\n");
    // The C1 row shows its missing Dec as -100.000000 and its selection state in words. The B row
    // below it shows magnitude and sigma as -100.000.
    EXPECT_EQ(lines[8], "C1  000-BBB-001  188.500000  -100.000000  Not selected");
    EXPECT_EQ(lines[10], "     B  -100.000 -100.000");
}

// For text it cannot read, CoordinateFromEntry returns NotGiven and leaves the prompt alone.
// Otherwise it returns degrees and writes the value in the other form into the prompt.
TEST_F(StarData, CoordinatesTypedIntoTheBoxes) {
    struct Case {
        const char* text;
        bool ra;
        double degrees;
        const char* prompt;  // nullptr: unchanged
    } cases[] = {
        {"12h34m56s", true, 188.733333, "RA decimal degrees: 188.733333"},
        {"12:34:56", true, 188.733333, "RA decimal degrees: 188.733333"},
        {"12 34 56.7", true, 188.73625, "RA decimal degrees: 188.736250"},
        {"188.73625", true, 188.73625, "RA in HH MM SS.s: 12 34 56.70"},
        {"123", true, NotGiven, nullptr},
        {"", true, NotGiven, nullptr},
        {"1.2.3", true, NotGiven, nullptr},
        {"-12d30m00s", false, -12.5, "Dec decimal degrees: -12.50000"},
        {"12 30 00 S", false, 12.5, "Dec decimal degrees: 12.50000"},
        {"-12.5", false, -12.5, "Dec in +DD MM SS.s: -12 30 00.0"},
        {"45", false, NotGiven, nullptr},
    };
    // Sexagesimal RA may use h m s letters, colons or spaces and is read as hours, while a decimal
    // entry is taken as degrees. A bare integer such as 123 or 45 is not accepted.
    for (const Case& c : cases) {
        QString prompt = "before";
        const double v = MMTStarData::CoordinateFromEntry(c.text, c.ra, prompt);
        // 12h34m56s is 12.582222 h, or 188.733333 degrees; the 5e-7 tolerance covers the six
        // printed decimals.
        EXPECT_NEAR(v, c.degrees, 5e-7) << c.text;
        EXPECT_EQ(prompt, c.prompt ? c.prompt : "before") << c.text;
    }

    // The sexagesimal RAText equals HoursToHMS of the degrees over 15, and 188.73625/15 =
    // 12.582416667.
    EXPECT_EQ(MMTStarData::RAText(188.73625, false), StringOps::HoursToHMS(12.582416666666667));
    EXPECT_EQ(MMTStarData::RAText(188.73625, false), "12 34 56.70");
    EXPECT_EQ(MMTStarData::RAText(188.73625, true), "188.736250");
    // DecText's second flag picks the decimal form, and its third adds a plus sign to positive
    // values.
    EXPECT_EQ(MMTStarData::DecText(12.5, true, true), "+12.500000");
    EXPECT_EQ(MMTStarData::DecText(-12.5, true, true), "-12.500000");
    EXPECT_EQ(MMTStarData::DecText(12.5, true, false), "12.500000");
    EXPECT_EQ(MMTStarData::DecText(-12.5, false, false), "-12 30 00.0");
    // NotGiven prints as empty text in either form.
    EXPECT_EQ(MMTStarData::RAText(NotGiven, true), "");
    EXPECT_EQ(MMTStarData::DecText(NotGiven, false, true), "");
}

}  // namespace
