/*
 * Checks the conversions between text and single-precision floats, 16-bit integers and
 * percentages, running most tables once under a point decimal separator and once under a comma one
 * through LocaleScope. Each conversion runs while a ScriptedUi is alive, so the message boxes it
 * raises can be counted and inspected. Recovered inputs are expected to raise one advisory box,
 * while failures raise one box titled bugReportTitle(). Errors that reach the caller instead are
 * observed through errorOf, which yields the raised error number.
 */
#include <gtest/gtest.h>

#include <limits>

#include "error/korerror.h"
#include "base/stringops.h"
#include "shelltest.h"
#include "ui/scriptedui.h"

using namespace StringOps;

namespace {

// Expected for inputs with no digits: "", "abc" and "-" all raise it, reading as 1.0, or -1.0 when
// a minus leads.
const char* const kEmptyAdvisory = "Text-to-single interpreting empty string as 1.0.";
// Rows using this constant also expect the whole box text to be this prefix, the input and ">",
// and a result of 1.0.
const char* const kFailure = "Text-to-single error from string: <";

struct TextCase {
    const char* text;
    float point;            // result in a point locale
    float comma;            // result in a comma locale
    const char* message;    // the one box shown (prefix), or nullptr
};

const TextCase kTexts[] = {
    {"", 1.0f, 1.0f, kEmptyAdvisory},
    {"-", -1.0f, -1.0f, kEmptyAdvisory},
    {".", 1.0f, 1.0f, "Text-to-single interpreting '.' character as 1.0."},
    {",", 1.0f, 1.0f, "Text-to-single interpreting ',' character as 1.0."},
    {"e", 1.0f, 1.0f, "Text-to-single interpreting 'E' character as 1.0."},
    {"abc", 1.0f, 1.0f, kEmptyAdvisory},
    {"  12 px  ", 12.0f, 12.0f, nullptr},
    {"1.2.3", 1.2f, 12.0f, nullptr},
    {"1,2,3", 12.0f, 1.2f, nullptr},
    {"--5", -5.0f, -5.0f, nullptr},
    {"1e5", 100000.0f, 100000.0f, nullptr},
    {"2.5E-3", 0.0025f, 0.025f, nullptr},
    {"2,5E-3", 0.025f, 0.0025f, nullptr},
    {"1E.5", 100000.0f, 100000.0f, nullptr},
    {"1E40", 1e32f, 1e32f, nullptr},
    {"0.5E-32", 0.0f, 5e-32f, nullptr},
    {"1E-40", 1e-32f, 1e-32f, nullptr},
    {"-1E40", -1e32f, -1e32f, nullptr},
    {"5E", 1.0f, 1.0f, kFailure},
    {"1-2", 1.0f, 1.0f, kFailure},
    {"-E5", 1.0f, 1.0f, kFailure},
    {"1E99999", 1.0f, 1.0f, kFailure},
    {"99999999999E32", 1.0f, 1.0f, kFailure},
    {"1,5", 15.0f, 1.5f, nullptr},
    {"1.5", 1.5f, 15.0f, nullptr},
    {"+7%", 7.0f, 7.0f, nullptr},
};

}  // namespace

// For each locale and row, checks the value and then either no box or exactly one OK-only box
// without an icon whose text starts with the row's message.
TEST(TextToSingle, TableInBothLocales) {
    for (Sep s : {Sep::Point, Sep::Comma}) {
        LocaleScope scope(s);
        for (const auto& c : kTexts) {
            // A fresh ScriptedUi per row, so messages() holds only this conversion's boxes.
            ScriptedUi ui;
            float v = TextToSingle(QString::fromLatin1(c.text));
            EXPECT_FLOAT_EQ(v, s == Sep::Point ? c.point : c.comma) << sepName(s) << " \"" << c.text << "\"";
            auto boxes = ui.messages();
            if (!c.message) {
                EXPECT_TRUE(boxes.empty()) << sepName(s) << " \"" << c.text << "\"";
                continue;
            }
            ASSERT_EQ(boxes.size(), 1u) << sepName(s) << " \"" << c.text << "\"";
            EXPECT_TRUE(boxes[0].text.startsWith(QString::fromLatin1(c.message))) << boxes[0].text.toStdString();
            EXPECT_EQ(boxes[0].buttons, Ui::OKOnly);
            EXPECT_EQ(boxes[0].icon, Ui::NoIcon);
            // Compares pointers, so only rows built from the kFailure constant itself take this
            // branch.
            if (c.message == kFailure) {
                EXPECT_EQ(boxes[0].text, QStringLiteral("Text-to-single error from string: <") + c.text + ">");
                EXPECT_EQ(boxes[0].title, bugReportTitle());
            } else {
                // Every other message row is an advisory, whatever its text.
                EXPECT_EQ(boxes[0].title, "Korvane advisory.");
            }
        }
    }
}

TEST(TextToSingle, OverlongTextIsAFailure) {
    ScriptedUi ui;
    // 32768 characters of '1' must give the failure box and 1.0 rather than a huge number.
    EXPECT_EQ(TextToSingle(QString(32768, '1')), 1.0f);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].title, bugReportTitle());
}

// The rows fix where the output pattern changes. 123456 keeps one fraction digit, but 250000 and
// 999999 end at the separator. From 2000000 up, and for 0.00001 and below, the exponent form is
// used. 0.00002 is still written out in full.
TEST(SingleToText, PatternsByMagnitude) {
    struct {
        float v;
        const char* point;
    } cases[] = {
        {0.0f, "0.0"},          {-0.5f, "-0.5"},          {1.9999f, "1.9999"},     {12.5f, "12.5"},
        {123456.0f, "123456.0"}, {999999.0f, "999999."},   {250000.0f, "250000."},  {2000000.0f, "2.0000E+06"},
        {3e6f, "3.0000E+06"},   {0.00001f, "1.0E-05"},     {0.0000015f, "1.5E-06"}, {0.00002f, "0.00002"},
        {0.000025f, "0.000025"}, {2.0f, "2.0"},           {19.999999f, "20.0"},     {1234.5678f, "1234.568"},
        {12345.678f, "12345.68"}, {-20.0f, "-20.0"},      {1e-30f, "1.0E-30"},     {3.402823e38f, "3.4028E+38"},
    };
    for (Sep s : {Sep::Point, Sep::Comma}) {
        LocaleScope scope(s);
        for (const auto& c : cases) {
            std::string expect = c.point;
            // Comma expectations swap every point for a comma. Zero is skipped because it expects
            // "0.0" in both locales.
            if (s == Sep::Comma && c.v != 0.0f)
                for (char& ch : expect)
                    if (ch == '.') ch = ',';
            EXPECT_EQ(SingleToText(c.v).toStdString(), expect) << sepName(s) << " " << c.v;
        }
    }
    // NaN and negative infinity are written in capitals, checked here under the default locale.
    EXPECT_EQ(SingleToText(std::numeric_limits<float>::quiet_NaN()), "NAN");
    EXPECT_EQ(SingleToText(-std::numeric_limits<float>::infinity()), "-INF");
}

// With DecimalPoint::Dot, the comma locale must give exactly the text the point locale gives by
// default.
TEST(SingleToText, DotArgumentInTheCommaLocale) {
    LocaleScope scope(Sep::Comma);
    for (float v : {-0.5f, 12.5f, 1234.5678f, 999999.0f, 3e6f, 1.5e-6f, 0.0f})
        EXPECT_EQ(SingleToText(v, NumberFormat::DecimalPoint::Dot), [&] {
            // Local to the lambda. The later checks expect a comma again, so the comma locale must
            // be back in force once the lambda returns.
            LocaleScope point(Sep::Point);
            return SingleToText(v);
        }()) << v;
    EXPECT_EQ(SingleToText(12.5f, NumberFormat::DecimalPoint::Dot), "12.5");
    EXPECT_EQ(SingleToText(12.5f), "12,5");
}

TEST(SingleToText, ReadsBackThroughTextToSingle) {
    for (Sep s : {Sep::Point, Sep::Comma}) {
        LocaleScope scope(s);
        ScriptedUi ui;
        for (float v : {0.0f, 0.5f, -3.25f, 12.5f, 1234.5f, 98765.4f, 3e6f, 1.5e-6f})
            EXPECT_NEAR(TextToSingle(SingleToText(v)), v, std::abs(v) * 1e-4f) << sepName(s) << " " << v;
        // A text written by SingleToText must read back without any box in the same locale.
        EXPECT_TRUE(ui.messages().empty());
    }
}

// The rows show the rules. The text is rewritten to the clamped value, and a min above max raises
// max to min ("5" with 10..5 gives 10). In the comma locale "1.234" reads 1234. Digits are found
// inside other text ("w = -12 px" gives -12). Unreadable text returns false, empties the text and
// sets the value to 0.
TEST(TextToInteger, Cases) {
    LocaleScope scope(Sep::Comma);
    struct {
        const char* text;
        int16_t min, max;
        bool result;
        const char* textAfter;
        int16_t value;
        int16_t maxAfter;
    } cases[] = {
        {" 7 ", 8, 100, true, "8", 8, 100},
        {"abc", 8, 100, false, "", 0, 100},
        {"99999", -5, 32767, true, "32767", 32767, 32767},
        {"99999", -5, 30000, true, "30000", 30000, 30000},
        {"5", 10, 5, true, "10", 10, 10},
        {"-40000", -32768, 0, true, "-32768", -32768, 0},
        {"1.234", 0, 5000, true, "1234", 1234, 5000},
        {"w = -12 px", -100, 100, true, "-12", -12, 100},
    };
    for (const auto& c : cases) {
        ScriptedUi ui;
        QString text = QString::fromLatin1(c.text);
        // The value starts at -999 so each row shows whether it was written.
        int16_t mn = c.min, mx = c.max, value = -999;
        EXPECT_EQ(TextToInteger(text, mn, mx, value), c.result) << c.text;
        EXPECT_EQ(text, c.textAfter) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(mx, c.maxAfter) << c.text;
        EXPECT_TRUE(ui.messages().empty()) << c.text;
    }
}

// These inputs still return true, but leave the text and value untouched and raise a failure box.
TEST(TextToInteger, FailureKeepsTextAndValue) {
    for (const char* bad : {"-", "1-2"}) {
        ScriptedUi ui;
        QString text = QString::fromLatin1(bad);
        int16_t mn = 10, mx = 5, value = 77;
        EXPECT_TRUE(TextToInteger(text, mn, mx, value));
        EXPECT_EQ(text, bad);
        EXPECT_EQ(value, 77);
        EXPECT_EQ(mx, 10);  // raised before the conversion
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, QStringLiteral("Text-to-integer error from string: <") + bad + ">");
        EXPECT_EQ(ui.messages()[0].title, bugReportTitle());
    }
}

TEST(PercentText, BothDirections) {
    for (Sep s : {Sep::Point, Sep::Comma}) {
        LocaleScope scope(s);
        ScriptedUi ui;
        // A minus is not kept: "-50%" reads as 0.5.
        EXPECT_FLOAT_EQ(PercentToSingle("-50%"), 0.5f);
        EXPECT_FLOAT_EQ(PercentToSingle(" 100 % "), 1.0f);
        EXPECT_TRUE(ui.messages().empty());
        EXPECT_EQ(PercentToSingle(""), 0.0f);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, "Interpreting null string as zero (percent to single).");
        EXPECT_EQ(ui.messages()[0].title, "Korvane advisory.");
        // SingleToPercent writes one decimal with the locale's separator.
        EXPECT_EQ(SingleToPercent(0.25f), s == Sep::Point ? "25.0%" : "25,0%");
        EXPECT_EQ(SingleToPercent(1.0f), s == Sep::Point ? "100.0%" : "100,0%");
    }
    LocaleScope scope(Sep::Point);
    EXPECT_FLOAT_EQ(PercentToSingle("12.5%"), 0.125f);
    // Error 13 is the same number DigitsToSingle and FieldTextToSingle raise below.
    EXPECT_EQ(errorOf([] { PercentToSingle("1.2.3%"); }), 13);  // a mismatch reaches the caller
}

TEST(DigitsToSingle, LocaleReadingAndFailures) {
    LocaleScope scope(Sep::Point);
    EXPECT_FLOAT_EQ(DigitsToSingle("x = 120.5 px"), 120.5f);
    // The minus is dropped here too, giving 3.
    EXPECT_FLOAT_EQ(DigitsToSingle("-3"), 3.0f);
    for (const char* bad : {"", "abc", "1.2.3"}) EXPECT_EQ(errorOf([&] { DigitsToSingle(bad); }), 13) << bad;
}

// The value is read from the text before "/", and blank text gives 0 without error.
TEST(FieldTextToSingle, EitherSeparatorIsTheDecimalPoint) {
    struct {
        const char* field;
        float point;
        float comma;
    } cases[] = {
        {"                 1.5 / exposure", 1.5f, 1.5f},
        {"1,5", 1.5f, 1.0f},  // a comma locale without a point reads the fixed format, stopping at ","
        {"1.5", 1.5f, 1.5f},
        {"  -2.25E1  ", -22.5f, -22.5f},
        {"", 0.0f, 0.0f},
        {"  ", 0.0f, 0.0f},
    };
    for (Sep s : {Sep::Point, Sep::Comma}) {
        LocaleScope scope(s);
        for (const auto& c : cases)
            EXPECT_FLOAT_EQ(FieldTextToSingle(c.field), s == Sep::Point ? c.point : c.comma)
                << sepName(s) << " \"" << c.field << "\"";
    }
    // An 80-column card: only its last 70 characters, up to the comment, are the value.
    LocaleScope scope(Sep::Point);
    // "EXPTIME = " and the value right-aligned in 20 columns, then the comment, padded to 80
    // columns.
    QString card = QStringLiteral("EXPTIME = %1 / seconds 2").arg(QStringLiteral("120.0"), 20).leftJustified(80);
    EXPECT_FLOAT_EQ(FieldTextToSingle(card), 120.0f);
    EXPECT_EQ(errorOf([] { FieldTextToSingle("1,234.5"); }), 13);  // two separators
}
