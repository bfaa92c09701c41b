/*
 * Tests NumberFormat's formatting and parsing in both a point locale and a comma locale, switched
 * by LocaleScope from shelltest.h. Format with a picture string is driven by the kPictures table,
 * where each case lists the text expected in each locale. DecimalPoint::Dot must give the point
 * text in either locale. General and Str produce free-form text, while LocaleToDouble, CSng, CInt,
 * Val, UserVal and BoxText read text back. Some readers follow the user's separator and others
 * ignore it, as each test shows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "error/korerror.h"
#include "base/numberformat.h"
#include "shelltest.h"

using namespace NumberFormat;

namespace {

struct PictureCase {
    double value;
    // Picks the float overload, whose rounding starts from the Single's 7 significant digits.
    bool single;         // formatted as a Single (7 significant digits)
    const char* picture;
    const char* point;   // in a point locale
    const char* comma;   // in a comma locale
};

// Pictures follow VB-style rules: "0" forces a digit, "#" shows one only when needed, "," groups
// or scales, "%" multiplies by 100, E± adds an exponent, ";" separates sections for positive,
// negative and zero, and quotes hold literal text. A value that rounds to zero loses its minus
// sign, as -0.001 with "0.00" shows.
const PictureCase kPictures[] = {
    {12.345678, false, "0.000", "12.346", "12,346"},
    {0.5, false, "#0.00", "0.50", "0,50"},
    {0.5, false, "#.00", ".50", ",50"},
    {1.0, false, "0.###", "1.", "1,"},
    {1.25, false, "0.###", "1.25", "1,25"},
    {0.05, false, "0.0#", "0.05", "0,05"},
    {0.1, false, "0.0#", "0.1", "0,1"},
    {9.999, false, "0.00", "10.00", "10,00"},
    {5, false, "000#", "0005", "0005"},
    {5, false, "#0", "5", "5"},
    {0, false, "#", "", ""},
    {1234567.891, false, "##,##0", "1,234,568", "1.234.568"},
    {1234.5, false, "0,000.00", "1,234.50", "1.234,50"},
    {12345, false, "0,", "12", "12"},
    {0.1234, false, "###0.00%", "12.34%", "12,34%"},
    {3e6, true, "0.0000E+00", "3.0000E+06", "3,0000E+06"},
    {0.0000015, true, "0.0###E+00", "1.5E-06", "1,5E-06"},
    {1234.5, false, "0.00E-00", "1.23E03", "1,23E03"},
    {0, false, "0.0000E+00", "0.0000E+00", "0,0000E+00"},
    {99999.6, false, "0.0E+00", "1.0E+05", "1,0E+05"},
    {2.675, true, "0.00", "2.68", "2,68"},        // from the Single's 7 digits, not its binary value
    {2.675, false, "0.00", "2.68", "2,68"},
    {999999.5, true, "#000000.", "1000000.", "1000000,"},
    {250000, true, "#000000.", "250000.", "250000,"},
    {12.5, false, "##0.0 ", "12.5 ", "12,5 "},
    {-1.5, false, "0.0", "-1.5", "-1,5"},
    {-0.001, false, "0.00", "0.00", "0,00"},
    {-5, false, "$0", "-$5", "-$5"},
    {-5, false, "0;(0)", "(5)", "(5)"},
    {0, false, "0;(0);\"zero\"", "zero", "zero"},
    {7, false, "0\" px\"", "7 px", "7 px"},
    {1e20, false, "0", "100000000000000000000", "100000000000000000000"},
    {0.125, false, "Fixed", "0.13", "0,13"},
    {1234.5, false, "Standard", "1,234.50", "1.234,50"},
    {0.5, false, "", "0.5", "0,5"},
};

// The stored double is narrowed to float only for single cases, so both overloads are tested on
// the same value.
std::string fmt(const PictureCase& c) {
    QString p = QString::fromLatin1(c.picture);
    return (c.single ? Format(static_cast<float>(c.value), p) : Format(c.value, p)).toStdString();
}

}  // namespace

TEST(NumberFormat, PicturesInBothLocales) {
    for (Sep s : {Sep::Point, Sep::Comma}) {
        // The scope puts the previous locale back after each pass.
        LocaleScope scope(s);
        for (const auto& c : kPictures)
            EXPECT_EQ(fmt(c), s == Sep::Point ? c.point : c.comma)
                << sepName(s) << " locale, " << c.value << " with \"" << c.picture << "\"";
    }
}

TEST(NumberFormat, DotArgumentGivesThePointTextInEitherLocale) {
    for (Sep s : {Sep::Point, Sep::Comma}) {
        LocaleScope scope(s);
        for (const auto& c : kPictures) {
            const QString p = QString::fromLatin1(c.picture);
            const QString text = c.single ? Format(static_cast<float>(c.value), p, DecimalPoint::Dot)
                                          : Format(c.value, p, DecimalPoint::Dot);
            EXPECT_EQ(text.toStdString(), c.point) << sepName(s) << " locale, \"" << c.picture << "\"";
        }
        // General also takes DecimalPoint::Dot, and a float keeps 7 significant digits there too.
        EXPECT_EQ(General(0.35f, DecimalPoint::Dot), "0.35");
        EXPECT_EQ(General(12345678.0f, DecimalPoint::Dot), "1.234568E+07");
        EXPECT_EQ(General(1.0 / 3.0, DecimalPoint::Dot), "0.333333333333333");
        EXPECT_EQ(Format(18.5f, "#0.00", DecimalPoint::Dot), "18.50");
        // The default stays the user's separator.
        EXPECT_EQ(General(0.35f), s == Sep::Point ? "0.35" : "0,35");
    }
}

TEST(NumberFormat, NonFiniteValues) {
    // Non-finite values ignore the picture and give upper-case words.
    EXPECT_EQ(Format(std::numeric_limits<double>::quiet_NaN(), "0.00"), "NAN");
    EXPECT_EQ(Format(-std::numeric_limits<float>::infinity(), "0.00"), "-INF");
    EXPECT_EQ(General(std::numeric_limits<float>::quiet_NaN()), "NAN");
}

TEST(NumberFormat, IntegersFormatExactly) {
    // Integer overloads take the same pictures, and the sign goes ahead of padded zeros.
    EXPECT_EQ(Format(7, "000#"), "0007");
    EXPECT_EQ(Format(int16_t(-12), "0000"), "-0012");
    EXPECT_EQ(General(int64_t(1234567890123)), "1234567890123");
}

TEST(NumberFormat, GeneralText) {
    struct {
        float v;
        const char* point;
        const char* comma;
    } singles[] = {
        {0.5f, "0.5", "0,5"},          {1000.0f, "1000", "1000"},  {6.0f, "6", "6"},
        {-2.0f, "-2", "-2"},           {0.1f, "0.1", "0,1"},        {0.0001f, "0.0001", "0,0001"},
        {0.00001f, "1E-05", "1E-05"},  {1234567.0f, "1234567", "1234567"},
        {12345678.0f, "1.234568E+07", "1,234568E+07"},          {0.0f, "0", "0"},
        {1e20f, "1E+20", "1E+20"},     {0.35f, "0.35", "0,35"},
    };
    for (Sep s : {Sep::Point, Sep::Comma}) {
        LocaleScope scope(s);
        for (const auto& c : singles)
            EXPECT_EQ(General(c.v).toStdString(), s == Sep::Point ? c.point : c.comma) << sepName(s) << " " << c.v;
    }
    LocaleScope scope(Sep::Point);
    // A double keeps 15 significant digits and switches to exponent form at 1e15.
    EXPECT_EQ(General(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(General(123456789012345.0), "123456789012345");
    EXPECT_EQ(General(1e15), "1E+15");
}

TEST(NumberFormat, StrReservesTheSignPlaceAndAlwaysUsesThePoint) {
    for (Sep s : {Sep::Point, Sep::Comma}) {
        LocaleScope scope(s);
        // Non-negative values get a leading space where the sign would go, and the separator is
        // always ".".
        EXPECT_EQ(Str(32760), " 32760");
        EXPECT_EQ(Str(-5), "-5");
        EXPECT_EQ(Str(2.5f), " 2.5");
        EXPECT_EQ(Str(-0.25), "-0.25");
        EXPECT_EQ(Str(0.0f), " 0");
    }
}

TEST(NumberFormat, LocaleConversion) {
    struct {
        const char* text;
        Conversion point;
        double pointValue;
        Conversion comma;
        double commaValue;
    } cases[] = {
        {"1.5", Conversion::Ok, 1.5, Conversion::Ok, 15},
        {"1,5", Conversion::Ok, 15, Conversion::Ok, 1.5},
        {"  12 ", Conversion::Ok, 12, Conversion::Ok, 12},
        {"+3", Conversion::Ok, 3, Conversion::Ok, 3},
        {"-2.5E2", Conversion::Ok, -250, Conversion::Ok, -2500},
        {"1,234.5", Conversion::Ok, 1234.5, Conversion::Mismatch, 0},
        {"1.5,3", Conversion::Mismatch, 0, Conversion::Ok, 15.3},
        {"-", Conversion::Mismatch, 0, Conversion::Mismatch, 0},
        {"1-2", Conversion::Mismatch, 0, Conversion::Mismatch, 0},
        {"", Conversion::Mismatch, 0, Conversion::Mismatch, 0},
        {"5E", Conversion::Mismatch, 0, Conversion::Mismatch, 0},
        {"1e400", Conversion::Overflow, 0, Conversion::Overflow, 0},
    };
    for (Sep s : {Sep::Point, Sep::Comma}) {
        LocaleScope scope(s);
        for (const auto& c : cases) {
            double v = -99;
            Conversion r = LocaleToDouble(QString::fromLatin1(c.text), v);
            Conversion expect = s == Sep::Point ? c.point : c.comma;
            EXPECT_EQ(int(r), int(expect)) << sepName(s) << " \"" << c.text << "\"";
            // The value is checked only when both sides agree on Ok, since failed conversions give
            // no defined value.
            if (r == Conversion::Ok && expect == Conversion::Ok) {
                EXPECT_DOUBLE_EQ(v, s == Sep::Point ? c.pointValue : c.commaValue) << sepName(s) << " " << c.text;
            }
        }
    }
}

TEST(NumberFormat, ConversionsRaiseVbErrors) {
    LocaleScope scope(Sep::Point);
    // Text that is not a number raises error 13, and a value too big for the type raises error 6.
    EXPECT_EQ(errorOf([] { CSng("abc"); }), 13);
    EXPECT_EQ(errorOf([] { CSng("1e39"); }), 6);
    EXPECT_EQ(errorOf([] { CInt("40000"); }), 6);
    // CInt rounds halves to even: 2.5 goes to 2, 3.5 to 4 and -2.5 to -2.
    EXPECT_EQ(CInt("2.5"), 2);
    EXPECT_EQ(CInt("3.5"), 4);
    EXPECT_EQ(CInt("-2.5"), -2);
    EXPECT_FLOAT_EQ(CSng("0.1"), 0.1f);
}

TEST(NumberFormat, FixedFormatReadingIgnoresTheLocale) {
    for (Sep s : {Sep::Point, Sep::Comma}) {
        LocaleScope scope(s);
        struct {
            const char* text;
            double value;
        } cases[] = {
            {"  1 2 3", 123}, {"1,5", 1},      {"-1.5D2", -150}, {"1.5e-1x", 0.15}, {"abc", 0},
            {"\t7", 7},       {".5", 0.5},     {"1.2.3", 1.2},   {"+4", 4},         {"", 0},
            {"12E", 12},      {"- 3 .5", -3.5},
        };
        for (const auto& c : cases)
            EXPECT_DOUBLE_EQ(Val(QString::fromLatin1(c.text)), c.value) << sepName(s) << " \"" << c.text << "\"";
    }
}

// A "." box default in the user's locale with its own digits; anything that
// is not such a default stays as it is.
TEST(NumberFormat, BoxTextKeepsTheDigitsOfADefault) {
    struct {
        const char* text;
        const char* point;
        const char* comma;
    } cases[] = {
        {"1.00", "1.00", "1,00"},     {"0.010", "0.010", "0,010"}, {"1000.0", "1000.0", "1000,0"},
        {"00.000", "00.000", "00,000"}, {"-2.5", "-2.5", "-2,5"},  {".5", ".5", ",5"},
        {"1000", "1000", "1000"},     {"1.", "1.", "1."},          {"1.5E-03", "1.5E-03", "1,5E-03"},
        {"8.8e9", "8.8e9", "8,8e9"},  {"1.5E", "1.5E", "1.5E"},    {"2E5", "2E5", "2E5"},
        {"1.2.3", "1.2.3", "1.2.3"},  {"±10", "±10", "±10"},       {"", "", ""},
        {"+1.5", "+1.5", "+1.5"},     {"65535.0", "65535.0", "65535,0"},
    };
    for (Sep s : {Sep::Point, Sep::Comma}) {
        LocaleScope scope(s);
        for (const auto& c : cases) {
            const QString text = BoxText(QString::fromUtf8(c.text));
            EXPECT_EQ(text.toStdString(), s == Sep::Point ? c.point : c.comma) << sepName(s) << " \"" << c.text << "\"";
            // A default it rewrites reads back as the number it meant.
            double v = 0;
            // Only the texts it rewrites are read back. They must parse in the current locale to
            // the same value Val reads from the original text.
            if (qstrcmp(c.point, c.comma) != 0) {
                ASSERT_EQ(LocaleToDouble(text, v), Conversion::Ok) << sepName(s) << " \"" << c.text << "\"";
                EXPECT_DOUBLE_EQ(v, Val(QString::fromUtf8(c.text))) << sepName(s) << " \"" << c.text << "\"";
            }
        }
    }
}

// Val's leading number with the user's separator as its point: Val itself
// under a decimal point.
TEST(NumberFormat, UserValReadsTheLeadingNumberWithTheUsersSeparator) {
    struct {
        const char* text;
        double point, comma;
    } cases[] = {
        {"2,5", 2, 2.5},   {"2.5", 2.5, 2},     {"12,5x", 12, 12.5}, {"", 0, 0},
        {"abc", 0, 0},     {"-0,128", -0, -0.128}, {" 1 2,5", 12, 12.5}, {"1.5E2", 150, 1},
        {"1,5E2", 1, 150}, {"1.234,5", 1.234, 1},
    };
    for (Sep s : {Sep::Point, Sep::Comma}) {
        LocaleScope scope(s);
        for (const auto& c : cases) {
            const QString text = QString::fromLatin1(c.text);
            EXPECT_DOUBLE_EQ(UserVal(text), s == Sep::Point ? c.point : c.comma)
                << sepName(s) << " \"" << c.text << "\"";
            // In the point locale UserVal and Val must agree exactly.
            if (s == Sep::Point) EXPECT_DOUBLE_EQ(UserVal(text), Val(text)) << c.text;
        }
    }
}
