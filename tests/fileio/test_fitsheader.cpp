// The header card collection: what each card sets, the 361-card limit, the
// validity rule and the printable header.
#include <gtest/gtest.h>

#include "fileio/clsfitsheader.h"

namespace {

// Pads or cuts text to exactly 80 columns with spaces, because the header accepts only 80-column
// records; passing true to leftJustified cuts longer text rather than letting it run past 80.
QString card(const QString& text) { return text.leftJustified(80, QLatin1Char(' '), true); }

// A header fed card by card until it ends, as the document feeds it.
clsFITSHeader header(const QStringList& cards) {
    // Stops offering cards once FoundEnd is set, as a file reader would; SimpleAndEndRules relies
    // on this when a SIMPLE card after END is neither read nor counted.
    clsFITSHeader h;
    for (const auto& c : cards) {
        if (h.FoundEnd()) break;
        h.AddHeaderLine(card(c));
    }
    return h;
}

// A minimal valid two-dimensional image header of six cards, END included. The Validity test edits
// or extends these cards one at a time.
const QStringList kImage = {
    "SIMPLE  =                    T / file does conform to FITS standard",
    "BITPIX  =                   16 / number of bits per data pixel",
    "NAXIS   =                    2 / number of data axes",
    "NAXIS1  =                  765 / length of data axis 1",
    "NAXIS2  =                  510 / length of data axis 2",
    "END",
};

}  // namespace

// Bscale starts at 1, the identity scale, while every other numeric field starts at 0. An empty
// header is neither ended nor valid, and it prints as an empty string.
TEST(FITSHeader, StartsEmptyWithBscaleOne) {
    clsFITSHeader h;
    EXPECT_FALSE(h.Simple());
    EXPECT_EQ(h.Bitpix(), 0);
    EXPECT_EQ(h.Naxis(), 0);
    EXPECT_EQ(h.Naxis3(), 0);
    EXPECT_EQ(h.Bzero(), 0.0f);
    EXPECT_EQ(h.Bscale(), 1.0f);
    EXPECT_FALSE(h.FoundEnd());
    EXPECT_EQ(h.NumberOfHeaderLines(), 0);
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(h.ReturnPrintableHeader(), "");
}

// Each held card prints as its 80 columns plus CR LF, so the six cards here give 6 * 82 = 492
// characters. END is held and printed as the last card.
TEST(FITSHeader, ATwoDimensionalHeaderIsReadAndValid) {
    auto h = header(kImage);
    EXPECT_TRUE(h.Simple());
    EXPECT_EQ(h.Bitpix(), 16);
    EXPECT_EQ(h.Naxis(), 2);
    EXPECT_EQ(h.Naxis1(), 765);
    EXPECT_EQ(h.Naxis2(), 510);
    EXPECT_TRUE(h.FoundEnd());
    EXPECT_EQ(h.NumberOfHeaderLines(), 6);
    EXPECT_TRUE(h.IsValid());
    QString printable = h.ReturnPrintableHeader();
    EXPECT_EQ(printable.size(), 6 * 82);
    EXPECT_TRUE(printable.startsWith(card(kImage[0]) + "\r\n"));
    EXPECT_TRUE(printable.endsWith(card("END") + "\r\n"));
}

// Each case offers a single card to a fresh header and reads back only the named field. A card is
// counted even when it sets a field, so each case holds one line.
TEST(FITSHeader, EachKeywordSetsItsField) {
    struct Case {
        QString card;
        const char* field;
        double value;
    };
    const Case cases[] = {
        {"BITPIX  =                  -32", "Bitpix", -32},
        {"NAXIS   =                    3", "Naxis", 3},
        {"NAXIS3  =                    3", "Naxis3", 3},
        {"naxis1  =                   12", "Naxis1", 12},      // keywords compare upper-cased
        {"NAXIS2  =                  2.5", "Naxis2", 2},       // halves round to even
        {"NAXIS2  =                  3.5", "Naxis2", 4},
        {"NAXIS1  =                1.2E2", "Naxis1", 120},
        {"BZERO   =                32768", "Bzero", 32768},
        {"BSCALE  =      1.5D0", "Bscale", 1.5},               // FITS D exponent
        {"BZERO   =                 -0.1", "Bzero", double(-0.1f)},
        {"BSCALE  =                 +2.0", "Bscale", 2},
        // Free-format values the fixed columns would miss.
        {"NAXIS1  = 2 / width", "Naxis1", 2},
        {"NAXIS1  =                      1024 / value beyond column 30", "Naxis1", 1024},
        {"BZERO   = 32768.0/no blank before the comment", "Bzero", 32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card.toStdString());
        clsFITSHeader h;
        h.AddHeaderLine(card(c.card));
        std::string f = c.field;
        // Picks the getter by field name, so one table can cover integer and float fields; the
        // result is widened to double for the compare.
        double got = f == "Bitpix" ? h.Bitpix() : f == "Naxis" ? h.Naxis() : f == "Naxis1" ? h.Naxis1()
                   : f == "Naxis2" ? h.Naxis2() : f == "Naxis3" ? h.Naxis3() : f == "Bzero" ? h.Bzero()
                   : h.Bscale();
        // The compare is exact, so rounding matters: NAXIS2 2.5 gives 2 and 3.5 gives 4 (halves to
        // even). BZERO -0.1 is held as a float, so the case expects double(-0.1f), not -0.1.
        EXPECT_EQ(got, c.value);
        EXPECT_EQ(h.NumberOfHeaderLines(), 1);
    }
}

// A value that fails to parse leaves the field's earlier value, and the card is still held. The
// rejected values are text, 40000 (above the 16-bit maximum of 32767), no value, inf, a quoted
// string, 1.0E99 (above the 32-bit float maximum of about 3.4E38) and a doubled sign.
TEST(FITSHeader, AValueThatDoesNotParseKeepsTheFieldAndTheCard) {
    const QString cards[] = {
        "NAXIS1  =                  abc",
        "NAXIS1  =                40000",  // beyond 16 bits
        "NAXIS1  =",
        "NAXIS1  =                  inf",
        "NAXIS1  = 'text'",
        "BSCALE  =               1.0E99",  // beyond a 32-bit float
        "BSCALE  =                 ++1",
    };
    for (const auto& c : cards) {
        SCOPED_TRACE(c.toStdString());
        clsFITSHeader h;
        h.AddHeaderLine(card("NAXIS1  =                    7"));
        h.AddHeaderLine(card(c));
        // Proves a failed card does not stop reading: the card after it still sets NAXIS2.
        h.AddHeaderLine(card("NAXIS2  =                    9"));  // reading goes on
        EXPECT_EQ(h.Naxis1(), 7);
        EXPECT_EQ(h.Bscale(), 1.0f);
        EXPECT_EQ(h.Naxis2(), 9);
        EXPECT_EQ(h.NumberOfHeaderLines(), 3);
    }
}

// SIMPLE is true only for an exact upper-case T, and a later SIMPLE card overrides an earlier one.
// END is recognised in any case, and the helper stops feeding cards after it.
TEST(FITSHeader, SimpleAndEndRules) {
    struct Case {
        QStringList cards;
        bool simple;
        bool ended;
        int16_t count;
    };
    const Case cases[] = {
        {{"SIMPLE  =                    T"}, true, false, 1},
        {{"SIMPLE  =                    t"}, false, false, 1},                 // the value compares exactly
        {{"SIMPLE  =                    T", "SIMPLE  =                    F"}, false, false, 2},  // last one wins
        {{"SIMPLE  = 'T'"}, false, false, 1},
        {{"end"}, false, true, 1},                                              // lower-case END ends
        {{"END     ", "SIMPLE  =                    T"}, false, true, 1},      // the caller stops at END
    };
    for (const auto& c : cases) {
        auto h = header(c.cards);
        EXPECT_EQ(h.Simple(), c.simple) << c.cards.join("|").toStdString();
        EXPECT_EQ(h.FoundEnd(), c.ended);
        EXPECT_EQ(h.NumberOfHeaderLines(), c.count);
    }
    // A record of the wrong length is ignored, END or not.
    clsFITSHeader h;
    // Lengths 79, 81 and 0 are all refused, even for END, so only an exact 80-column record is
    // held.
    for (int len : {79, 81, 0}) h.AddHeaderLine(QString("END").leftJustified(len, ' '));
    EXPECT_FALSE(h.FoundEnd());
    EXPECT_EQ(h.NumberOfHeaderLines(), 0);
}

// At most 361 cards are held. The 362nd offer is dropped and also sets FoundEnd, so a reading loop
// stops there; 361 cards alone do not set it. The printed size follows the held count, for example
// 361 * 82 = 29602.
TEST(FITSHeader, AtMost361CardsAreHeld) {
    const std::pair<int, int> cases[] = {{360, 360}, {361, 361}, {362, 361}, {400, 361}};
    for (const auto& [offered, held] : cases) {
        SCOPED_TRACE(offered);
        clsFITSHeader h;
        for (int i = 0; i < offered; ++i) h.AddHeaderLine(card(QString("COMMENT %1").arg(i)));
        EXPECT_EQ(h.NumberOfHeaderLines(), held);
        EXPECT_EQ(h.FoundEnd(), offered > 361);
        EXPECT_EQ(h.ReturnPrintableHeader().size(), held * 82);
    }
    // The offer that hits the limit is dropped even when it is END.
    clsFITSHeader h;
    // The 361 cards fill the header, so the END offered next is dropped; FoundEnd is still set,
    // but no END card is printed.
    for (int i = 0; i < 361; ++i) h.AddHeaderLine(card("COMMENT"));
    h.AddHeaderLine(card("END"));
    EXPECT_TRUE(h.FoundEnd());
    EXPECT_FALSE(h.ReturnPrintableHeader().contains("END"));
}

TEST(FITSHeader, Validity) {
    // An empty prefix inserts the replacement just before END; any other prefix replaces each card
    // that starts with it. "NAXIS   " keeps its spaces so that NAXIS1 and NAXIS2 are not matched.
    auto with = [](const QString& replaced, const QString& replacement) {
        QStringList cards = kImage;
        if (replaced.isEmpty()) cards.insert(cards.size() - 1, replacement);
        else
            for (auto& c : cards)
                if (c.startsWith(replaced)) c = replacement;
        return header(cards).IsValid();
    };
    struct Case {
        const char* what;
        QString replaced;
        QString replacement;
        bool valid;
    };
    // BITPIX 24 is refused while -64 is accepted; NAXIS must be 1 to 3 and NAXIS3 may be 3 but not
    // 4. A zero NAXIS1, a missing NAXIS2 card or SIMPLE F makes the header invalid, while a
    // missing END does not.
    const Case cases[] = {
        {"plain two-dimensional", "", "OBJECT  = 'M 42'", true},
        {"NAXIS 1 with a positive NAXIS2 card", "NAXIS   ", "NAXIS   =                    1", true},
        {"NAXIS 3 with three planes", "", "NAXIS3  =                    3", true},
        {"BITPIX 24", "BITPIX", "BITPIX  =                   24", false},
        {"BITPIX -64", "BITPIX", "BITPIX  =                  -64", true},
        {"NAXIS3 4", "", "NAXIS3  =                    4", false},
        {"NAXIS 0", "NAXIS   ", "NAXIS   =                    0", false},
        {"NAXIS 4", "NAXIS   ", "NAXIS   =                    4", false},
        {"no NAXIS2", "NAXIS2", "COMMENT", false},
        {"NAXIS1 0", "NAXIS1", "NAXIS1  =                    0", false},
        {"SIMPLE F", "SIMPLE", "SIMPLE  =                    F", false},
        {"no END still valid", "END", "COMMENT", true},
    };
    for (const auto& c : cases) EXPECT_EQ(with(c.replaced, c.replacement), c.valid) << c.what;
    // Unlike the case "NAXIS 1 with a positive NAXIS2 card", this one-axis header has no NAXIS2
    // card, and so it is not valid.
    clsFITSHeader one;
    for (const auto& c : {"SIMPLE  =                    T", "BITPIX  =                    8",
                          "NAXIS   =                    1", "NAXIS1  =                   10"})
        one.AddHeaderLine(card(c));
    EXPECT_FALSE(one.IsValid());  // one axis but no NAXIS2 card
}

// Cards are stored verbatim: the inner and trailing spaces of HISTORY and the "/" inside a quoted
// OBJECT value come back unchanged in the printed header.
TEST(FITSHeader, CardsAreHeldExactlyAsOffered) {
    clsFITSHeader h;
    QString odd = card("HISTORY   spaces kept   ");
    h.AddHeaderLine(odd);
    QString quoted = card("OBJECT  = 'NGC 1/2 '         / slash inside the text");
    h.AddHeaderLine(quoted);
    EXPECT_EQ(h.ReturnPrintableHeader(), odd + "\r\n" + quoted + "\r\n");
}
