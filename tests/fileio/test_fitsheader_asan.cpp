// Header cards of any bytes, as a damaged file offers them: the collection
// holds them and never reads past a card.
#include <gtest/gtest.h>

#include <random>

#include "fileio/clsfitsheader.h"

TEST(FITSHeaderMalformed, RandomCardsAreHeldWithoutFault) {
    const char* keywords[] = {"SIMPLE  ", "BITPIX  ", "NAXIS   ", "NAXIS1  ", "NAXIS2  ",
                              "NAXIS3  ", "BZERO   ", "BSCALE  ", "END     ", "OBJECT  "};
    const char alphabet[] = " 0123456789+-.eEdD/'=TFxn\t";
    std::mt19937 rng(7);
    for (int header = 0; header < 200; ++header) {
        clsFITSHeader h;
        for (int i = 0; i < 400 && !h.FoundEnd(); ++i) {
            QString card = QString::fromLatin1(keywords[rng() % 10]) + "= ";
            while (card.size() < 80)
                card += rng() % 8 ? QChar(alphabet[rng() % (sizeof alphabet - 1)]) : QChar(char16_t(rng() % 256));
            h.AddHeaderLine(card);
        }
        EXPECT_LE(h.NumberOfHeaderLines(), clsFITSHeader::MaxCards);
        EXPECT_EQ(h.ReturnPrintableHeader().size(), h.NumberOfHeaderLines() * 82);
        (void)h.IsValid();
    }
}
