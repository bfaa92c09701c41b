// The FITS writer's cards and file handling, and the coercion table.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "fileio/fitscoerce.h"
#include "fileio/fitserror.h"
#include "fileio/fitsload.h"
#include "fileio/filetype.h"
#include "fileio/fitswrite.h"
#include "filesizelimit.h"
#include "fitsfixture.h"
#include "savescopes.h"

using namespace fitstest;

namespace {

void stage(int w, int h, int bitpix, int mode, std::initializer_list<float> values) {
    CCDImageRecord& r = KOR::CCDImage;
    r.ImageType = 1;
    r.ImageWidth = int16_t(w);
    r.ImageHeight = int16_t(h);
    r.Xmax = int16_t(w - 1);
    r.Ymax = int16_t(h - 1);
    r.FPDImage.redim2(0, w - 1, 0, h - 1);
    std::copy(values.begin(), values.end(), r.FPDImage.data());
    r.FITSSaveBitpix = bitpix;
    r.FITSSaveCoerce = mode;
    r.FITSSaveBZero = 0;
    r.FITSSaveBScale = 1;
}

// The staged 2 x 2 image's pixels as the file at p reads back.
std::vector<float> pixelsOf(const QString& p) {
    if (!FileIO::LoadImage(p)) return {};
    const VBArray<float>& d = KOR::CCDImage.FPDImage;
    return {d(0, 0), d(1, 0), d(0, 1), d(1, 1)};
}

// Every entry under folder, links and hidden files included, sorted.
QStringList entriesUnder(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next().mid(folder.size() + 1);
    out.sort();
    return out;
}

QStringList keywords(const QStringList& cards) {
    QStringList k;
    for (const QString& c : cards) k << c.left(8).trimmed();
    return k;
}

}  // namespace

class FITSWrite : public FITSTest {};

TEST(FITSCards, NumberTextAndLayouts) {
    EXPECT_EQ(FileIO::ScientificText(32768), QStringLiteral("3.27680000000E04"));
    EXPECT_EQ(FileIO::ScientificText(0), QStringLiteral("0.00000000000E00"));
    EXPECT_EQ(FileIO::ScientificText(-0.001), QStringLiteral("-1.00000000000E-03"));
    EXPECT_EQ(FileIO::ScientificText(1), QStringLiteral("1.00000000000E00"));
    EXPECT_EQ(FileIO::ScientificText(2147483648.0 - 1e9), QStringLiteral("1.14748364800E09"));
    EXPECT_EQ(FileIO::NumberCard("BZERO", FileIO::ScientificText(32768), "Real = FITS_value * BSCALE + BZERO"),
              FileIO::Card80("BZERO   =     3.27680000000E04 / Real = FITS_value * BSCALE + BZERO"));
    EXPECT_EQ(FileIO::NumberCard("BSCALE", "1.0", ""), FileIO::Card80("BSCALE  =                  1.0 /"));
    EXPECT_EQ(FileIO::NumberCard("ASTROMET", "T", "Korvane performed astrometry"),
              FileIO::Card80("ASTROMET=                    T / Korvane performed astrometry"));
    // Text cards: apostrophes doubled, at least 8 characters, at most 68, printable only.
    EXPECT_EQ(FileIO::TextCard("OBJECT", "M 31   "), FileIO::Card80("OBJECT  = 'M 31    '"));
    EXPECT_EQ(FileIO::TextCard("OBJECT", "Barnard's"), FileIO::Card80("OBJECT  = 'Barnard''s'"));
    EXPECT_EQ(FileIO::TextCard("OBSERVER", QStringLiteral("J\u00f6rg\tX")), FileIO::Card80("OBSERVER= 'J?rg?X  '"));
    const QString card = FileIO::TextCard("OBJECT", QString(67, 'a') + "'b");
    EXPECT_EQ(card, FileIO::Card80("OBJECT  = '" + QString(67, 'a') + "'"));  // no half of a doubled apostrophe
    EXPECT_EQ(FileIO::TextCard("OBJECT", QString(100, 'x')).size(), 80);
    EXPECT_TRUE(FileIO::TextCard("OBJECT", QString(100, 'x')).endsWith("x'"));
}

// Exposure, pixel size and focal length carry the decimals that read back as
// the 32-bit float held, never fewer than before.
TEST_F(FITSWrite, NumbersKeepTheirDigits) {
    struct Row {
        const char* keyword;
        double value;
        const char* text;
    };
    const Row rows[] = {
        {"EXPTIME", 60.0f, "60.0000"},     {"EXPTIME", 0.000125f, "0.000125"}, {"EXPTIME", 1.5e-4f, "0.00015"},
        {"EXPTIME", -0.1f, "-0.1000"},     {"EXPTIME", 1e-12f, "0.000000000001"}, {"EXPTIME", 1e-30f, "1E-30"},
        {"EXPTIME", 123456789.0f, "123456792.0000"},
        {"XPIXSZ", 3.76f, "3.76"},         {"XPIXSZ", 2.315f, "2.315"},        {"XPIXSZ", 9.0f, "9.00"},
        {"FOCALLEN", 1000.0, "1000.0"},    {"FOCALLEN", 1234.56f, "1234.56"},  {"FOCALLEN", 1234.56, "1234.56"},
    };
    CCDImageRecord& r = KOR::CCDImage;
    stage(2, 2, -32, 0, {1, 2, 3, 4});
    r.FITSExposure = QStringLiteral("x");
    r.PixelSizeSet = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const QString key = QLatin1String(row.keyword);
        if (key == "EXPTIME") r.Exposure = float(row.value);
        else if (key == "XPIXSZ") r.PixelWidth = float(row.value);
        else r.FocalLength = row.value;
        QString card;
        for (const QString& c : FileIO::FITSMonoCards("05/06/04"))
            if (c.startsWith(key.leftJustified(8))) card = c;
        EXPECT_EQ(card.mid(10, 20).trimmed(), QLatin1String(row.text));
        EXPECT_EQ(FileIO::text::FieldTextToSingle(card), float(row.value));
    }
}

// A text longer than one card goes on in CONTINUE cards right after its
// keyword, never splitting a doubled apostrophe; a kept card's CONTINUE
// cards stay with it, and one that carries on nothing is not written.
TEST_F(FITSWrite, LongTextsAndTheirContinueCards) {
    CCDImageRecord& r = KOR::CCDImage;
    stage(2, 2, 16, 0, {1, 2, 3, 4});
    r.FITSObject = QString(66, 'a') + "'" + QString(70, 'b') + "/c";
    r.FITSTelescope = QStringLiteral("C14 f/7");
    r.PixelSizeSet = true;
    r.PixelWidth = r.PixelHeight = 3.76f;
    FileIO::AddCCDImageOther("NOTES   = 'one &'");
    FileIO::AddCCDImageOther("CONTINUE  'two'");
    FileIO::AddCCDImageOther("NOTES   = 'one &'");  // the same card and string again: skipped
    FileIO::AddCCDImageOther("CONTINUE  'two'");
    FileIO::AddCCDImageOther("PIXWIDTH=                 3.76");
    FileIO::AddCCDImageOther("CONTINUE  'stray'");
    const QStringList cards = FileIO::FITSMonoCards("05/06/04");
    EXPECT_EQ(cards.mid(2, 9),
              (QStringList{FileIO::Card80("OBJECT  = '" + QString(66, 'a') + "&'"),
                           FileIO::Card80("CONTINUE  '''" + QString(65, 'b') + "&'"),
                           FileIO::Card80("CONTINUE  '" + QString(5, 'b') + "/c'"),
                           FileIO::Card80("TELESCOP= 'C14 f/7 '"),
                           FileIO::Card80("XPIXSZ  =                 3.76 / X-axis dimension of pixel (in microns)"),
                           FileIO::Card80("YPIXSZ  =                 3.76 / Y-axis dimension of pixel (in microns)"),
                           FileIO::Card80("NOTES   = 'one &'"), FileIO::Card80("CONTINUE  'two'"),
                           FileIO::Card80("PIXWIDTH=                 3.76")}));
    EXPECT_EQ(cards[11], FileIO::Card80("COMMENT --------------------------------"));
}

TEST_F(FITSWrite, MonoCardOrderAndPassedOnSections) {
    CCDImageRecord& r = KOR::CCDImage;
    stage(2, 2, 16, 0, {1, 2, 3, 4});
    r.FITSSaveBZero = 32768;
    r.FITSObject = QStringLiteral("M 51");
    r.FITSInstrument = QString(69, ' ');  // blank: no card
    r.FITSDate = QStringLiteral("2004-05-06  ");
    r.FITSTime = QStringLiteral("01:02:03");
    r.ImageDateMidpoint = QStringLiteral("2004-05-06");
    r.FITSExposure = QStringLiteral("30");
    r.Exposure = 30;
    r.TemperatureSet = true;
    r.Temperature = -20;
    r.PixelSizeSet = true;
    r.PixelWidth = 9;
    r.PixelHeight = 9;
    r.FocalLength = 2000;
    FileIO::AddCCDImageOther("EXTEND  =                    T");       // the library's own: dropped
    FileIO::AddCCDImageOther("FOCALLEN=                 1000");       // the writer's own: dropped
    FileIO::AddCCDImageOther("FILTER  = 'R       '");
    FileIO::AddCCDImageOther("FILTER  = 'R       '");                 // again: skipped
    FileIO::AddCCDImageOther("bad key = 1");                          // not a FITS keyword: dropped
    r.OtherArray << FileIO::UnfilledCard();
    FileIO::AddCCDImageOther("OBJCTRA = '12 34 56'");
    r.HistoryArray = QStringList{"Original image: /x.fit", "X", "  Flat", "  Flat"};
    FileIO::AddCCDImageComment("COMMENT Seen once");
    const QStringList cards = FileIO::FITSMonoCards("05/06/04");
    EXPECT_EQ(keywords(cards),
              (QStringList{"BZERO", "BSCALE", "OBJECT", "DATE-OBS", "DATE-AVG", "TIME-OBS", "EXPTIME", "TEMPERAT",
                           "XPIXSZ", "YPIXSZ", "FOCALLEN", "FILTER", "OBJCTRA", "COMMENT", "COMMENT", "COMMENT",
                           "HISTORY", "HISTORY", "COMMENT"}));
    EXPECT_EQ(cards[3], FileIO::Card80("DATE-OBS= '2004-05-06T01:02:03'"));
    EXPECT_EQ(cards[4], FileIO::Card80("DATE-AVG= '2004-05-06' / Average date and time of exposure"));
    EXPECT_EQ(cards[6], FileIO::Card80("EXPTIME =              30.0000 / Exposure (integration) in seconds"));
    EXPECT_EQ(cards[7], FileIO::Card80("TEMPERAT=             -20.0000 / CCD temperature at time of exposure"));
    EXPECT_EQ(cards[8], FileIO::Card80("XPIXSZ  =                 9.00 / X-axis dimension of pixel (in microns)"));
    EXPECT_EQ(cards[10], FileIO::Card80("FOCALLEN=               2000.0 / Focal Length of telescope (mm)"));
    EXPECT_EQ(cards[15], FileIO::Card80("COMMENT Process date 05/06/04"));
    EXPECT_EQ(cards[16], FileIO::Card80("HISTORY Original image: /x.fit"));
    EXPECT_EQ(cards[17], FileIO::Card80("HISTORY   Flat"));
    EXPECT_TRUE(cards[14].startsWith("COMMENT History with Korvane v"));
}

TEST_F(FITSWrite, ColourCardsAndAstrometry) {
    CCDImageRecord& r = KOR::CCDImage;
    r.AstrometrySet = true;
    r.RACenter = 150;
    r.DECCenter = -30.5;
    r.FocalLength = 1234.5;
    r.FITSExposure = QStringLiteral("60");
    r.Exposure = 60;
    r.FITSSaveBScale = 1;
    const QStringList mono = FileIO::FITSMonoCards("d");
    EXPECT_TRUE(mono.contains(FileIO::Card80("RA      =            150.00000 / RA of field center = 10 00 00.00")));
    EXPECT_TRUE(mono.contains(FileIO::Card80("DEC     =            -30.50000 / DEC of field center = -30 30 00.0")));
    EXPECT_TRUE(mono.contains(
        FileIO::Card80("FL      =         1234.5000000 / Focal Length derived from astrometry (mm)")));
    EXPECT_FALSE(keywords(mono).contains("FOCALLEN"));
    const QStringList colour = FileIO::FITSColorCards("d");
    EXPECT_EQ(keywords(colour).mid(0, 5), (QStringList{"BZERO", "BSCALE", "RGBCOLOR", "ASTROMET", "RA"}));
    EXPECT_TRUE(colour.contains(FileIO::Card80("ASTROMET=                    T / Astrometry has been performed")));
    EXPECT_TRUE(colour.contains(FileIO::Card80("EXPTIME =              60.0000 / Exposure (integration) in seconds")));
    EXPECT_EQ(colour.last().left(38), QStringLiteral("COMMENT Processed using Kor32 version "));
    EXPECT_FALSE(keywords(colour).contains("DATE-AVG"));
}

// Pointing cards among the other cards (a file read without an accepted
// solution keeps them) are written as kept by both writers; while the image
// has a solution each writer writes its own and leaves the kept ones out, so
// no keyword stands twice. FL is always the writer's.
TEST_F(FITSWrite, KeptPointingCardsGiveWayToASolution) {
    const QStringList kept = {"RA      =           83.8220833 / [deg] telescope pointing",
                              "DEC     = '-05:23:28'",
                              "RA0     =             83.80000",
                              "DEC0    =             -5.40000",
                              "PA      =                 12.5 / position angle"};
    const QStringList pointing = {"RA", "DEC", "RA0", "DEC0", "FL", "PA"};
    CCDImageRecord& r = KOR::CCDImage;
    for (const QString& c : kept) FileIO::AddCCDImageOther(c);
    FileIO::AddCCDImageOther("FL      =               1000.0");
    FileIO::AddCCDImageOther("NOTE    = 'after'");
    r.FocalLength = 1000;
    for (bool solved : {false, true}) {
        SCOPED_TRACE(solved ? "solved" : "no solution");
        r.AstrometrySet = solved;
        r.RACenter = 150;
        r.DECCenter = -30.5;
        for (const QStringList& cards : {FileIO::FITSMonoCards("d"), FileIO::FITSColorCards("d")}) {
            const QStringList k = keywords(cards);
            for (const QString& key : pointing) EXPECT_EQ(k.count(key), key == "FL" && !solved ? 0 : 1) << key.toStdString();
            const qsizetype note = cards.indexOf(FileIO::Card80("NOTE    = 'after'"));
            ASSERT_GE(note, 0);
            if (!solved) {
                QStringList expected;
                for (const QString& c : kept) expected << FileIO::Card80(c);
                EXPECT_EQ(cards.mid(note - kept.size(), kept.size()).join('\n').toStdString(),
                          expected.join('\n').toStdString());
                EXPECT_TRUE(cards.contains(FileIO::Card80("FOCALLEN=               1000.0 / Focal Length of telescope (mm)")));
            } else {
                EXPECT_TRUE(cards.contains(FileIO::Card80("RA      =            150.00000 / RA of field center = 10 00 00.00")));
                for (const QString& c : kept) EXPECT_FALSE(cards.contains(FileIO::Card80(c))) << c.toStdString();
            }
        }
    }
}

// The colour writer writes the midpoint as the grey one does: the same card,
// right after DATE-OBS; none without a midpoint date.
TEST_F(FITSWrite, BothWritersWriteTheMidpointAlike) {
    struct Row {
        const char *date, *time, *card;
    } rows[] = {
        {"2026-12-16", "22:02:00.000", "DATE-AVG= '2026-12-16T22:02:00.000'"},
        {"2026-12-16", "", "DATE-AVG= '2026-12-16' / Average date and time of exposure"},
        {"", "22:02:00", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.date);
        CCDImageRecord& r = KOR::CCDImage;
        r.FITSDate = QStringLiteral("2026-12-16");
        r.FITSTime = QStringLiteral("22:01:00");
        r.ImageDateMidpoint = QString::fromLatin1(row.date);
        r.ImageTimeMidpoint = QString::fromLatin1(row.time);
        for (const QStringList& cards : {FileIO::FITSMonoCards("d"), FileIO::FITSColorCards("d")}) {
            const qsizetype obs = cards.indexOf(FileIO::Card80("DATE-OBS= '2026-12-16T22:01:00'"));
            ASSERT_GE(obs, 0);
            if (row.card) {
                EXPECT_EQ(cards.value(obs + 1), FileIO::Card80(QString::fromLatin1(row.card)));
            } else {
                EXPECT_FALSE(keywords(cards).contains("DATE-AVG"));
            }
        }
    }
}

// The coercion table. Rows marked "mend" differ from the rounding-addend
// design: values are stored as the nearest integer, so BZERO follows the
// rounded minimum and whole numbers keep their values.
TEST_F(FITSWrite, CoercionTable) {
    struct Row {
        const char* name;
        int bitpix, mode;
        std::initializer_list<float> in;
        double bzero;
        std::vector<float> planeAfter;  // physical values the writer stores
    };
    const Row rows[] = {
        {"mend: 8-bit clip 10.2..300.7", 8, 0, {10.2f, 100, 200, 300.7f}, 10, {10.2f, 100, 200, 265}},
        {"mend: 8-bit minimum 3.0 keeps 3", 8, 0, {3, 4, 5, 6}, 3, {3, 4, 5, 6}},
        {"mend: 16-bit whole 0..65535", 16, 0, {0, 40000, 65535, 7}, 32768, {0, 40000, 65535, 7}},
        {"16-bit clip to span", 16, 0, {-10, 0, 70000, 1}, 32758, {-10, 0, 65525, 1}},
        {"mend: 32-bit single plane in place", 32, 0, {-5.5f, 0, 1e6f, 2}, 0, {-5.5f, 0, 1e6f, 2}},
        {"minimum limited to -1e9", 16, 0, {-3e9f, -2e9f, -1e9f, -1e9f}, -1e9 + 32768, {-3e9f, -2e9f, -1e9f, -1e9f}},
        {"16-bit stretch", 16, 1, {10, 20, 30, 50}, 32768, {0, 16383.75f, 32767.5f, 65535}},
        {"32-bit stretch", 32, 1, {0, 1, 1, 2}, 2147483648.0, {0, 2147483648.0f, 2147483648.0f, 4294967296.0f}},
        {"uniform stretch", 8, 1, {7, 7, 7, 7}, 0, {0, 0, 0, 0}},
        {"black/white", 16, 2, {0, 1, 1, 2}, 100 + 32768, {100, 2550, 2550, 5000}},
        {"user range clipped to span", 8, 3, {0, 1, 1, 2}, -50, {-50, 205, 205, 205}},
        {"float untouched", -32, 1, {1.5f, 2, 3, 4}, 0, {1.5f, 2, 3, 4}},
        {"64-bit untouched", 64, 1, {1.5f, 2, 3, 4}, 0, {1.5f, 2, 3, 4}},
    };
    const auto documentLevels = FileIO::CurrentDisplayLevels;
    FileIO::CurrentDisplayLevels = [](float& b, float& w) { b = 100; w = 5000; };
    FileIO::FITSSaveUserRange = {-50, 1000};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        stage(2, 2, row.bitpix, row.mode, row.in);
        FileIO::CoerceFITSData();
        EXPECT_EQ(KOR::CCDImage.FITSSaveBZero, row.bzero);
        EXPECT_EQ(KOR::CCDImage.FITSSaveBScale, 1.0);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(KOR::CCDImage.FPDImage.data()[i], row.planeAfter[size_t(i)]) << i;
    }
    FileIO::CurrentDisplayLevels = documentLevels;
}

// Without the display panel's levels there is nothing to stretch between: the
// coercion names the missing hook instead of writing a plane of zeros.
TEST_F(FITSWrite, BlackWhiteModeWithoutTheLevelsHookRefusesNamingIt) {
    const auto documentLevels = FileIO::CurrentDisplayLevels;
    FileIO::CurrentDisplayLevels = nullptr;
    stage(2, 2, 16, 2, {1000, 2000, 3000, 4000});
    try {
        FileIO::CoerceFITSData();
        ADD_FAILURE() << "no logic_error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "hook not installed: FileIO::CurrentDisplayLevels");
    }
    FileIO::CurrentDisplayLevels = documentLevels;
    EXPECT_EQ(KOR::CCDImage.FPDImage.vec(), (std::vector<float>{1000, 2000, 3000, 4000}));
    EXPECT_EQ(KOR::CCDImage.FITSSaveBZero, 0.0);
}

TEST_F(FITSWrite, ColourCoercionSharesTheExtremesOfThreePlanes) {
    CCDImageRecord& r = KOR::CCDImage;
    stage(2, 1, 8, 0, {0, 0});
    r.ImageType = 14;
    for (auto* p : {&r.RedImage, &r.GrnImage, &r.BluImage}) p->redim2(0, 1, 0, 0);
    r.RedImage(0, 0) = 50;
    r.RedImage(1, 0) = 60;
    r.GrnImage(0, 0) = 20;
    r.GrnImage(1, 0) = 400;
    r.BluImage(0, 0) = 30;
    r.BluImage(1, 0) = 40;
    FileIO::CoerceFITSData();
    EXPECT_EQ(r.FITSSaveBZero, 20.0);
    EXPECT_EQ(r.GrnImage(1, 0), 275.0f);  // clipped to 20 + 255
    EXPECT_EQ(r.RedImage(0, 0), 50.0f);
}

TEST_F(FITSWrite, ReplacesAnExistingFileOnlyWhenComplete) {
    const QString p = path("old.fits");
    writeBytes(p, "old contents");
    stage(2, 2, 0, 0, {1, 2, 3, 4});  // BITPIX 0: the library refuses the image
    KOR::CCDImage.FileName = p;
    EXPECT_FALSE(FileIO::WriteFITSMono());
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("KOR for Windows: CFITSIO Library"));
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old contents"));
    EXPECT_EQ(QDir(dir_).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no pending file left

    ui.calls.clear();
    stage(2, 2, 16, 0, {1, 2, 3, 40000});
    KOR::CCDImage.FileName = p;
    FileIO::CoerceFITSData();
    ASSERT_TRUE(FileIO::WriteFITSMono());
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_TRUE(FileIO::LoadImage(p));
    EXPECT_EQ(KOR::CCDImage.FPDImage(1, 1), 40000.0f);
    EXPECT_EQ(KOR::CCDImage.FPDImage(0, 0), 1.0f);
}

TEST_F(FITSWrite, APathTheFITSLibraryCannotTakeIsSaidToBeTooLong) {
    // Folders of 200 bytes, then a name that ends the path at 1024 bytes
    // (the library's limit) and one a byte longer.
    QString folder = dir_;
    while (folder.toUtf8().size() < 1024 - 250) folder += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString atLimit = folder + QLatin1Char('/') + QString(1023 - folder.size() - 5, QLatin1Char('n')) + ".fits";
    const QString over = QString(atLimit).insert(folder.size() + 1, QLatin1Char('n'));
    ASSERT_EQ(atLimit.toUtf8().size(), 1024);
    const QString tooLong = "The path is too long for the FITS library (more than 1024 bytes): ";

    stage(2, 2, 16, 0, {1, 2, 3, 4});
    FileIO::CoerceFITSData();
    KOR::CCDImage.FileName = over;
    EXPECT_FALSE(FileIO::WriteFITSMono());
    EXPECT_EQ(messageTexts(), std::vector<QString>{tooLong + over});
    EXPECT_TRUE(entriesUnder(folder).isEmpty());  // nothing stray

    ui.calls.clear();
    stage(2, 2, 16, 0, {1, 2, 3, 4});
    FileIO::CoerceFITSData();
    KOR::CCDImage.FileName = atLimit;
    ASSERT_TRUE(FileIO::WriteFITSMono());
    EXPECT_EQ(pixelsOf(atLimit), (std::vector<float>{1, 2, 3, 4}));
    ASSERT_TRUE(QFile::copy(atLimit, over));
    EXPECT_EQ(pixelsOf(over), std::vector<float>{});
    EXPECT_EQ(messageTexts(), std::vector<QString>{tooLong + over});
}

// The FITS library's close does not report a last write the disk refused:
// a file cut short in its last block is caught by its size, removed and
// reported as any failed write is. With room to the last byte the same
// write is whole.
TEST_F(FITSWrite, AFileTheDiskCutsShortIsRemovedAndReported) {
    const struct {
        bool colour;
        int bitpix;
        qint64 size;
    } cases[] = {
        {false, -32, 2880 + 11520},  // 60 x 40 floats, padded to whole blocks
        {true, 16, 2880 + 14400},    // three 60 x 40 planes, a whole number of blocks
    };
    CCDImageRecord& r = KOR::CCDImage;
    QStringList besideTheMessage;
    ui.whileShown = [&](const ScriptedUi::Call&) {
        besideTheMessage = QDir(dir_).entryList(QDir::Files | QDir::Hidden);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour ? "colour" : "grey");
        const QString p = path("cut.fits");
        for (const qint64 room : {c.size - 100, c.size}) {
            ui.calls.clear();
            stage(60, 40, c.bitpix, 0, {});
            for (VBArray<float>* plane : {&r.RedImage, &r.GrnImage, &r.BluImage}) *plane = r.FPDImage;
            r.FileName = p;
            bool written;
            {
                FileSizeLimit disk{rlim_t(room)};
                written = c.colour ? FileIO::WriteFITSColor() : FileIO::WriteFITSMono();
            }
            if (room < c.size) {
                EXPECT_FALSE(written);
                ASSERT_EQ(messageTexts(), std::vector<QString>{"error writing to FITS file"});
                EXPECT_EQ(ui.messages()[0].title, QStringLiteral("KOR for Windows: CFITSIO Library"));
                EXPECT_TRUE(QDir(dir_).entryList(QDir::Files | QDir::Hidden).isEmpty());  // no pending file either
                EXPECT_EQ(besideTheMessage, QStringList{});  // gone before the message shows
            } else {
                EXPECT_TRUE(written);
                EXPECT_TRUE(messageTexts().empty());
                EXPECT_EQ(QFileInfo(p).size(), c.size);
                QFile::remove(p);
            }
        }
    }
}

// A rename the system refuses is a failed save, shown, with nothing left behind.
TEST_F(FITSWrite, ARefusedRenameIsAFailure) {
    const QString p = path("taken.fits");
    ASSERT_TRUE(QDir().mkpath(p + "/inside"));  // a folder in the way
    stage(2, 2, 16, 0, {1, 2, 3, 4});
    KOR::CCDImage.FileName = p;
    EXPECT_FALSE(FileIO::WriteFITSMono());
    EXPECT_EQ(messageTexts().size(), 1u);
    EXPECT_TRUE(QFileInfo(p + "/inside").isDir());
    EXPECT_EQ(QDir(dir_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"taken.fits"});
}

TEST_F(FITSWrite, APlaneThatDoesNotMatchTheSizeIsRefused) {
    stage(2, 2, 16, 0, {1, 2, 3, 4});
    KOR::CCDImage.ImageWidth = 3;
    KOR::CCDImage.FileName = path("size.fits");
    EXPECT_FALSE(FileIO::WriteFITSMono());
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(messageTexts()[0], QStringLiteral("SAFEARRAY Error"));
    EXPECT_FALSE(QFile::exists(path("size.fits")));
}

TEST_F(FITSWrite, OwnFileReadsBackWithItsHeader) {
    CCDImageRecord& r = KOR::CCDImage;
    stage(3, 2, 16, 0, {0, 1, 2, 3, 4, 65535});
    r.FileName = path("own.fit");
    r.FITSObject = QStringLiteral("M 42");
    r.FITSDate = QStringLiteral("2004-05-06");
    r.FITSTime = QStringLiteral("01:02:03");
    r.FITSExposure = QStringLiteral("30");
    r.Exposure = 30;
    r.AstrometrySet = true;
    r.PixelSizeSet = true;
    r.PixelWidth = r.PixelHeight = 9;
    r.RACenter = 83.8;
    r.DECCenter = -5.4;
    r.RA0 = 83.75;
    r.DEC0 = -5.375;
    r.FocalLength = 2000;
    r.AstromA = 1.25;
    r.AstromF = -0.5;
    FileIO::AddCCDImageHistory("  Stacked");
    FileIO::CoerceFITSData();
    ASSERT_TRUE(FileIO::WriteFITSMono());
    ASSERT_TRUE(FileIO::LoadImage(r.FileName));
    EXPECT_EQ(r.FPDImage(2, 1), 65535.0f);
    EXPECT_EQ(r.FITSObject, QStringLiteral("M 42"));
    EXPECT_EQ(r.FITSTime, QStringLiteral("01:02:03"));
    EXPECT_EQ(r.Exposure, 30.0f);
    EXPECT_TRUE(r.AstrometrySet);
    EXPECT_DOUBLE_EQ(r.RA0, double(83.75f));
    EXPECT_DOUBLE_EQ(r.AstromF, -0.5);
    EXPECT_EQ(r.HistoryArray.size(), 2);
    EXPECT_EQ(r.HistoryArray[1].trimmed(), QStringLiteral("Stacked"));
}

// A passed-on card FITS does not allow (from a file that broke the rules,
// or a camera reader) is neither written nor cut to a keyword nobody gave,
// nor left out unseen: the save names it, or logs it in a batch run.
TEST_F(FITSWrite, CardsAFITSFileCannotHoldAreNamedNotDropped) {
    CCDImageRecord& r = KOR::CCDImage;
    stage(2, 1, 16, 0, {1, 2});
    r.FileName = path("named.fit");
    for (const char* c : {"low     = 1", "GAIN2   =                  1.5", "LONGKEYWD= 42", "low     = 1", "GAIN    = abc"})
        FileIO::AddCCDImageOther(c);
    ASSERT_TRUE(FileIO::WriteFITSMono());
    const QString expected =
        r.FileName + " was written without these header cards, which a FITS file cannot hold:\n\n"
                     "low     = 1: its keyword \"low\" holds \"l\"; a keyword is one to eight of A-Z, 0-9, \"-\" and \"_\"\n"
                     "LONGKEYWD= 42: its keyword LONGKEYWD is longer than eight characters\n"
                     "GAIN    = abc: its value abc is not a quoted text, a number, a complex pair, T or F";
    EXPECT_EQ(messageTexts(), std::vector<QString>{expected});
    ASSERT_TRUE(FileIO::LoadImage(r.FileName));
    QStringList kept;
    for (const QString& c : r.OtherArray)
        if (!c.startsWith(QChar(0)) && !c.startsWith("EXTEND  ")) kept << c.trimmed();
    EXPECT_EQ(kept, QStringList{"GAIN2   =                  1.5"});

    // A batch run logs the same cards instead of stopping for a message.
    QStringList logged;
    const auto savedLog = FileIO::FITSDataLog;
    FileIO::FITSDataLog = [&](const QString& line) { logged << line; };
    KOR::BatchRunning = true;
    FileIO::InitCCDImage();
    stage(2, 1, 16, 0, {1, 2});
    r.FileName = path("batch.fit");
    FileIO::AddCCDImageOther("A B     = 2");
    ASSERT_TRUE(FileIO::WriteFITSMono());
    FileIO::FITSDataLog = savedLog;
    EXPECT_EQ(logged, QStringList{r.FileName + " was written without the card A B     = 2: its keyword \"A B\" holds a "
                                               "blank; a keyword is one to eight of A-Z, 0-9, \"-\" and \"_\""});
    EXPECT_EQ(ui.messages().size(), 1u);
}

// A history text longer than a card goes on in the next HISTORY cards, whole
// and in order, once however often it repeats; a short one stays one card.
TEST_F(FITSWrite, LongHistoryTextsGoOnInTheNextCards) {
    CCDImageRecord& r = KOR::CCDImage;
    stage(2, 1, 16, 0, {1, 2});
    r.FileName = path("history.fit");
    const QString path72 = "Original image: /home/observer/images/2020-01-02/NGC7000_Ha_300s_bin1_fr";
    const QString text = path72 + "ame0042_calibrated_and_aligned_to_frame_0001_with_the_star_pattern.fits";
    ASSERT_EQ(path72.size(), 72);
    r.HistoryArray = {QString(), text + "   ", "Dark subtracted", text};
    const QStringList cards = FileIO::FITSMonoCards("05/06/04");
    const QStringList history = cards.filter(QRegularExpression("^HISTORY "));
    EXPECT_EQ(history, (QStringList{FileIO::Card80("HISTORY " + path72),
                                    FileIO::Card80("HISTORY " + text.mid(72)),
                                    FileIO::Card80("HISTORY Dark subtracted")}));
    ASSERT_TRUE(FileIO::WriteFITSMono());
    ASSERT_TRUE(FileIO::LoadImage(r.FileName));
    EXPECT_EQ(r.HistoryArray.value(1).trimmed() + r.HistoryArray.value(2).trimmed(), text);
}

// A save to a symbolic link writes the file at the end of its chain of links,
// existing or not, and leaves each link as it was. A relative link is read
// from its own folder: the current folder, which holds files of the same
// relative names, plays no part.
TEST_F(FITSWrite, ASaveOverALinkWritesTheFileItNames) {
    const struct {
        const char* name;
        std::vector<std::pair<QString, QString>> links;  // link, its text ("/" starts in the case's folder)
        const char* saved;
        const char* written;
        bool existed;
    } cases[] = {
        {"link", {{"link.fits", "real/target.fits"}}, "link.fits", "real/target.fits", true},
        {"absolute link", {{"link.fits", "/real/target.fits"}}, "link.fits", "real/target.fits", true},
        {"relative from its own folder", {{"sub/link.fits", "../real/target.fits"}}, "sub/link.fits", "real/target.fits", true},
        {"dangling", {{"link.fits", "real/new.fits"}}, "link.fits", "real/new.fits", false},
        {"two links", {{"a.fits", "sub/b.fits"}, {"sub/b.fits", "../real/target.fits"}}, "a.fits", "real/target.fits", true},
    };
    const QByteArray old = fitsFile(imageCards(16, 2, 2), int16Data({1, 2, 3, 4}));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.calls.clear();
        const QString root = path(QString("case%1").arg(++n));
        // The current folder holds decoys at the names a link's text gives.
        const QString elsewhere = root + "/elsewhere/inner";
        for (const QString& f : {root + "/real", root + "/sub", elsewhere + "/real", root + "/elsewhere/real"})
            ASSERT_TRUE(QDir().mkpath(f));
        for (const QString& decoy : {elsewhere + "/real/target.fits", root + "/elsewhere/real/target.fits"})
            writeBytes(decoy, old);
        if (c.existed) writeBytes(root + "/" + c.written, old);
        for (const auto& [link, text] : c.links) {
            const QString to = text.startsWith('/') ? root + text : text;
            ASSERT_EQ(::symlink(to.toUtf8().constData(), (root + "/" + link).toUtf8().constData()), 0);
        }
        const QStringList before = entriesUnder(root);
        {
            CurrentFolderScope cwd(elsewhere.toStdString());
            ASSERT_TRUE(cwd.changed());
            stage(2, 2, 16, 0, {5, 6, 7, 8});
            KOR::CCDImage.FileName = root + "/" + c.saved;
            FileIO::CoerceFITSData();
            EXPECT_TRUE(FileIO::WriteFITSMono());
        }
        EXPECT_TRUE(messageTexts().empty());
        for (const auto& [link, text] : c.links)
            EXPECT_EQ(linkText((root + "/" + link).toStdString()),
                      (text.startsWith('/') ? root + text : text).toStdString()) << link.toStdString();
        EXPECT_EQ(pixelsOf(root + "/" + c.written), (std::vector<float>{5, 6, 7, 8}));
        for (const QString& decoy : {elsewhere + "/real/target.fits", root + "/elsewhere/real/target.fits"}) {
            QFile f(decoy);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), old);
        }
        QStringList after = before;
        if (!c.existed) {
            after << c.written;
            after.sort();
        }
        EXPECT_EQ(entriesUnder(root), after);  // nothing else made, no link replaced
    }
}

// A chain of links that loops, or is longer than the system follows, is
// refused with the writer's error before anything is written.
TEST_F(FITSWrite, ALinkLoopOrTooLongAChainIsRefusedAndNothingChanges) {
    const struct {
        const char* name;
        int links;  // in a chain l1 -> l2 -> ... -> the last, which names l1 when it loops
        bool loops;
    } cases[] = {
        {"a link to itself", 1, true},
        {"two links in a loop", 2, true},
        {"a chain of 41 links", 41, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.calls.clear();
        const QString root = path(QString("case%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(root));
        for (int i = 1; i <= c.links; ++i) {
            const QString to = i < c.links ? QString("l%1.fits").arg(i + 1) : c.loops ? "l1.fits" : "end.fits";
            ASSERT_EQ(::symlink(to.toUtf8().constData(), (root + QString("/l%1.fits").arg(i)).toUtf8().constData()), 0);
        }
        const QStringList before = entriesUnder(root);
        stage(2, 2, 16, 0, {5, 6, 7, 8});
        KOR::CCDImage.FileName = root + "/l1.fits";
        EXPECT_FALSE(FileIO::WriteFITSMono());
        EXPECT_EQ(messageTexts(), std::vector<QString>{"Error number 75 occurred.Path/File access error"});
        EXPECT_EQ(entriesUnder(root), before);
        EXPECT_EQ(linkText((root + "/l1.fits").toStdString()), c.links > 1 ? "l2.fits" : "l1.fits");
    }
    // Forty links are as many as the system follows: the same chain one shorter is written.
    ui.calls.clear();
    const QString root = path("case3");
    ASSERT_TRUE(QFile::remove(root + "/l1.fits"));
    stage(2, 2, 16, 0, {5, 6, 7, 8});
    KOR::CCDImage.FileName = root + "/l2.fits";
    EXPECT_TRUE(FileIO::WriteFITSMono());
    EXPECT_TRUE(messageTexts().empty());
    EXPECT_TRUE(QFileInfo(root + "/end.fits").isFile());
}

// A new file takes 0666 less the umask; a file saved over keeps its mode,
// also through a link.
TEST_F(FITSWrite, ANewFileTakesTheUmaskAndAReplacedFileKeepsItsMode) {
    const struct {
        const char* name;
        mode_t umask;
        int existing;  // the old file's mode, -1 for none
        bool throughLink;
        int expected;
    } cases[] = {
        {"new under 077", 077, -1, false, 0600},
        {"new under 002", 002, -1, false, 0664},
        {"new under 022", 022, -1, false, 0644},
        {"0664 under 022", 022, 0664, false, 0664},
        {"0600 under 002", 002, 0600, false, 0600},
        {"0640 through a link under 002", 002, 0640, true, 0640},
        {"new through a dangling link under 077", 077, -1, true, 0600},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(QString("m%1.fits").arg(++n));
        if (c.existing >= 0) {
            writeBytes(target, "old");
            ASSERT_EQ(::chmod(target.toUtf8().constData(), mode_t(c.existing)), 0);
        }
        QString saved = target;
        if (c.throughLink) {
            saved = path(QString("link%1.fits").arg(n));
            ASSERT_EQ(::symlink(target.toUtf8().constData(), saved.toUtf8().constData()), 0);
        }
        stage(2, 2, 16, 0, {5, 6, 7, 8});
        KOR::CCDImage.FileName = saved;
        {
            UmaskScope mask(c.umask);
            ASSERT_TRUE(FileIO::WriteFITSMono());
        }
        EXPECT_EQ(modeOf(target.toStdString()), c.expected) << std::oct << modeOf(target.toStdString());
        EXPECT_EQ(pixelsOf(target), (std::vector<float>{5, 6, 7, 8}));
    }
    EXPECT_TRUE(messageTexts().empty());
}
