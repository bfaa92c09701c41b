/*
 * Checks the typed settings readers, which parse a stored text, test it against a range, and fall
 * back to a default. A missing key gives the default and writes nothing. A value that parses but
 * falls outside the range gives the default and leaves the stored text alone. A text that cannot
 * be parsed, or that does not fit the target type, has the default written back over it. Each case
 * table stores a text, reads it once, and then checks both the returned value and what the store
 * holds afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "error/korerror.h"
#include "settings/typedreaders.h"
#include "storefixture.h"

using namespace ToolManagement;

using ReadersTest = StoreTest;

TEST_F(ReadersTest, MissingKeyGivesDefaultAndWritesNothing) {
    // Every reader returns its default here, and the store file is never created.
    EXPECT_EQ(GetSettingInteger("UserInfo", "TIFFDepth", 8, 16, 8), 8);
    EXPECT_EQ(GetSettingLong("UserInfo", "JPEGQuality", 1, 100, 85), 85);
    EXPECT_EQ(GetSettingSingle("BayerSettings", "Gamma", 0.5f, 4, 2.2f), 2.2f);
    EXPECT_TRUE(GetSettingBoolean("UserInfo", "AutoSizeWhenZoomed", true));
    EXPECT_FALSE(fileExists());
}

TEST_F(ReadersTest, IntegerTextsAreRoundedHalvesToEvenAndRangeTested) {
    struct Case {
        const char* text;
        int16_t expect;
        const char* storedAfter;
    } cases[] = {
        {"42", 42, "42"},         {"2.5", 2, "2.5"},      {"3.5", 4, "3.5"},        {"-0.5", 0, "-0.5"},
        {" 7 ", 7, " 7 "},        {"7,6", 8, "7,6"},      {"1E1", 10, "1E1"},
        {"250", -5, "250"},       // out of range: default, the text stays
        {"40000", -5, "-5"},      // does not fit 16 bits: default written back
        {"abc", -5, "-5"},        {"", -5, "-5"},         {"1e39", -5, "-5"},
    };
    // Each case overwrites the same key S.K, so every read sees only that case's text.
    for (const auto& c : cases) {
        Settings::SaveSetting("S", "K", c.text);
        EXPECT_EQ(GetSettingInteger("S", "K", -100, 100, -5), c.expect) << c.text;
        EXPECT_EQ(stored("S", "K"), c.storedAfter) << c.text;
    }
}

TEST_F(ReadersTest, LongTextsGoThroughASingle) {
    struct Case {
        const char* text;
        int32_t expect;
        const char* storedAfter;
    } cases[] = {{"16777217", 16777216, "16777217"}, {"-2147483648", INT32_MIN, "-2147483648"},
                 {"2147483647", 7, "7"},  // 2^31 as a Single: no 32-bit integer
                 {"40000", 40000, "40000"}, {"x1", 7, "7"}};
    for (const auto& c : cases) {
        Settings::SaveSetting("S", "K", c.text);
        EXPECT_EQ(GetSettingLong("S", "K", INT32_MIN, INT32_MAX, 7), c.expect) << c.text;
        EXPECT_EQ(stored("S", "K"), c.storedAfter) << c.text;
    }
}

TEST_F(ReadersTest, SingleReadsDotOrCommaAndWritesItsDefaultWithDot) {
    // The comma decimal "0,01" is read as 0.01. The text "0.2" lies above the 0.1 limit, so it
    // gives the default and stays stored. The text "low" does not parse, so the default is written
    // back as "0.005", with a dot.
    Settings::SaveSetting("BayerSettings", "LoPoint", "0,01");
    EXPECT_EQ(GetSettingSingle("BayerSettings", "LoPoint", 0, 0.1f, 0.005f), 0.01f);
    Settings::SaveSetting("BayerSettings", "LoPoint", "0.2");
    EXPECT_EQ(GetSettingSingle("BayerSettings", "LoPoint", 0, 0.1f, 0.005f), 0.005f);
    EXPECT_EQ(stored("BayerSettings", "LoPoint"), "0.2");
    Settings::SaveSetting("BayerSettings", "LoPoint", "low");
    EXPECT_EQ(GetSettingSingle("BayerSettings", "LoPoint", 0, 0.1f, 0.005f), 0.005f);
    EXPECT_EQ(stored("BayerSettings", "LoPoint"), "0.005");
    Settings::SaveSetting("BayerSettings", "Gamma", "1e-5");
    EXPECT_EQ(GetSettingSingle("BayerSettings", "Gamma", 0.5f, 4, 2.2f), 2.2f);
}

TEST_F(ReadersTest, BooleanTakesTheWordsOrANumber) {
    struct Case {
        const char* text;
        bool expect;
        const char* storedAfter;
    } cases[] = {{"True", true, "True"}, {"false", false, "false"}, {" TRUE ", true, " TRUE "},
                 {"1", true, "1"},       {"-1", true, "-1"},         {"0", false, "0"},
                 {"2.5", true, "2.5"},   {"yes", true, "True"},      {"", true, "True"}};
    for (const auto& c : cases) {
        Settings::SaveSetting("UserInfo", "ToolOnTop", c.text);
        EXPECT_EQ(GetSettingBoolean("UserInfo", "ToolOnTop", true), c.expect) << c.text;
        EXPECT_EQ(stored("UserInfo", "ToolOnTop"), c.storedAfter) << c.text;
    }
    Settings::SaveSetting("UserInfo", "ToolOnTop", "maybe");
    EXPECT_FALSE(GetSettingBoolean("UserInfo", "ToolOnTop", false));
    EXPECT_EQ(stored("UserInfo", "ToolOnTop"), "False");
}

TEST_F(ReadersTest, TwoSpellingsOfOneKeyReadOneValue) {
    // The key is stored as DefaultLopoint and read as DefaultLoPoint, and the read finds it: key
    // lookup here ignores case.
    Settings::SaveSetting("UserInfo", "DefaultLopoint", "0.02");
    EXPECT_EQ(GetSettingSingle("UserInfo", "DefaultLoPoint", 0, 1, 0.005f), 0.02f);
}

TEST_F(ReadersTest, DefaultOutsideTheRangeIsReturnedUnchanged) {
    // A default of 99 against a range of 1..10 is returned as-is, with no range check on the
    // default itself.
    EXPECT_EQ(GetSettingInteger("S", "K", 1, 10, 99), 99);
}

TEST_F(ReadersTest, AStoreThatCannotBeReadOrWrittenPassesTheSaveFailureOn) {
    // A folder is created at the store's own path, so the store file can be neither read nor
    // written. The reader must throw KorError rather than return the default.
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_THROW(GetSettingInteger("S", "K", 0, 10, 5), KorError);
}
