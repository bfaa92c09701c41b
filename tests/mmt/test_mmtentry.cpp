// The Enter checks of the observer and instrument boxes: angles in both
// forms and their prompts, the template texts, numbers, pixel sizes,
// obscuration and integers.
#include <gtest/gtest.h>

#include <QLocale>

#include "error/korerror.h"
#include "mmt/propertyentry.h"
#include "ui/scriptedui.h"

namespace {

// Each test runs in the United States English locale, so a point is the decimal separator, and the
// earlier default comes back in TearDown.
class EntryChecks : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(saved_); }
    ScriptedUi ui;

private:
    // Default-constructed, so it holds the default locale from before SetUp changes it.
    QLocale saved_;
};

// An accepted angle is written back in the other form in the prompt. Longitudes show seconds to
// two decimals with a sign only when negative. Latitudes show one decimal and always a sign. A
// trailing W or S makes the value negative. Refused text empties the box and leaves the prompt as
// it was.
TEST_F(EntryChecks, AnglesInEitherFormShowTheOtherInThePrompt) {
    struct {
        const char* text;
        bool longitude;
        bool accepted;
        const char *box, *prompt;
    } cases[] = {
        {"75 30 00 W", true, true, "-75 30 00.00", "Decimal degrees conversion: -75.50000"},
        {"40 30 00 N", false, true, "+40 30 00.0", "Decimal degrees conversion: 40.50000"},
        {"-75.5", true, true, "-75.50000", "Sexagesimal format: -75 30 00.00"},
        {" 40.5 ", false, true, "40.50000", "Sexagesimal format: +40 30 00.0"},
        {"33 52 00 S", false, true, "-33 52 00.0", "Decimal degrees conversion: -33.86667"},
        {"75:30:00", true, true, "75 30 00.00", "Decimal degrees conversion: 75.50000"},
        // The lower-case letters pass the template test; the final "s" then
        // reads as South.
        {"75h30m00s", true, true, "-75 30 00.00", "Decimal degrees conversion: -75.50000"},
        {"40d30m00s", false, true, "-40 30 00.0", "Decimal degrees conversion: -40.50000"},
        // Template letters: emptied, the prompt untouched.
        {"DDD MM SS W", true, false, "", "before"},
        {"DD MM SS N", false, false, "", "before"},
        {"33 52 00 SS", false, false, "", "before"},
        {"   ", true, false, "", "before"},
    };
    for (const auto& c : cases) {
        QString prompt = "before";
        const MMTEntry::Result r = MMTEntry::Angle(c.text, c.longitude, prompt);
        EXPECT_EQ(r.accepted, c.accepted) << c.text;
        EXPECT_EQ(r.text, c.box) << c.text;
        EXPECT_EQ(prompt, c.prompt) << c.text;
    }
    // The checks report only through their result and the prompt; no dialog is shown.
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(EntryChecks, AnAngleThatIsNoNumberRaisesTypeMismatch) {
    QString prompt;
    // Text that is no angle at all raises error 13 instead of returning a refusal.
    for (const char* text : {"abc", "12 W"}) {
        try {
            MMTEntry::Angle(text, true, prompt);
            ADD_FAILURE() << text;
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), 13) << text;
        }
    }
    // AngleDegrees gives the signed decimal value directly, with surrounding spaces ignored.
    EXPECT_DOUBLE_EQ(MMTEntry::AngleDegrees(" 75 30 00 W ", true), -75.5);
    EXPECT_DOUBLE_EQ(MMTEntry::AngleDegrees("12.25", false), 12.25);
}

// PixelSize refuses 0.1 and 9 as too large for millimetres but accepts zero and negative sizes,
// writing four decimals. Integer sends halves to the even neighbour (2.5 to 2, 3.5 to 4) and
// refuses 70000. Number drops the group separator in 1,234.5.
TEST_F(EntryChecks, NumbersIntegersPixelSizesAndObscuration) {
    using namespace MMTEntry;
    struct {
        Result got, want;
    } cases[] = {
        {PixelSize("0.1"), {false, "Millimeters!"}},
        {PixelSize("9"), {false, "Millimeters!"}},
        {PixelSize("0.0099"), {true, "0.0099"}},
        {PixelSize("0"), {true, "0.0000"}},
        {PixelSize("-0.02"), {true, "-0.0200"}},
        {PixelSize("abc"), {false, "Enter number..."}},
        {Obscuration("33%"), {true, "33.0%"}},
        {Obscuration(" 33 "), {true, "33.0%"}},
        {Obscuration("33%%"), {false, "Enter number..."}},
        {Integer("2.5", "##0"), {true, "2"}},
        {Integer("3.5", "##0"), {true, "4"}},
        {Integer("70000", "####0"), {false, "Integer!"}},
        {Integer("-32768", "####0"), {true, "-32768"}},
        {Integer("x", "####0"), {false, "Integer!"}},
        {Number("1,234.5", "###0.0"), {true, "1234.5"}},
        {Number("0.5", "##0.000"), {true, "0.500"}},
        {Number("", "##0.000"), {false, "Enter number..."}},
        {UpperText("  my code "), {true, "MY CODE"}},
        {PlainText("  City, State "), {true, "City, State"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got.accepted, c.want.accepted) << c.want.text.toStdString();
        EXPECT_EQ(c.got.text, c.want.text);
    }
}

// Under the German locale a comma is read as the decimal separator and written back in each
// formatted box.
TEST_F(EntryChecks, NumbersFollowTheUsersDecimalSeparator) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(MMTEntry::PixelSize("0,009").text, "0,0090");
    EXPECT_EQ(MMTEntry::Obscuration("12,5%").text, "12,5%");
    QString prompt;
    EXPECT_EQ(MMTEntry::Angle("-75,5", true, prompt).text, "-75,50000");
}

}  // namespace
