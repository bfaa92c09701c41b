// World-coordinate cards among the other cards: which keywords they are, how
// a whole-pixel shift moves their reference pixels and when they go.
#include <gtest/gtest.h>

#include "fileio/ccdimage.h"
#include "fileio/worldcoords.h"

namespace {

using FileIO::Card80;

// Builds each card through Card80, the same form the functions under test produce, so the equality
// checks below compare whole cards.
QString wcsCard(const char* text) { return Card80(QString::fromLatin1(text)); }

}  // namespace

// Cards print as text in failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TEST(WorldCoords, KnowsTheStandardKeywordsAndNoOthers) {
    // Accepted names include an alternate-system letter after the axis (CTYPE2A, CRPIX2Z, CD2_1B,
    // WCSNAMEA), SIP orders and coefficients (A_0_2, AP_3_0), and IRAF's LTV and LTM cards.
    const char* const wcs[] = {"WCSAXES", "WCSAXESB", "CTYPE1", "CTYPE2A", "CUNIT1", "CRPIX1", "CRPIX2Z", "CRVAL1",
                               "CDELT2", "CROTA2", "CD1_1", "CD2_1B", "PC1_2", "PV2_1", "PS1_0A", "LONPOLE",
                               "LATPOLEC", "WCSNAME", "WCSNAMEA", "CNAME1", "CRDER1", "CSYER2", "A_ORDER", "B_ORDER",
                               "AP_ORDER", "BP_ORDER", "A_0_2", "B_1_1", "AP_3_0", "BP_0_1", "A_DMAX", "B_DMAX",
                               "LTV1", "LTV2", "LTM1_1", "LTM2_2"};
    // Each keyword is padded to the 8-column keyword field and given "= 1" so that it reads as a
    // value card. Streaming k names the keyword that failed.
    for (const char* k : wcs)
        EXPECT_TRUE(FileIO::IsWorldCoordinateCard(QString::fromLatin1(k).leftJustified(8) + "= 1")) << k;
    // Near misses must be rejected: CROTA2A has an alternate letter, CTYPE and CD1 lack their axis
    // indices, A_ORDERX and CRPIX1AB carry extra characters, and AP_DMAX is not among the accepted
    // DMAX names.
    const char* const others[] = {"RA", "DEC", "PA", "OBJCTRA", "OBJCTDEC", "EQUINOX", "RADESYS", "DATE-OBS",
                                  "ASTROMET", "ASTRMETA", "XPIXSZ", "FOCALLEN", "CROTA2A", "CTYPE", "CD1",
                                  "A_ORDERX", "AP_DMAX", "CRPIX1AB", "COMMENT", "HISTORY", "CONTINUE"};
    for (const char* k : others)
        EXPECT_FALSE(FileIO::IsWorldCoordinateCard(QString::fromLatin1(k).leftJustified(8) + "= 1")) << k;
}

TEST(WorldCoords, DropTakesTheCardsWithTheirContinuationsAndKeepsTheRest) {
    QStringList cards{wcsCard("RA      =            83.822083 / [deg] telescope pointing"),
                      wcsCard("CTYPE1  = 'RA---TAN-SIP'"),
                      wcsCard("WCSNAME = 'a name that goes on&'"),
                      wcsCard("CONTINUE  'and ends here'"),
                      wcsCard("GAIN    =                  1.5"),
                      wcsCard("A_ORDER =                    2"),
                      wcsCard("LTV1    =                 -10.")};
    QStringList taken;
    // The call returns true when it removed something. The CONTINUE card leaves with the WCSNAME
    // card it continues, even though CONTINUE on its own is not a world-coordinate keyword.
    EXPECT_TRUE(FileIO::DropWorldCoordinateCards(cards, &taken));
    EXPECT_EQ(taken, (QStringList{wcsCard("CTYPE1  = 'RA---TAN-SIP'"), wcsCard("WCSNAME = 'a name that goes on&'"),
                                  wcsCard("CONTINUE  'and ends here'"), wcsCard("A_ORDER =                    2"),
                                  wcsCard("LTV1    =                 -10.")}));
    EXPECT_EQ(cards, (QStringList{wcsCard("RA      =            83.822083 / [deg] telescope pointing"),
                                  wcsCard("GAIN    =                  1.5")}));
    // Nothing world-coordinate is left, so a second pass reports false. This call also uses the
    // form without the taken list.
    EXPECT_FALSE(FileIO::DropWorldCoordinateCards(cards));

    QStringList only{wcsCard("CRPIX1  =                 10.5")};
    FileIO::DropWorldCoordinateCards(only);
    // Dropping the only card leaves one unfilled card rather than an empty list.
    EXPECT_EQ(only, QStringList{FileIO::UnfilledCard()});
}

// Reference pixels of every system move by the shift, read and written as
// doubles with their comments; the other cards stay as they were.
TEST(WorldCoords, ShiftMovesEveryReferencePixel) {
    QStringList cards{wcsCard("CTYPE1  = 'RA---TAN-SIP'"),
                      wcsCard("CRPIX1  =     150.123456789012 / Pixel coordinate of reference point"),
                      wcsCard("CRPIX2  = 100.5"),
                      wcsCard("CRVAL1  =     83.8220833333333"),
                      wcsCard("CRPIX1A =                 1.0D2 / alternate"),
                      wcsCard("CRPIX2A =                  -3."),
                      wcsCard("A_ORDER =                    2"),
                      wcsCard("LTV1    =                 -10.")};
    const QStringList before = cards;
    // The shift is subtracted from every CRPIX card. For example, 100.5 - 25 gives 75.5, 1.0D2 is
    // read as 100 so 100 - 35 gives 65.0, and -3 - 25 gives -28.0. Whole results are written with
    // ".0".
    FileIO::ShiftWorldCoordinateCards(cards, 35, 25);
    EXPECT_EQ(cards[0], before[0]);
    // The exact difference of the two doubles, as Python's repr writes it.
    EXPECT_EQ(cards[1], wcsCard("CRPIX1  =   115.12345678901201 / Pixel coordinate of reference point"));
    EXPECT_EQ(cards[2], wcsCard("CRPIX2  =                 75.5"));
    EXPECT_EQ(cards[3], before[3]);
    EXPECT_EQ(cards[4], wcsCard("CRPIX1A =                 65.0 / alternate"));
    EXPECT_EQ(cards[5], wcsCard("CRPIX2A =                -28.0"));
    // A_ORDER and LTV1 come through unchanged, so the IRAF offset is not moved with the reference
    // pixels.
    EXPECT_EQ(cards.mid(6), before.mid(6));

    // A float canvas pads: the shift is negative.
    FileIO::ShiftWorldCoordinateCards(cards, -35, -25);
    // Adding 35 back to 115.12345678901201 restores the original text exactly, comment included.
    EXPECT_EQ(cards[1], wcsCard("CRPIX1  =     150.123456789012 / Pixel coordinate of reference point"));
    EXPECT_EQ(cards[2], wcsCard("CRPIX2  =                100.5"));
}

// A system whose reference pixel cannot be moved takes every card with it.
TEST(WorldCoords, ShiftLeavesEverythingOutWhenAReferencePixelCannotFollow) {
    const struct {
        const char* name;
        QStringList cards;
    } cases[] = {
        {"text", {wcsCard("CRPIX1  = 'ten'"), wcsCard("CRPIX2  = 5.0"), wcsCard("CRVAL1  = 1.0")}},
        {"logical", {wcsCard("CRPIX1  =                    T"), wcsCard("CRPIX2  = 5.0")}},
        {"empty", {wcsCard("CRPIX1  ="), wcsCard("CRPIX2  = 5.0")}},
        {"no value indicator", {wcsCard("CRPIX1  150.0"), wcsCard("CRPIX2  = 5.0")}},
        {"missing axis", {wcsCard("CRPIX1  = 5.0"), wcsCard("CD1_1   = 1E-4")}},
        {"alternate without its own", {wcsCard("CRPIX1  = 5.0"), wcsCard("CRPIX2  = 5.0"), wcsCard("CTYPE1B = 'RA---TAN'")}},
        {"distortion without a primary", {wcsCard("A_ORDER = 2"), wcsCard("CRPIX1B = 5.0"), wcsCard("CRPIX2B = 5.0")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList cards = c.cards;
        // GAIN is placed ahead of each case's cards so the check proves that cards outside the
        // solution survive.
        cards.prepend(wcsCard("GAIN    =                  1.5"));
        FileIO::ShiftWorldCoordinateCards(cards, 1, 1);
        // One unmovable or unmatched reference pixel removes the whole solution, CRVAL1 and the
        // alternate-system cards as well, and leaves only GAIN.
        EXPECT_EQ(cards, QStringList{wcsCard("GAIN    =                  1.5")});
    }
    // IRAF's cards alone describe no sky system: nothing to move or drop.
    QStringList iraf{wcsCard("LTV1    = -10."), wcsCard("LTM1_1  = 1.")};
    const QStringList before = iraf;
    // LTV and LTM cards with no CRPIX beside them neither move nor get dropped.
    FileIO::ShiftWorldCoordinateCards(iraf, 3, 4);
    EXPECT_EQ(iraf, before);
}

}  // namespace
