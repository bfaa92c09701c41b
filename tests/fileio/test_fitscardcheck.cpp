// Which header lines can stand in a FITS file as they are, and the reason
// given for each that cannot.
#include <gtest/gtest.h>

#include "fileio/fitscardcheck.h"

using FileIO::FITSCardFault;

namespace {

// Each keyword-character refusal below ends with this rule, after it names the keyword and the
// character at fault.
const QString kKeywordRule = QStringLiteral("a keyword is one to eight of A-Z, 0-9, \"-\" and \"_\"");
// %1 takes the value text exactly as it follows the "=", e.g. "12.5e3xyz" for the NUMKEY line.
const QString kNotAValue = QStringLiteral("its value %1 is not a quoted text, a number, a complex pair, T or F");

TEST(FITSCardCheck, CardsFITSAllowsPass) {
    // Every line here must give no fault: logical, integer, E- or D-exponent, dotted, complex,
    // empty and quoted values, doubled quotes inside text, a "/" right after the quote, CONTINUE
    // and HIERARCH cards, free text after COMMENT, HISTORY or a blank keyword, an empty line, and
    // pointing keys such as RA, DEC and PA, which pass while FL, XPIXSZ and ASTRMETA are refused
    // below.
    const char* accepted[] = {
        "FLAG    =                    T / logical",
        "FLAG    = F",
        "GAIN    =                  1.5 / e-/ADU",
        "NUMKEY  =               12.5E3 / upper-case exponent",
        "DEXP    = -1.5D-03",
        "INT     = +42",
        "BIG     = 123456789012345678901234567890",
        "LEADDOT = .5",
        "TRAILDOT= 5.",
        "CPLX    = (1.5, -2.0E1) / complex pair",
        "CPLXI   = (1,2)",
        "UNDEF   =",
        "UNDEFC  =                      / a comment and no value",
        "OBJECT  = 'O''Brien field / north'",
        "OBSERVAT= 'Obs' / my comment",
        "EMPTY   = ''",
        "QUOTES  = ''''",
        "NOSLASH = 'a'/c",
        "DATE-OBS= '2010-12-31T23:59:59'",
        "MY_KEY-2= 'x'",
        "CONTINUE  'the rest of a long text&'",
        "HIERARCH ESO DET GAIN = 1.5",
        "GAIN    =1.5",
        "COMMENT   anything at all: 'odd = , low",
        "HISTORY x=1 low'",
        "        a card with a blank keyword",
        "",
        "EXTEND  =                    T",
        "BLANK   =               -32768",
        "CHECKSUM= 'hcHjjc9ghcEghc9g'   / HDU checksum",
        // The pointing a file without an accepted solution keeps.
        "RA      =           83.8220833 / [deg] telescope pointing",
        "DEC     = '-05:23:28'",
        "RA0     =                 83.8",
        "DEC0    =                 -5.4",
        "PA      =                 12.5 / position angle",
    };
    // An empty QString means the card may stand as it is; the streamed line names the card that
    // failed.
    for (const char* line : accepted) EXPECT_EQ(FITSCardFault(line), QString()) << line;
    // A whole card: 80 columns, trailing blanks beyond them are no text.
    EXPECT_EQ(FITSCardFault(QString("COMMENT ").leftJustified(80, 'x')), QString());
    // "HISTORY x" padded with blanks to 90 columns passes, while 81 characters of text below are
    // refused, so only trailing blanks may run past column 80.
    EXPECT_EQ(FITSCardFault(QString("HISTORY x").leftJustified(90, ' ')), QString());
}

// Each reason is compared whole, so any change to a message in FITSCardFault must be made here
// too; a specific reason is expected where one applies, as "1,5" is refused for its comma and
// "12.5e3" for its lower-case e, while "12.5e3xyz" gets the general not-a-value text.
TEST(FITSCardCheck, OtherLinesAreRefusedWithTheirReason) {
    const struct {
        QString line, reason;
    } refused[] = {
        {"GAIN    = abc / not a number", kNotAValue.arg("abc")},
        {"NUMKEY  =            12.5e3xyz / bad number", kNotAValue.arg("12.5e3xyz")},
        {"RDNOISE = 12.3.4", kNotAValue.arg("12.3.4")},
        {"FLAG2   = maybe", kNotAValue.arg("maybe")},
        {"FLAG3   = t", kNotAValue.arg("t")},
        {"CPLX    = (1.5, )", kNotAValue.arg("(1.5, )")},
        {"GAIN    = 1,5", "its value 1,5 is not a number: the decimal point is \".\""},
        {"NUMKEY  = 12.5e3", "its value 12.5e3 is not a number: the exponent letter is E or D, in upper case"},
        {"BADQUOTE= 'unterminated", "its text has no closing quote"},
        {"BADQUOTE= 'it''s", "its text has no closing quote"},
        {"ODDSTR  = 'abc'  xyz / c", "\"xyz / c\" follows the closing quote of its text; only a \"/\" and a comment may"},
        {"mykey   = 'lower case keyword'", "its keyword \"mykey\" holds \"m\"; " + kKeywordRule},
        {"low     = 1", "its keyword \"low\" holds \"l\"; " + kKeywordRule},
        {"A B     = 2", "its keyword \"A B\" holds a blank; " + kKeywordRule},
        {"GAIN.2  = 2", "its keyword \"GAIN.2\" holds \".\"; " + kKeywordRule},
        {" GAIN   = 2", "its keyword must begin in column 1"},
        {"LONGKEYWD= 42", "its keyword LONGKEYWD is longer than eight characters"},
        {"longkeyword = 'x'", "its keyword longkeyword is longer than eight characters"},
        {"GAIN = 1.5", "the \"=\" after its keyword GAIN must stand in column 9"},
        {"AB=5", "the \"=\" after its keyword AB must stand in column 9"},
        {"NAXIS1  =                  512", "the program writes NAXIS1 itself, from the image"},
        {"XPIXSZ  = 5.4", "the program writes XPIXSZ itself, from the image"},
        {"END", "the program writes END itself, from the image"},
        {"FL      =               1000.0", "the program writes FL itself, from the image"},
        {"ASTRMETA=                  0.5", "the program writes ASTRMETA itself, from the image"},
        {QString("COMMENT ").leftJustified(81, 'x'), "it is longer than 80 characters"},
        {QString::fromUtf8("OBJECT  = 'Caf\u00e9'"),
         QString::fromUtf8("it holds the character \"\u00e9\" (U+00E9); a FITS header holds printable ASCII characters only")},
        {"COMMENT a\ttab", "it holds the character U+0009; a FITS header holds printable ASCII characters only"},
    };
    // The line is converted with toStdString so the failure message shows which card gave the
    // wrong reason.
    for (const auto& r : refused) EXPECT_EQ(FITSCardFault(r.line), r.reason) << r.line.toStdString();
}

}  // namespace
