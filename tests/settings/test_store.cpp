/*
 * Tests the settings store's free functions GetSetting, SaveSetting, DeleteSetting, StorePath,
 * SingleText and TextToNumber against a file at the StoreTest fixture's path. The fixture helpers
 * fileExists, fileText, stored and writeFile look at or seed that file directly, so each test can
 * check both what the functions return and the exact text on disk. The cases fix the file layout
 * and case-insensitive naming, check that any text round-trips, check error 75 on a path that
 * cannot be used, and check that a rewrite which cannot finish leaves the old file whole. The
 * StoreNumbers tests need no fixture and check number formatting and parsing on their own.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "error/korerror.h"
#include "errorof.h"
#include "filesizelimit.h"
#include "storefixture.h"

using namespace Settings;

// A missing key returns the caller's default without creating the file. After one save, another
// key in the same section and the same key in another section still give their defaults, so a
// lookup must match section and key together.
TEST_F(StoreTest, MissingValueGivesDefaultAndCreatesNothing) {
    EXPECT_EQ(GetSetting("UserInfo", "UserLoc", "Location of observer"), "Location of observer");
    EXPECT_FALSE(fileExists());
    SaveSetting("UserInfo", "UserInst", "C11");
    EXPECT_EQ(GetSetting("UserInfo", "UserLoc", "dflt"), "dflt");
    EXPECT_EQ(GetSetting("PathInfo", "UserInst", "dflt"), "dflt");
}

TEST_F(StoreTest, SavedValuesPersistInTheNamedFile) {
    SaveSetting("PathInfo", "ImagePath", "/data/images");
    SaveSetting("UserInfo", "TimeZone", "13");
    SaveSetting("PathInfo", "DarkPath", "/data/darks");
    // Sections keep the order in which they were first written, and keys keep the order in which
    // they were added within their section. So DarkPath joins PathInfo after ImagePath even though
    // UserInfo was written between them. One blank line separates sections and the file ends with
    // a newline.
    EXPECT_EQ(fileText(), "[PathInfo]\nImagePath=/data/images\nDarkPath=/data/darks\n\n[UserInfo]\nTimeZone=13\n");
    EXPECT_EQ(stored("PathInfo", "DarkPath"), "/data/darks");
}

TEST_F(StoreTest, NamesMatchWithoutRegardToCaseAndKeepTheFirstSpelling) {
    SaveSetting("UserInfo", "DefaultLopoint", "0.05");
    // Lookup ignores case in both the section and the key.
    EXPECT_EQ(stored("userinfo", "DefaultLoPoint"), "0.05");
    SaveSetting("USERINFO", "DEFAULTLOPOINT", "0.1");
    // A later save with other casing replaces only the value: the section and key keep the
    // spelling of the first save, and no second entry appears.
    EXPECT_EQ(fileText(), "[UserInfo]\nDefaultLopoint=0.1\n");
}

TEST_F(StoreTest, DeleteRemovesOneKey) {
    SaveSetting("WinPos", "RPTop", "100");
    SaveSetting("WinPos", "RPLeft", "200");
    // A delete with other casing still finds its key. Deleting an absent key, or a key in an
    // absent section, raises nothing and leaves RPLeft alone.
    DeleteSetting("winpos", "rptop");
    DeleteSetting("WinPos", "NoSuchKey");
    DeleteSetting("NoSuchSection", "RPLeft");
    EXPECT_EQ(stored("WinPos", "RPTop"), "<missing>");
    EXPECT_EQ(stored("WinPos", "RPLeft"), "200");
}

TEST_F(StoreTest, AnyTextRoundTrips) {
    // Values with blanks at the ends, equals signs, backslashes, line breaks, quotes, bracket and
    // comment markers, non-ASCII letters and the empty text must all read back unchanged. Whatever
    // the file layout does with such characters, reading must undo it.
    const QString texts[] = {"", "  two blanks at both ends  ", "a=b", "C:\\Images\\M31", "line\nbreak\r\n",
                             "\"quoted\"", "[not a section]", "; not a comment", "Ångström 東京", "back\\nslash"};
    for (const QString& t : texts) {
        SaveSetting("Texts", "Value", t);
        EXPECT_EQ(stored("Texts", "Value"), t) << t.toStdString();
    }
    // Section and key names carry the same kinds of characters and must round-trip as well.
    const QString names[] = {"key=with=equals", "[bracket]", " spaced ", "#hash", "semi;colon"};
    for (const QString& n : names) {
        SaveSetting(n, n, n);
        EXPECT_EQ(stored(n, n), n) << n.toStdString();
    }
}

TEST_F(StoreTest, ReadsAFileWrittenByHand) {
    // The hand-made file has CRLF line ends, a leading comment line, blanks around a key and its
    // value, a line with no equals sign, and a second heading that differs from UserInfo only in
    // case.
    writeFile("\xEF\xBB\xBF; made by hand\r\n[UserInfo]\r\n  UserLoc = Mount Wilson \r\n"
              "Path=C:\\Data\\Flats\r\nstray line\r\n[PathInfo]\r\nImagePath=/img\r\n[userinfo]\r\nUserInst=C14\r\n");
    // Blanks around a hand-written key and value are trimmed.
    EXPECT_EQ(stored("UserInfo", "UserLoc"), "Mount Wilson");
    // Backslashes in a hand-written value are read literally.
    EXPECT_EQ(stored("UserInfo", "Path"), "C:\\Data\\Flats");
    // Keys under a later heading spelled with other casing merge into the first UserInfo section.
    EXPECT_EQ(stored("UserInfo", "UserInst"), "C14");
    EXPECT_EQ(stored("PathInfo", "ImagePath"), "/img");
}

TEST_F(StoreTest, UnreadableOrUnwritableStoreRaisesPathFileAccessError) {
    ASSERT_TRUE(QDir().mkpath(path));  // a folder where the file should be
    try {
        // Even a read raises error 75 when a folder stands at the path, unlike a missing file,
        // which simply gives the default.
        GetSetting("UserInfo", "UserLoc", "x");
        FAIL() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 75);
    }
    // A save to the same path raises too.
    EXPECT_THROW(SaveSetting("UserInfo", "UserLoc", "x"), KorError);
}

// A disk that fills up stops a rewrite in its last bytes: the store keeps
// every key it held, byte for byte, and the caller hears of it.
TEST_F(StoreTest, ARewriteThatCannotFinishRaises75AndKeepsEveryKey) {
    // 150 keys spread over seven sections make a file of more than 2000 bytes, so each limit below
    // stops a rewrite partway through.
    for (int i = 0; i < 150; ++i) SaveSetting(QString("Section%1").arg(i % 7), QString("Key%1").arg(i), "a value");
    const QString before = fileText();
    ASSERT_GT(before.size(), 2000);
    // No room at all, room for half, and all but its last 20 bytes.
    for (const int limit : {0, 1000, int(before.size()) - 20}) {
        SCOPED_TRACE(limit);
        // Inside full's scope neither a save nor a delete can finish its rewrite, and both must
        // report 75.
        FileSizeLimit full(limit);
        EXPECT_EQ(errorOf([] { SaveSetting("UserInfo", "UserLoc", "Mount Wilson"); }), 75);
        EXPECT_EQ(errorOf([] { DeleteSetting("Section3", "Key3"); }), 75);
    }
    EXPECT_EQ(fileText(), before);
    // No leftover working file remains beside the store after the failed rewrites. Hidden files
    // are listed too, so a dot-named leftover would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"korvane.ini"});
    // With room again the same save keeps all 150 keys beside the new one.
    SaveSetting("UserInfo", "UserLoc", "Mount Wilson");
    EXPECT_EQ(stored("UserInfo", "UserLoc"), "Mount Wilson");
    for (int i = 0; i < 150; ++i) EXPECT_EQ(stored(QString("Section%1").arg(i % 7), QString("Key%1").arg(i)), "a value");
}

TEST_F(StoreTest, WithoutTheVariableTheStoreIsInTheUsersConfigurationFolder) {
    // With the store's own variable unset, the path is built from XDG_CONFIG_HOME plus a fixed
    // folder and file name. XDG_CONFIG_HOME is removed afterwards so it does not carry into later
    // tests.
    unsetenv("KORVANE_SETTINGS");
    setenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit().constData(), 1);
    EXPECT_EQ(StorePath(), dir.path() + "/Korvane/Korvane.ini");
    unsetenv("XDG_CONFIG_HOME");
}

TEST(StoreNumbers, SingleTextIsShortAndReadsBackExactly) {
    struct Case {
        float v;
        const char* text;
    } cases[] = {{0.f, "0"},     {1.f, "1"},         {-32.f, "-32"},     {2.2f, "2.2"},
                 {0.005f, "0.005"}, {0.995f, "0.995"}, {1e-5f, "1E-05"},   {0.0001f, "0.0001"},
                 {1234567.f, "1234567"}, {1e7f, "1E+07"}, {16777217.f, "16777216"}, {0.1f + 0.2f, "0.3"}};
    // SingleText gives a short text: 16777217.f cannot be held in a float and prints as 16777216,
    // 0.1f + 0.2f lands on the same float as 0.3f and prints 0.3, and exponents are written as E
    // with a sign and two digits. The loop that follows checks only round trips, for values such
    // as 1/3 and the largest and smallest normal floats that need more than seven digits.
    // TextToNumber must bring each text back to the identical float.
    for (const auto& c : cases) EXPECT_EQ(SingleText(c.v), c.text) << c.v;
    // Values that need more than seven digits get them.
    for (float v : {0.3f + 1e-8f, 1.0f / 3.0f, 3.4028235e38f, 1.17549435e-38f, 123456.789f})
        EXPECT_EQ(float(*TextToNumber(SingleText(v))), v) << SingleText(v).toStdString();
}

TEST(StoreNumbers, TextToNumberTakesDotOrCommaAndNothingLoose) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"3.5", 3.5},   {"3,5", 3.5},    {" -0.25 ", -0.25}, {"+7", 7},     {"1E-05", 1e-5},
                 {"2.5e3", 2500}, {".5", 0.5},     {"5.", 5},          {"1e-400", 0}, {"1e400", std::nullopt},
                 {"", std::nullopt}, {"abc", std::nullopt}, {"1.2.3", std::nullopt}, {"1,234.5", std::nullopt},
                 {"12abc", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"0x10", std::nullopt},
                 {"-", std::nullopt}, {"1e", std::nullopt}, {"1 2", std::nullopt}};
    // A dot or a comma may serve as the decimal mark, and surrounding blanks, a sign, an exponent
    // and a bare leading or trailing point are all accepted. 1e-400 underflows to 0, but 1e400
    // gives no value, and so do grouping, two marks, trailing letters, inner blanks, inf, nan, hex
    // and an unfinished sign or exponent.
    for (const auto& c : cases) EXPECT_EQ(TextToNumber(c.text), c.value) << c.text;
}
