// Truncated, corrupted and random FITS files through the header reader, the
// axis probe and both pixel loads: each is refused or loaded, never a fault.
#include <random>

#include "fileio/filetype.h"
#include "fileio/fitscheck.h"
#include "fileio/fitsload.h"
#include "fitsfixture.h"

using namespace fitstest;

class FITSMalformed : public FITSTest {
protected:
    // Loads every way a caller may: dispatch, batch load, colour load.
    void loadAllWays(const QString& p) {
        (void)FileIO::GetImageTypeOfFile(p);
        (void)FileIO::LoadImage(p);
        // The record is cleared between the batch load and the colour load, so the colour load
        // starts from an empty record.
        FileIO::InitCCDImage();
        (void)FileIO::LoadColorFITS(p);
        const CCDImageRecord& r = KOR::CCDImage;
        // The comparison runs only when a plane was loaded. The test's real check is that every
        // input gets this far.
        if (!r.FPDImage.empty()) { EXPECT_EQ(r.FPDImage.size() > 0, true); }
    }
};

TEST_F(FITSMalformed, TruncatedAtEveryCardAndBlock) {
    std::vector<int16_t> v(4 * 3 * 3, 5);
    const QByteArray good = fitsFile(imageCards(16, 4, 3, 3) + QStringList{"BZERO   = 32768"}, int16Data(v));
    // The cuts fall on both sides of the first card edge, inside the header, around the 2880-byte
    // block edge, and one byte short of the whole file.
    for (int cut : {0, 1, 79, 80, 400, 560, 2879, 2880, 2881, 2900, int(good.size()) - 1}) {
        SCOPED_TRACE(cut);
        loadAllWays(file("t.fits", good.left(cut)));
    }
    // At least one of the cuts must have produced a message.
    EXPECT_FALSE(ui.messages().empty());
}

TEST_F(FITSMalformed, HugeClaimsInSmallFiles) {
    // Each header claims a large image, or three 1-pixel planes, while the file holds little or no
    // data. Afterwards the red plane must be empty or hold at most 3 values.
    for (const QStringList& cards : {imageCards(16, 32759, 32759), imageCards(-64, 32759, 32759, 3),
                                     imageCards(8, 1, 1, 3), QStringList{"NAXIS   = 2", "NAXIS1  = 30000",
                                                                         "NAXIS2  = 30000", "BITPIX  = 32"}}) {
        loadAllWays(file("h.fits", fitsFile(cards)));
        EXPECT_TRUE(KOR::CCDImage.RedImage.empty() || KOR::CCDImage.RedImage.size() <= 3);
    }
}

TEST_F(FITSMalformed, RandomCardsAndBytes) {
    const char* keys[] = {"SIMPLE  = ", "BITPIX  = ", "NAXIS   = ", "NAXIS1  = ", "NAXIS2  = ", "NAXIS3  = ",
                          "BZERO   = ", "BSCALE  = ", "DATE-OBS= ", "TIME-OBS= ", "XPIXSZ  = ", "OBJCTRA = ",
                          "OBJCTDEC= ", "COMMENT ", "HISTORY ", "EXPTIME = ", "RA0     = ", "END"};
    const char alphabet[] = " 0123456789+-.eE/':T\"";
    // The fixed seed makes the same 150 files on every run.
    std::mt19937 rng(11);
    for (int n = 0; n < 150; ++n) {
        // Two files in three start from a valid header for a small 16-bit image; every third
        // starts from no cards.
        QStringList cards = n % 3 ? imageCards(16, 1 + int(rng() % 50), 1 + int(rng() % 50)) : QStringList{};
        for (int i = int(rng() % 20); i > 0; --i) {
            QString c = QString::fromLatin1(keys[rng() % 18]);
            while (c.size() < 30 + int(rng() % 50)) c += QChar(alphabet[rng() % (sizeof alphabet - 1)]);
            cards << c;
        }
        QByteArray data(int(rng() % 6000), '\0');
        for (char& b : data) b = char(rng());
        QByteArray bytes = fitsFile(cards, data, rng() % 2);
        // About one file in four is truncated at a random point, and about one in four has a
        // single byte overwritten.
        if (rng() % 4 == 0) bytes.truncate(int(rng() % (bytes.size() + 1)));
        if (rng() % 4 == 0 && !bytes.isEmpty()) bytes[int(rng() % bytes.size())] = char(rng());
        // A Yes is queued each round for any question a load may ask.
        ui.answers = {Ui::Yes};
        // Names alternate between r0 and r1, so each file overwrites the one written two rounds
        // before.
        loadAllWays(file(QStringLiteral("r%1.fits").arg(n % 2), bytes));
    }
}
