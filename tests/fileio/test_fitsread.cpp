// The FITS header reader's refusals and kept values, the pixel read and its
// failure road, and the file-type dispatch by suffix.
#include "fileio/filetype.h"
#include "fileio/fitscheck.h"
#include "fileio/fitserror.h"
#include "fileio/fitsload.h"
#include "fitsfixture.h"

using namespace fitstest;

namespace {

// Every header refusal's message is this prefix followed by the row's reason.
const QString kError = QStringLiteral("FITS Header Error: ");

// A 4 x 3 BITPIX 16 image with extra cards before END.
QByteArray image43(const QStringList& extra = {}) {
    // The samples run 1 to 12 in file order, so each sample's value tells which file position it
    // came from.
    return fitsFile(imageCards(16, 4, 3) + extra, int16Data({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

}  // namespace

class FITSRead : public FITSTest {};

TEST_F(FITSRead, RefusalsCarryTheirReasons) {
    struct Row {
        QStringList cards;
        QString reason;
    };
    const QString S = QStringLiteral("SIMPLE  =                    T");
    const Row rows[] = {
        {{S, "BITPIX  =                   12"}, "BITPIX not valid"},
        {{S, "BITPIX  =                 15.5"}, "BITPIX not valid"},
        {{S, "BITPIX  =                   16", "NAXIS   =                    4"},
         "Values of NAXIS other than 2 or 3 not supported"},
        {{S, "NAXIS   =                    2", "NAXIS1  =                32760"}, "NAXIS1 not > 0 or <  32760"},
        {{S, "NAXIS   =                    2", "NAXIS1  =                    0"}, "NAXIS1 not > 0 or <  32760"},
        {{S, "NAXIS   =                    2", "NAXIS1  =                   10", "NAXIS2  =                   -3"},
         "NAXIS2 not > 0 or <  32760"},
        {{S, "NAXIS   =                    2", "NAXIS3  =                    2"}, "NAXIS = 3 and NAXIS3 not = 1 or 3 "},
        {{S, "BITPIX  =                   16"}, "FITS Header Incomplete, NAXIS not set"},
        {{S, "BITPIX  =                   16", "NAXIS   =                    2"},
         "FITS Header Incomplete, NAXIS1 not set"},
        {{S, "BITPIX  =                   16", "NAXIS   =                    2", "NAXIS1  =                   10"},
         "FITS Header Incomplete, NAXIS2 not set"},
        {{S, "NAXIS   =                    2", "NAXIS1  =                   10", "NAXIS2  =                   10"},
         "FITS Header Incomplete, BITPIX not set"},
        // Sizes a small file cannot hold are refused before anything is allocated.
        {{"BITPIX  =                   16", "NAXIS   =                    2", "NAXIS1  =                32759",
          "NAXIS2  =                32759"},
         "Image data extends past the end of the file"},
    };
    // Each row starts from a freshly initialised record and an empty call log, so the one message
    // checked belongs to this row alone.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason.toStdString());
        ui.calls.clear();
        FileIO::InitCCDImage();
        const QString p = file("r.fits", fitsFile(row.cards));
        // FITScheck returns -1 on a refusal; on success it returns the number of cards read, END
        // included, as the later tests show.
        EXPECT_EQ(FileIO::FITScheck(p, 1), -1);
        ASSERT_EQ(messageTexts().size(), 1u);
        EXPECT_EQ(messageTexts()[0], kError + row.reason);
        EXPECT_EQ(ui.messages()[0].title, QStringLiteral("KOR for Windows"));
        EXPECT_EQ(ui.messages()[0].icon, Ui::Exclamation);
    }
}

TEST_F(FITSRead, NaxisFourWithoutSimpleIsTakenAndNaxis1Of32759Fits) {
    file("n.fits", fitsFile({"BITPIX  =                    8", "NAXIS   =                    4",
                             "NAXIS1  =                32759", "NAXIS2  =                    1"},
                            QByteArray(32759, 'a')));
    // 5 is the card count: four cards plus END. The width 32759 is accepted, while 32760 is
    // refused in the table above.
    EXPECT_EQ(FileIO::FITScheck(KOR::CCDImage.FileName, 1), 5);
    EXPECT_EQ(KOR::CCDImage.Naxis, 4);
    EXPECT_EQ(KOR::CCDImage.ImageWidth, 32759);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(FITSRead, MissingEndRunsOffTheFileWithTwoMessages) {
    QByteArray bytes;
    // Each card is padded to 80 bytes, but no END card and no block padding follow, so the reader
    // runs off the end of the bytes.
    for (const QString& c : imageCards(16, 2, 2)) bytes += c.leftJustified(80).toLatin1();
    file("noend.fits", bytes);
    EXPECT_FALSE(FileIO::LoadImage(KOR::CCDImage.FileName)) << KOR::CCDImage.FileName.toStdString();
    // The header refusal comes first, then the end-of-file error raised by reading on past the
    // last card.
    EXPECT_EQ(messageTexts(), (std::vector<QString>{
                                  kError + "Unsupported header format, possibly non-compliant with FITS standard",
                                  "Error number 62 occurred.Input past end of file"}));
    EXPECT_TRUE(KOR::CCDImage.FPDImage.empty());  // the record was cleared
}

TEST_F(FITSRead, The361stCardAsksAndNoStops) {
    QStringList cards = imageCards(16, 4, 3);
    while (cards.size() < 360) cards << QStringLiteral("COMMENT filler");
    file("long.fits", fitsFile(cards, int16Data(std::vector<int16_t>(12, 7))));
    // 360 cards before END make END the 361st card, which raises the question; No makes the check
    // fail.
    ui.answers = {Ui::No};
    EXPECT_EQ(FileIO::FITScheck(KOR::CCDImage.FileName, 1), -1);
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(messageTexts()[0], QStringLiteral("FITS header exceeds 360 card images, do you want to continue?"));
    ui.calls.clear();
    ui.answers = {Ui::Yes};
    // After Yes the check goes on and counts all 361 cards, END included; no further message is
    // shown.
    EXPECT_EQ(FileIO::FITScheck(KOR::CCDImage.FileName, 1), 361);
    EXPECT_EQ(messageTexts().size(), 1u);

    cards.removeLast();  // 359 cards and END: no question
    ui.calls.clear();
    file("fits360.fits", fitsFile(cards, int16Data(std::vector<int16_t>(12, 7))));
    // 359 cards plus END is 360 cards, within the limit, so no question is asked.
    EXPECT_EQ(FileIO::FITScheck(KOR::CCDImage.FileName, 1), 360);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(FITSRead, KeepsHeaderValues) {
    // The cleanup switch is set for this test; the last check expects no ALTITUDE card in
    // OtherArray.
    KOR::CleanupAAFITS = 1;
    const QString p = file("v.fits", image43({
        "BZERO   =                32768",
        "BSCALE  =                  1,5",
        "OBJECT  = 'M 42    '           / Orion",
        "DATE-OBS= '06/05/99'",
        "TIME-OBS=     '12:34:56'",
        "TELESCOP= 'C14'",
        "INSTRUME= 'ST-10XME'",
        "EXPTIME =                 30.5 / seconds",
        "HISTORY   Flat fielded",
        "HISTORY",
        "COMMENT FILTER: \"V\"",
        "TEMPERAT=                -25.3",
        "XPIXSZ  =                0.009",
        "YPIXSZ  =                 9E-6",
        "ALTITUDE=                   45",
        "RGBCOLOR=                    T",
        "FOCALLEN=                 2000",
        "FL      =                 2500",
    }));
    ASSERT_GT(FileIO::FITScheck(p, 1), 0);
    const CCDImageRecord& r = KOR::CCDImage;
    EXPECT_EQ(r.FITSBZero, 32768.0f);
    // BSCALE written with a comma, 1,5, is read as 1.5.
    EXPECT_EQ(r.FITSBScale, 1.5f);
    EXPECT_EQ(r.FITSObject, QStringLiteral("M 42"));
    // The card is day/month/two-digit year, so 06/05/99 becomes year 1999, month 05, day 06.
    EXPECT_EQ(r.FITSDate, QStringLiteral("1999-05-06"));
    // A free-format value further right keeps its time.
    EXPECT_EQ(r.FITSTime, QStringLiteral("12:34:56"));
    EXPECT_FALSE(r.FileDateSet);
    EXPECT_FALSE(r.FileTimeSet);
    EXPECT_EQ(r.FITSInstrument, QStringLiteral("ST-10XME"));
    EXPECT_EQ(r.FITSExposure, QStringLiteral("30.5"));
    EXPECT_EQ(r.Exposure, 30.5f);
    EXPECT_EQ(r.ImageDateMidpoint.toString(), QStringLiteral("1999-05-06"));
    // The midpoint is the start plus half the exposure: 12:34:56 + 15.25 s = 12:35:11.250.
    EXPECT_EQ(r.ImageTimeMidpoint.toString(), QStringLiteral("12:35:11.250"));
    // The bare HISTORY card adds nothing; the other keeps everything after its 8-column keyword,
    // two blanks included, padded to 72.
    EXPECT_EQ(r.HistoryArray, (QStringList{QStringLiteral("  Flat fielded").leftJustified(72)}));
    // The filter is taken from the COMMENT FILTER: card, the quoted letter padded to 80.
    EXPECT_EQ(r.FITSFilter, QStringLiteral("V").leftJustified(80));
    EXPECT_TRUE(r.TemperatureSet);
    EXPECT_EQ(r.Temperature, -25.3f);
    // XPIXSZ 0.009 and YPIXSZ 9E-6 both come out as 9.
    EXPECT_FLOAT_EQ(r.PixelWidth, 9.0f);
    EXPECT_FLOAT_EQ(r.PixelHeight, 9.0f);
    EXPECT_TRUE(r.PixelSizeSet);
    EXPECT_FALSE(r.PixelSizeGuessed);
    // FocalLength is FL's 2500, not FOCALLEN's 2000.
    EXPECT_EQ(r.FocalLength, 2500.0);
    EXPECT_FALSE(r.AstrometrySet);
    EXPECT_EQ(r.ImageWidth, 4);
    // Ymax is the last row index: 3 rows give 2.
    EXPECT_EQ(r.Ymax, 2);
    EXPECT_EQ(r.FITSBitPix, 16);
    // ALTITUDE stripped; unknown cards kept whole.
    EXPECT_EQ(r.OtherArray, (QStringList{FileIO::Card80("RGBCOLOR=                    T")}));
}

// A valid DATE-AVG is the image's midpoint, wherever it stands among the
// cards; without one, or with one that is not a FITS date and time, the
// midpoint is DATE-OBS plus half the exposure (22:00:30.000).
TEST_F(FITSRead, DateAvgIsTheMidpointWhenItIsAValidDateAndTime) {
    const QString obs = QStringLiteral("DATE-OBS= '2026-12-16T22:00:00'");
    const QString exp = QStringLiteral("EXPTIME =                 60.0");
    struct Row {
        QStringList cards;
        const char *date, *time;
    } rows[] = {
        {{obs, exp}, "2026-12-16", "22:00:30.000"},
        {{obs, exp, "DATE-AVG= '2026-12-16T22:04:00'"}, "2026-12-16", "22:04:00"},
        {{"DATE-AVG= '2026-12-17T00:01:02.5' / mean", obs, exp}, "2026-12-17", "00:01:02.5"},
        {{obs, exp, "DATE-AVG= '2026-12-16T22:04:00.123456'"}, "2026-12-16", "22:04:00.123456"},
        {{obs, exp, "DATE-AVG= '2026-12-16'"}, "2026-12-16", "22:00:30.000"},
        {{obs, exp, "DATE-AVG= '2026-13-16T22:04:00'"}, "2026-12-16", "22:00:30.000"},
        {{obs, exp, "DATE-AVG= '2026-02-30T22:04:00'"}, "2026-12-16", "22:00:30.000"},
        {{obs, exp, "DATE-AVG= '2026-12-16T24:04:00'"}, "2026-12-16", "22:00:30.000"},
        {{obs, exp, "DATE-AVG= '2026-12-16T22:04:60'"}, "2026-12-16", "22:00:30.000"},
        {{obs, exp, "DATE-AVG= '16/12/26'"}, "2026-12-16", "22:00:30.000"},
        {{obs, exp, "DATE-AVG=             2461391.4"}, "2026-12-16", "22:00:30.000"},
    };
    // Each rejected DATE-AVG above leaves the fallback: date only, month 13, 30 February, hour 24,
    // second 60, day/month/year, or a bare number. An accepted one is kept as written, with its
    // fraction to six digits. It may fall on the next day, and it counts even when it stands
    // before DATE-OBS.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cards.join(" | ").toStdString());
        FileIO::InitCCDImage();
        const QString p = file("avg.fits", image43(row.cards));
        ASSERT_GT(FileIO::FITScheck(p, 1), 0);
        const CCDImageRecord& r = KOR::CCDImage;
        EXPECT_EQ(r.ImageDateMidpoint.toString(), QString::fromLatin1(row.date));
        EXPECT_EQ(r.ImageTimeMidpoint.toString(), QString::fromLatin1(row.time));
        // The start stays the file's.
        EXPECT_EQ(r.ImageTime.toString(), QStringLiteral("22:00:00"));
        EXPECT_FALSE(r.FileTimeSet);
        // DATE-AVG, whether read or rejected, never reaches the kept cards.
        EXPECT_FALSE(r.OtherArray.join(QString()).contains(QStringLiteral("DATE-AVG")));
    }
}

// Quoted text as FITS defines it: "/" inside is text, '' is one apostrophe,
// the comment starts after the closing quote; unquoted text as before.
TEST_F(FITSRead, QuotedTextIsReadToItsClosingQuote) {
    const QString p = file("q.fits", image43({
        "OBJECT  = 'NGC 7000 / North America' / the nebula",
        "TELESCOP= 'C14 f/7 '",
        "OBSERVER= 'O''Neil'",
        "OBSERVAT= 'Obs' / my comment",
        "INSTRUME= 'Cam / ''B''' / with a comment",
        "EXPTIME = '0.000125' / s",
        "FILTER  = 'R/G'",
        "TIME-OBS= '01:02:03' / UT",
        "DATE-OBS= '2004-05-06' / no T in this comment",
        "OBJCTRA = '10 00 00' / hms",
    }));
    ASSERT_GT(FileIO::FITScheck(p, 1), 0);
    const CCDImageRecord& r = KOR::CCDImage;
    EXPECT_EQ(r.FITSObject, QStringLiteral("NGC 7000 / North America"));
    // Trailing blanks inside the quotes are dropped: 'C14 f/7 ' gives C14 f/7.
    EXPECT_EQ(r.FITSTelescope, QStringLiteral("C14 f/7"));
    EXPECT_EQ(r.FITSObserver, QStringLiteral("O'Neil"));
    EXPECT_EQ(r.FITSObservat, QStringLiteral("Obs"));
    EXPECT_EQ(r.FITSInstrument, QStringLiteral("Cam / 'B'"));
    EXPECT_EQ(r.FITSExposure, QStringLiteral("0.000125"));
    // A quoted EXPTIME still sets the numeric exposure.
    EXPECT_EQ(r.Exposure, 0.000125f);
    EXPECT_EQ(r.FITSFilter, QStringLiteral("R/G"));
    EXPECT_EQ(r.FITSTime, QStringLiteral("01:02:03"));
    EXPECT_EQ(r.FITSDate, QStringLiteral("2004-05-06"));
    // OBJCTRA 10 00 00 is ten hours of right ascension, 10 x 15 = 150 degrees.
    EXPECT_DOUBLE_EQ(r.RACenter, 150.0);

    // Unquoted values keep their reading: cut before "/".
    file("u.fits", image43({"OBJECT  = M42 / Orion", "TELESCOP=   C14 f/7"}));
    ASSERT_GT(FileIO::FITScheck(KOR::CCDImage.FileName, 1), 0);
    EXPECT_EQ(r.FITSObject, QStringLiteral("M42"));
    // Unquoted text keeps its leading blanks and is cut at the first '/', so '  C14 f/7' becomes '
    // C14 f'.
    EXPECT_EQ(r.FITSTelescope, QStringLiteral("  C14 f"));
}

// FITS long strings: a text ending in "&" goes on in the CONTINUE cards after
// it; a kept card keeps its CONTINUE cards right after it; a CONTINUE card
// that carries on no string is an unknown card, as before.
TEST_F(FITSRead, LongStringsGoOnInContinueCards) {
    const QString p = file("l.fits", image43({
        "OBJECT  = 'NGC 7000 / North America Nebula and the Pelican, a wide field &'",
        "CONTINUE  'mosaic frame &'",
        "CONTINUE  'of O''Neil'",
        "XPIXSZ  =                 3.76",
        "NOTES   = 'first part &' / kept",
        "CONTINUE  'second part'",
        "DATE-AVG= '2004-05-06T01:02&'",  // neither kept nor read: its string goes with it
        "CONTINUE  ':03'",
        "TELESCOP= 'AT&T'",
        "CONTINUE  'stray'",
    }));
    ASSERT_GT(FileIO::FITScheck(p, 1), 0);
    const CCDImageRecord& r = KOR::CCDImage;
    // The three pieces join with each trailing '&' dropped, and '' inside a piece still reads as
    // one apostrophe.
    EXPECT_EQ(r.FITSObject,
              QStringLiteral("NGC 7000 / North America Nebula and the Pelican, a wide field mosaic frame of O'Neil"));
    // AT&T does not end in '&', so the CONTINUE card after it carries nothing on and is kept as an
    // unknown card.
    EXPECT_EQ(r.FITSTelescope, QStringLiteral("AT&T"));
    // NOTES is unknown and keeps its CONTINUE right after it. DATE-AVG leaves with its CONTINUE,
    // and XPIXSZ is read into a field.
    EXPECT_EQ(r.OtherArray, (QStringList{FileIO::Card80("NOTES   = 'first part &' / kept"),
                                         FileIO::Card80("CONTINUE  'second part'"),
                                         FileIO::Card80("CONTINUE  'stray'")}));
}

// A file without an accepted solution keeps its pointing cards (RA, DEC,
// RA0, DEC0, PA) as read, in their places among the other cards, with any
// CONTINUE cards of their strings; FL is read and never kept. A file whose
// solution is accepted keeps none of them, its other cards as before.
TEST_F(FITSRead, PointingCardsAreKeptUnlessTheSolutionIsAccepted) {
    const QString ra = QStringLiteral("RA      =           83.8220833 / [deg] telescope pointing");
    const QString dec = QStringLiteral("DEC     =           -5.3911111 / [deg]");
    const QString ra0 = QStringLiteral("RA0     =             83.80000");
    const QString dec0 = QStringLiteral("DEC0    =             -5.40000");
    const QString pa = QStringLiteral("PA      =                 12.5 / position angle");
    const QString fl = QStringLiteral("FL      =               1000.0");
    const QString note = QStringLiteral("NOTE    = 'kept'");
    const QString longRa = QStringLiteral("RA      = '05:35:&'");
    const QString longRaRest = QStringLiteral("CONTINUE  '17.3'");
    const QStringList solution = {"ASTROMET=                    T", "XPIXSZ  =                  9.0",
                                  "YPIXSZ  =                  9.0", "ASTRMETA=                  1.0",
                                  "ASTRMETB=                  0.0", "ASTRMETC=                  0.0",
                                  "ASTRMETD=                  0.0", "ASTRMETE=                  1.0",
                                  "ASTRMETF=                  0.0"};
    // When nothing else is kept, OtherArray is expected to hold one blank card rather than being
    // empty.
    const QString blank = FileIO::Card80(QString());
    struct Row {
        const char* name;
        QStringList cards;
        bool accepted;
        QStringList others;
    } rows[] = {
        {"decimal degrees, no solution", {ra, note, dec, fl, pa}, false, {ra, note, dec, pa}},
        {"sexagesimal text", {"RA      = '05:35:17.3'", "DEC     = '-05:23:28'"}, false,
         {"RA      = '05:35:17.3'", "DEC     = '-05:23:28'"}},
        {"a string going on in CONTINUE", {longRa, longRaRest, note}, false, {longRa, longRaRest, note}},
        {"a whole solution but no ASTROMET", QStringList{ra, dec, ra0, dec0, fl, pa, note} + solution.mid(1), false,
         {ra, dec, ra0, dec0, pa, note}},
        {"accepted", QStringList{note, ra, dec, ra0, dec0, fl, pa} + solution, true, {note}},
        {"accepted, a long RA", QStringList{longRa, longRaRest, dec, ra0, dec0, fl, pa} + solution, true, {blank}},
        {"accepted, nothing else kept", QStringList{ra, dec, ra0, dec0, fl, pa} + solution, true, {blank}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FileIO::InitCCDImage();
        const QString p = file("pointing.fits", image43(row.cards));
        ASSERT_GT(FileIO::FITScheck(p, 1), 0);
        const CCDImageRecord& r = KOR::CCDImage;
        EXPECT_EQ(r.AstrometrySet, row.accepted);
        QStringList others;
        for (const QString& c : row.others) others << FileIO::Card80(c);
        // Both sides are joined into one string so that a failure prints the whole card list.
        EXPECT_EQ(r.OtherArray.join('\n').toStdString(), others.join('\n').toStdString());
    }
    // The fields are read as before.
    file("fields.fits", image43({ra, dec, fl, pa}));
    ASSERT_GT(FileIO::FITScheck(KOR::CCDImage.FileName, 1), 0);
    // Compared as floats, since the doubles come from decimal text that a double cannot hold
    // exactly.
    EXPECT_EQ(float(KOR::CCDImage.RACenter), 83.8220833f);
    EXPECT_EQ(float(KOR::CCDImage.DECCenter), -5.3911111f);
    EXPECT_EQ(KOR::CCDImage.ParralacticAngle, 12.5);
    EXPECT_EQ(KOR::CCDImage.FocalLength, 1000.0);
}

TEST_F(FITSRead, DateForms) {
    struct Row {
        const char* card;
        const char* date;
        const char* time;
    };
    const Row rows[] = {
        {"DATE-OBS= '2004-05-06T01:02:03.5'", "2004-05-06", "01:02:03.5"},
        {"DATE-OBS= '06/05/04'", "2004-05-06", ""},
        {"DATE-OBS= '06/05/80'", "1980-05-06", ""},
        {"DATE-OBS= '06/05/79'", "2079-05-06", ""},
        {"DATE-OBS= '2004-05-06'", "2004-05-06", ""},
    };
    // Two-digit years from 80 up fall in the 1900s and lower ones in the 2000s: 80 gives 1980, 79
    // gives 2079, 04 gives 2004.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.card);
        FileIO::InitCCDImage();
        const QString p = file("d.fits", image43({QString::fromLatin1(row.card)}));
        ASSERT_GT(FileIO::FITScheck(p, 1), 0);
        EXPECT_EQ(KOR::CCDImage.FITSDate, QString::fromLatin1(row.date));
        // A card without a time leaves FITSTime as 69 blanks.
        if (*row.time) EXPECT_EQ(KOR::CCDImage.FITSTime, QString::fromLatin1(row.time));
        else EXPECT_EQ(KOR::CCDImage.FITSTime, QString(69, QLatin1Char(' ')));
    }
}

TEST_F(FITSRead, CameraMatchByPixelSizeAndBySize) {
    CameraSpec cam;
    cam.Width = 4;
    cam.Height = 3;
    cam.PixelWidth = 6.8f;
    cam.PixelHeight = 6.8f;
    cam.Gain = 2.5f;
    cam.ReadoutNoise = 11;
    cam.Note = QStringLiteral("ST-10");
    KOR::Cameras.push_back(cam);
    const QString p = file("c.fits", image43({"INSTRUME= 'SBIG ST-10XME'", "XPIXSZ  = 6.8", "YPIXSZ  = 6.8"}));
    ASSERT_GT(FileIO::FITScheck(p, 1), 0);
    // The camera is matched by its note, ST-10, found within the INSTRUME text, and by the 6.8
    // pixel size; its gain is copied to the record.
    EXPECT_EQ(KOR::CCDImage.CameraType, 1);
    EXPECT_EQ(KOR::CCDImage.Gain, 2.5f);

    FileIO::InitCCDImage();
    file("c.fits", image43());
    ASSERT_GT(FileIO::FITScheck(KOR::CCDImage.FileName, 1), 0);
    EXPECT_EQ(KOR::CCDImage.CameraType, 1);  // the note is not in an absent INSTRUME card: size alone
    // With no XPIXSZ or YPIXSZ card the pixel size is the matched camera's, marked as guessed.
    EXPECT_TRUE(KOR::CCDImage.PixelSizeGuessed);
    EXPECT_FLOAT_EQ(KOR::CCDImage.PixelWidth, 6.8f);
}

TEST_F(FITSRead, LoadImageReadsPixelsWithScaling) {
    const QString p = file("s.fit", image43({"BZERO   =                  100", "BSCALE  =                    2"}));
    ASSERT_TRUE(FileIO::LoadImage(p));
    const CCDImageRecord& r = KOR::CCDImage;
    EXPECT_TRUE(r.FITSFile);
    EXPECT_EQ(r.HistoryArray[0], QStringLiteral("Original image: ") + p);
    // Each stored sample is raw x BSCALE + BZERO. The first is 1 x 2 + 100 = 102; the twelfth, at
    // column 3 row 2, is 12 x 2 + 100 = 124.
    EXPECT_EQ(r.FPDImage(0, 0), 102.0f);   // first row stored is row 0
    EXPECT_EQ(r.FPDImage(3, 2), 124.0f);
    // The load leaves the ui no longer busy.
    EXPECT_FALSE(ui.isBusy());
}

TEST_F(FITSRead, PerFileFieldsAreResetBeforeEachLoad) {
    KOR::CCDImage.TemperatureSet = true;
    KOR::CCDImage.Temperature = -10;
    KOR::HeaderHasObserver = true;
    KOR::HeaderHasInstrument = true;
    // The file has none of these cards, so each value left by an earlier file must be cleared by
    // the load itself.
    ASSERT_TRUE(FileIO::LoadImage(file("p.fts", image43())));
    EXPECT_FALSE(KOR::CCDImage.TemperatureSet);
    EXPECT_EQ(KOR::CCDImage.Temperature, 0.0f);
    EXPECT_FALSE(KOR::HeaderHasObserver);
    EXPECT_FALSE(KOR::HeaderHasInstrument);
}

TEST_F(FITSRead, ReadErrorFailsUnlessIgnoredThenLogs) {
    // A header that fits the file but data the FITS library cannot read: a
    // BITPIX 16 image whose last block is cut.
    QByteArray bytes = image43();
    // 2880 header bytes plus all 24 data bytes (12 samples of 2 bytes) remain; only the padding of
    // the data block to 2880 is cut.
    bytes.truncate(2880 + 24);
    QStringList logged;
    FileIO::FITSDataLog = [&](const QString& t) { logged << t; };
    const QString p = file("cut.fits", bytes);
    const bool ok = FileIO::LoadImage(p);
    // If the library accepts the cut file there is no read error to test, so the test is skipped.
    if (messageTexts().empty()) GTEST_SKIP() << "the FITS library reads an unpadded last block";
    EXPECT_FALSE(ok);
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("KOR for Windows: CFITSIO Library"));

    ui.calls.clear();
    // With FITSErrNoTell set, the read error is not shown, the load succeeds and the error goes to
    // FITSDataLog with the file's path.
    KOR::FITSErrNoTell = 1;
    EXPECT_TRUE(FileIO::LoadImage(p));
    EXPECT_TRUE(ui.messages().empty());
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(p));
    // The hook is put back to a no-op because the lambda above refers to a local list that ends
    // with this test.
    FileIO::FITSDataLog = [](const QString&) {};
}

TEST_F(FITSRead, AnIgnoredReadErrorTakesTheSamplesFromTheFileOnEveryLoad) {
    // A data unit cut short of its last block's padding: the library fails
    // the read and leaves whatever its buffers held. With the error ignored
    // the samples come from the file, the same on every load, whatever was
    // read before. Grey and colour.
    KOR::FITSErrNoTell = 1;
    FileIO::FITSDataLog = [](const QString&) {};
    const QString whole = file("whole.fits", fitsFile(imageCards(16, 4, 3), int16Data(std::vector<int16_t>(12, -9))));
    QByteArray bytes = image43();
    bytes.truncate(2880 + 24);
    const QString p = file("cut.fits", bytes);
    // Loading the file of -9s first leaves other values in any buffers; the cut file must still
    // give 1 to 12 on every round.
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(FileIO::LoadImage(whole));
        ASSERT_TRUE(FileIO::LoadImage(p));
        EXPECT_EQ(KOR::CCDImage.FPDImage.vec(), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})) << k;
    }
    std::vector<int16_t> rgb;
    for (int i = 1; i <= 12; ++i) rgb.push_back(int16_t(i));
    QByteArray cube = fitsFile(imageCards(16, 2, 2, 3), int16Data(rgb));
    // 2 x 2 x 3 samples are 24 bytes, so the same cut again keeps all the data and none of the
    // padding.
    cube.truncate(2880 + 24);
    const QString c = file("cube.fits", cube);
    ASSERT_TRUE(FileIO::LoadImage(whole));
    ASSERT_TRUE(FileIO::LoadColorFITS(c));
    EXPECT_EQ(KOR::CCDImage.RedImage.vec(), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(KOR::CCDImage.GrnImage.vec(), (std::vector<float>{5, 6, 7, 8}));
    EXPECT_EQ(KOR::CCDImage.BluImage.vec(), (std::vector<float>{9, 10, 11, 12}));
}

TEST_F(FITSRead, AnOfferedPlaneOfTheSameShapeKeepsNothingOfItsOldValues) {
    // Offered planes of the image's own shape, full of another frame's
    // values, take the next loads without being cleared first: a whole read
    // writes every sample, and so does a read the library fails (a data unit
    // cut short of its padding, the error ignored), grey and colour.
    KOR::FITSErrNoTell = 1;
    FileIO::FITSDataLog = [](const QString&) {};
    // Builds a w x h plane filled with 777, hands it over, and returns its storage address so a
    // check can see whether a load used that block.
    const auto offer = [](int w, int h) {
        VBArray<float> plane(0, w - 1, 0, h - 1);
        plane.fill(777);
        const float* block = plane.data();
        FileIO::OfferPlane(std::move(plane));
        return block;
    };
    const std::vector<float> values{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const float* block = offer(4, 3);
    ASSERT_TRUE(FileIO::LoadImage(file("w.fits", image43())));
    // The same address means the load reused the offered plane; the same values mean none of the
    // 777s are left.
    EXPECT_EQ(KOR::CCDImage.FPDImage.data(), block);
    EXPECT_EQ(KOR::CCDImage.FPDImage.vec(), values);

    QByteArray bytes = image43();
    bytes.truncate(2880 + 24);
    block = offer(4, 3);
    ASSERT_TRUE(FileIO::LoadImage(file("cut.fits", bytes)));
    EXPECT_EQ(KOR::CCDImage.FPDImage.data(), block);
    EXPECT_EQ(KOR::CCDImage.FPDImage.vec(), values);

    std::vector<int16_t> rgb;
    for (int i = 1; i <= 12; ++i) rgb.push_back(int16_t(i));
    QByteArray cube = fitsFile(imageCards(16, 2, 2, 3), int16Data(rgb));
    cube.truncate(2880 + 24);
    // Three 2 x 2 planes are offered, one for each colour of the cube.
    for (int k = 0; k < 3; ++k) offer(2, 2);
    ASSERT_TRUE(FileIO::LoadColorFITS(file("cube.fits", cube)));
    EXPECT_EQ(KOR::CCDImage.RedImage.vec(), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(KOR::CCDImage.GrnImage.vec(), (std::vector<float>{5, 6, 7, 8}));
    EXPECT_EQ(KOR::CCDImage.BluImage.vec(), (std::vector<float>{9, 10, 11, 12}));
    // Planes not taken are dropped so they cannot reach another test's load.
    FileIO::DropOfferedPlanes();
}

TEST_F(FITSRead, DispatchBySuffix) {
    const QString grey = file("g.fits", image43());
    const QString cube =
        file("c.fits", fitsFile(imageCards(16, 2, 2, 3), int16Data(std::vector<int16_t>(12, 1))));
    const QString cube1 = file("c1.fits", fitsFile(imageCards(16, 2, 2, 1), int16Data(std::vector<int16_t>(4, 1))));
    struct Row {
        QString path;
        int32_t type;
    };
    const Row rows[] = {
        {grey, 1},        {cube, 13},          {cube1, 1},         {path("missing.fts"), 1},
        {"a.FIT", 1},     {"a.tiff", 7},       {"a.tif", 7},       {"a.jpeg", 7},
        {"a.JPEG", 7},    {"a.Tiff", 7},       {"a.peg", 0},       {"a.iff", 7},
        {"a.jpg", 7},     {"a.im24", 7},       {"a.png", 7},       {"a.bm", 7},
        {"a.sbig", 1},    {"a.st7", 1},        {"a.pa", 1},        {"a.pix", 1},
        {"a.imq", 1},     {"a.cr2", 12},       {"a.NEF", 12},      {"a.txt", 0},
    };
    // Suffix case does not matter. A missing file with a FITS suffix still gives 1. A three-plane
    // cube gives 13, while a one-plane cube gives 1.
    for (const Row& row : rows) EXPECT_EQ(FileIO::GetImageTypeOfFile(row.path), row.type) << row.path.toStdString();
    EXPECT_TRUE(ui.messages().empty());

    // A GIF suffix is refused with a message and type 0.
    EXPECT_EQ(FileIO::GetImageTypeOfFile("a.gif"), 0);
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(messageTexts()[0], QStringLiteral("Korvane is unable to load images that use LZW compression."));
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("KOR for Windows"));

    // A 16-bit TIFF takes its own road once the TIFF reader answers its depth.
    FileIO::FormatReaders.GetTIFFBitDepth = [](const QString&) { return int16_t(16); };
    EXPECT_EQ(FileIO::GetImageTypeOfFile("a.tif"), 15);
    EXPECT_EQ(FileIO::GetImageTypeOfFile("a.TIFF"), 15);
    // The hook is cleared so later tests run without the 16-bit answer.
    FileIO::FormatReaders.GetTIFFBitDepth = nullptr;
}

TEST_F(FITSRead, LoadImageRoutesCameraSuffixesToTheirReaders) {
    QStringList called;
    // The SBIG hook records the file name it finds on the record, showing that the name is set
    // before the reader runs.
    FileIO::FormatReaders.LoadSBIG = [&] { called << KOR::CCDImage.FileName; return true; };
    FileIO::FormatReaders.LoadZT900 = [&] { called << QStringLiteral("zt900"); return false; };
    EXPECT_TRUE(FileIO::LoadImage("/x/a.sbig"));
    EXPECT_EQ(called, QStringList{"/x/a.sbig"});
    EXPECT_FALSE(FileIO::LoadImage("/x/a.PB"));
    EXPECT_TRUE(KOR::CCDImage.FPDImage.empty());  // a failed reader leaves a cleared record
    // With every hook emptied, the JPEG load below finds no reader and fails, yet the record is
    // still set up with its name and history.
    FileIO::FormatReaders = {};

    EXPECT_FALSE(FileIO::LoadImage("/x/a.jpeg"));
    EXPECT_EQ(KOR::CCDImage.FileName, QStringLiteral("/x/a.jpeg"));
    EXPECT_EQ(KOR::CCDImage.HistoryArray[0], QStringLiteral("Original image: /x/a.jpeg"));
    EXPECT_FALSE(KOR::CCDImage.FPDImage.empty());  // initialised, not cleared
    EXPECT_FALSE(ui.isBusy());
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(FITSRead, ThreePlaneFileThroughLoadImageGivesItsFirstPlane) {
    std::vector<int16_t> v;
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 4; ++i) v.push_back(int16_t(100 * k + i));
    const QString p = file("rgb.fits", fitsFile(imageCards(16, 2, 2, 3), int16Data(v)));
    ASSERT_TRUE(FileIO::LoadImage(p));
    // FPDImage(1, 1) is the fourth sample of the first plane, 100 x 0 + 3 = 3.
    EXPECT_EQ(KOR::CCDImage.FPDImage(1, 1), 3.0f);
    EXPECT_EQ(KOR::CCDImage.ImageType, 7);
}

TEST_F(FITSRead, AnOfferedPlaneOfItsSizeTakesTheNextLoad) {
    // A plane offered by a run takes the next load of its size, with the
    // values a new plane gets; a plane of another size is left alone.
    const QString p = file("w.fits", image43());
    ASSERT_TRUE(FileIO::LoadImage(p));
    const std::vector<float> fresh = KOR::CCDImage.FPDImage.vec();
    VBArray<float> offered(0, 11), other(0, 5);
    offered.fill(777);
    other.fill(5);
    const float* block = offered.data();
    // The 6-sample plane does not match the 4 x 3 image and is left alone; the 12-sample plane is
    // taken.
    FileIO::OfferPlane(std::move(other));
    FileIO::OfferPlane(std::move(offered));
    ASSERT_TRUE(FileIO::LoadImage(p));
    EXPECT_EQ(KOR::CCDImage.FPDImage.data(), block);
    // The reused one-dimensional block now has the image's bounds, 0 to 3 by 0 to 2.
    EXPECT_EQ(KOR::CCDImage.FPDImage.ubound(1), 3);
    EXPECT_EQ(KOR::CCDImage.FPDImage.ubound(2), 2);
    // The 777s are all replaced by the values a newly made plane got on the first load.
    EXPECT_EQ(KOR::CCDImage.FPDImage.vec(), fresh);
    FileIO::DropOfferedPlanes();
}
