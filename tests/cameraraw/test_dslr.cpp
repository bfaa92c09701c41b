// Camera raw files: opening into the staging record, the description, the
// colour conversion and the open's camera-raw road, on DNG files the tests
// write; the failure roads through a korraw of fixed answers.
#include <QTest>
#include <QDir>
#include <QTimer>
#include <cmath>

#include "binder/binder.h"
#include "cameraraw/bayertype.h"
#include "fileio/documenttypes.h"
#include "fileio/mdifitsheader.h"
#include "fileio/imagesize.h"
#include "document/openimagedocs.h"
#include "rawfixture.h"

namespace {

using DSLR::DSLRDataRecord;

// Header cards are padded to 80 columns; trimming lets the tests compare the text alone.
QStringList trimmed(const QStringList& cards) {
    QStringList out;
    for (const QString& c : cards) out << c.trimmed();
    return out;
}

TEST_F(RawTest, OpenStagesTheUnsignedRawValuesAndTheHeaderLinesInAnyLocale) {
    const QString path = write(dngtest::Dng{});
    // The German locale writes decimal commas; the cards below must still show points, so their
    // formatting doesn't follow the default locale.
    for (const char* locale : {"C", "de_DE"}) {
        SCOPED_TRACE(locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        ASSERT_TRUE(DSLR::OpenDSLR(path));
        const CCDImageRecord& r = KOR::CCDImage;
        const DSLRDataRecord& D = KOR::DSLRData;
        EXPECT_EQ(r.ImageWidth, 24);
        // Ymax is the last row index: height 24 minus 1.
        EXPECT_EQ(r.Ymax, 23);
        EXPECT_EQ(D.DSLR_Raw_Filters, int32_t(0x94949494u));
        EXPECT_EQ(D.BayerType, DSLR::btRGGB);
        EXPECT_EQ(D.DSLR_Colors, 3);
        ASSERT_EQ(D.RawImage.ubound(1), 23);
        ASSERT_EQ(D.RawImage.ubound(2), 23);
        // The raw plane is int16_t; every stored value must read back through RawValueToSingle as
        // the file's own value.
        for (uint32_t y = 0; y < 24; ++y)
            for (uint32_t x = 0; x < 24; ++x)
                ASSERT_EQ(DSLR::RawValueToSingle(D.RawImage(int(x), int(y))), float(dngtest::Dng::value(x, y)))
                    << x << "," << y;
        // Some raw values lie above 32767, so the loop covers values that only read correctly as
        // unsigned.
        EXPECT_GT(dngtest::Dng::value(23, 23), 32767);
        EXPECT_FLOAT_EQ(r.Exposure, 0.008f);
        EXPECT_EQ(r.FITSExposure, "0.008");
        EXPECT_EQ(r.FITSInstrument, "Korcam K100");
        // Four cards: local date, focal length, f-number and ISO, each padded to 80 columns.
        EXPECT_EQ(trimmed(r.OtherArray), (QStringList{"DATE-LOC= '2021-03-07T21:04:05' /LT", "FOCALLEN 50.0 mm",
                                                      "FOCALRAT f/5.6", "ISOSPEED 800.0 ASA"}));
        for (const QString& c : r.OtherArray) EXPECT_EQ(c.size(), 80);
        const QStringList comments = trimmed(r.CommentArray);
        // Nine comment cards: Pre_Mul 0 to 3, Cam_Mul 0 to 3 and the filter array.
        ASSERT_EQ(comments.size(), 9);
        EXPECT_EQ(comments[4], "COMMENT  Cam_Mul(0) = 2.0");
        EXPECT_EQ(comments[7], "COMMENT  Cam_Mul(3) = 0.0");
        EXPECT_EQ(comments[8], "COMMENT  Filter Array = RGGB");
        // Pre_Mul is derived, so only its leading digits are checked.
        EXPECT_TRUE(comments[0].startsWith("COMMENT  Pre_Mul(0) = 2.01")) << comments[0].toStdString();
        EXPECT_TRUE(ui.messages().empty());
        FileIO::ClearCCDImage();
        EXPECT_TRUE(KOR::DSLRData.RawImage.empty());  // the staging record's clear erases the raw plane
    }
}

TEST_F(RawTest, SizeProbeReadsTheRawSidesAndRefusesOtherFilesSilently) {
    dngtest::Dng dng;
    dng.width = 96;
    dng.height = 64;
    int16_t w = 0, h = 0;
    // The probe reports the raw sides, 96 × 64.
    EXPECT_TRUE(FileIO::GetImageFileSize(write(dng), w, h));
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 64);
    // A text file with a raw suffix is no raw file: False and no box.
    const QString text = folder.filePath("x.nef");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a raw file\n");
    f.close();
    // Preset sides show that a failed probe leaves them unchanged.
    w = h = 7;
    EXPECT_FALSE(FileIO::GetImageFileSize(text, w, h));
    EXPECT_EQ(w, 7);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(RawTest, ZeroFocalLengthApertureAndIsoWriteNoCards) {
    dngtest::Dng d;
    // With zero focal length, f-number and ISO only the date card remains.
    d.focalNum = d.fNumberNum = d.iso = 0;
    ASSERT_TRUE(DSLR::OpenDSLR(write(d)));
    EXPECT_EQ(trimmed(KOR::CCDImage.OtherArray), (QStringList{"DATE-LOC= '2021-03-07T21:04:05' /LT"}));
}

TEST_F(RawTest, DescriptionShowsTheFileAndSetsDateTimeAndExposure) {
    const QString path = write(dngtest::Dng{});
    // No ShowDescription hook is set yet, so the text goes into the header window, titled with the
    // path.
    DSLR::DescribeRawFile(path, true);  // into the header window
    ASSERT_NE(mdiFITSHeader::ifLoaded(), nullptr);
    EXPECT_EQ(mdiFITSHeader::get().windowTitle(), "Digital Camera File Header Info for: " + path);
    EXPECT_TRUE(mdiFITSHeader::get().txtFITS->toPlainText().contains("Raw Filters = 94949494"));
    mdiFITSHeader::unload();

    QString caption, text;
    // Once set, the hook receives caption and text instead of the window.
    DSLR::ShowDescription = [&](const QString& c, const QString& t) { caption = c; text = t; };
    DSLR::DescribeRawFile(path, true);
    EXPECT_EQ(caption, "Digital Camera File Header Info for: " + path);
    // Lines are separated by CR LF.
    const QStringList lines = text.split("\r\n");
    ASSERT_GT(lines.size(), 16);
    // Path, camera, timestamp, exposure data, size, maximum value, colour count, pattern, filter
    // value and a blank line, in that order.
    EXPECT_EQ(lines.mid(0, 14), (QStringList{path, "camera = Korcam K100", "timestamp = Sun Mar 07 21:04:05 2021",
                                             "focal length = 50.0 mm", "shutter speed = 0.008 sec",
                                             "iso_speed = 800 ASA", "fstop = f/5.6", "height = 24", "width = 24",
                                             "maxval = 65535", "colors = 3", "filters = RGGB",
                                             "Raw Filters = 94949494", ""}));
    // pre_mul is computed, so only a prefix is compared.
    EXPECT_TRUE(lines[14].startsWith("pre_mul(0-3) = 2.0139, 0.9679, 1.3231, ")) << lines[14].toStdString();
    EXPECT_EQ(lines.mid(15, 3), (QStringList{"", "cam_mul(0-3) = 2.0, 1.0, 1.6, 0.0", ""}));
    EXPECT_TRUE(text.contains("\r\nRGB_cam( 0, 0) = ")) << text.toStdString();
    const CCDImageRecord& r = KOR::CCDImage;
    EXPECT_EQ(r.ImageDate.toString(), "2021-03-07");
    EXPECT_EQ(r.ImageTime.toString(), "21:04:05");
    EXPECT_FLOAT_EQ(r.Exposure, 0.008f);
    // Midpoint = start + exposure / 2: 21:04:05 + 0.008 / 2 s = 21:04:05.004.
    EXPECT_EQ(r.ImageTimeMidpoint.toString().toStdString(), "21:04:05.004");
    EXPECT_EQ(r.ImageDateMidpoint.toString().toStdString(), "2021-03-07");

    // Without Show nothing is shown; the staged values are set all the same.
    caption.clear();
    DSLR::DescribeRawFile(path, false);
    EXPECT_TRUE(caption.isEmpty());
}

TEST_F(RawTest, OpeningMakesAColourDocumentWithTheRawPlaneAndHistory) {
    write(dngtest::Dng{});
    // The open stages the raw file, converts it with bilinear interpolation and scale-factor
    // balance, and shows the result in slot 1.
    FileIO::OpenImageAsDocument(folder.path(), "shot.dng");
    ASSERT_EQ(DocManagement::CurrentDoc, 1);
    mdiDoc& d = doc(1);
    EXPECT_EQ(d.Caption(), "[1] DSLR Image: shot.dng");
    EXPECT_EQ(d.ImageType, itColor);
    EXPECT_TRUE(d.IsBayer);
    EXPECT_EQ(d.FileName, "shot.dng");
    EXPECT_EQ(d.OriginalFilePath, folder.path());
    EXPECT_EQ(d.ImageDate.toString(), "2021-03-07");
    EXPECT_FLOAT_EQ(d.Exposure, 0.008f);
    EXPECT_EQ(d.DSLR_Raw_Filters, int32_t(0x94949494u));
    QStringList history;
    d.CopyFromHistoryArray(history);
    // The history array also holds blank entries besides these lines.
    history.removeAll(QString());
    EXPECT_EQ(history, (QStringList{"Original filetitle: shot.dng",
                                    "Converted from raw DSLR image using Bilinear Bayer interpolation",
                                    "WB by scale factors, no stretch"}));
    VBArray<int16_t> raw;
    // The document keeps the raw plane; a corner value and the largest value read back unsigned.
    d.CopyFromRawImage(raw);
    ASSERT_EQ(raw.ubound(1), 23);
    EXPECT_EQ(DSLR::RawValueToSingle(raw(23, 23)), float(dngtest::Dng::value(23, 23)));
    EXPECT_EQ(DSLR::RawValueToSingle(raw(0, 0)), float(dngtest::Dng::value(0, 0)));
    // A successful open adds the file name to the recent files.
    EXPECT_EQ(DocManagement::RecentFiles, QStringList{"shot.dng"});
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_TRUE(KOR::CCDImage.RedImage.empty());  // the staging record was cleared
}

TEST_F(RawTest, MonochromeWithUnitScalesIsTheSumOfTheThreePlanes) {
    write(constant(1000));
    // Monochrome with unit scales: 1000 in each plane sums to 3000, and the document becomes a
    // grey frame.
    KOR::WhiteBalance = DSLR::wbMonochrome;
    FileIO::OpenImageAsDocument(folder.path(), "shot.dng");
    ASSERT_EQ(DocManagement::CurrentDoc, 1);
    mdiDoc& d = doc(1);
    EXPECT_EQ(d.ImageType, itImageFrame);
    for (int x : {0, 11, 23}) EXPECT_FLOAT_EQ(greyOf(d, x, 7), 3000.0f);
    VBArray<float> hue;
    d.CopyFromHueImage(hue);
    // The hue plane is left at a single element.
    EXPECT_EQ(hue.size(), 1u);
}

TEST_F(RawTest, AWrongSizeDarkIsSkippedWithItsMessageAndTheFlatStillApplies) {
    write(constant(1000));
    // A 2 × 2 dark doesn't match the 24 × 24 image; the 24 × 24 flat of 2 does.
    Calibration::MasterDark = VBArray<float>(0, 1, 0, 1);
    Calibration::DarkLoaded = -1;
    Calibration::MasterFlat = VBArray<float>(0, 23, 0, 23);
    Calibration::MasterFlat.fill(2.0f);
    Calibration::FlatLoaded = -1;
    FileIO::OpenImageAsDocument(folder.path(), "shot.dng");
    ASSERT_EQ(DocManagement::CurrentDoc, 1);
    // Only the dark's advisory box appears; the open still succeeds.
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane advisory|Dark frame is not the same size as image."});
    // The skipped dark leaves the document unmarked as calibrated, yet the flat still gives 1000 /
    // 2 = 500.
    EXPECT_FALSE(doc(1).DSLR_Calibrated);
    EXPECT_FLOAT_EQ(greyOf(doc(1), 5, 5), 500.0f);
}

TEST_F(RawTest, AWhiteBalanceOutsideTheModesLeavesNoDocument) {
    write(dngtest::Dng{});
    // 0 lies outside the modes 1 .. 5.
    KOR::WhiteBalance = 0;
    FileIO::OpenImageAsDocument(folder.path(), "shot.dng");
    EXPECT_EQ(DocManagement::DocOrNull(1), nullptr);
    // The debug box naming the range, then the open's failure advisory; no slot 1 and no
    // recent-file entry follow.
    EXPECT_EQ(boxes(), (std::vector<QString>{"Debug DSLR.DeBayerize|DSLR.DeBayerize: WhiteBalance not in {1...5}",
                                             "Korvane Advisory|Unable to open image."}));
    EXPECT_TRUE(DocManagement::RecentFiles.isEmpty());
}

// A white balance outside the modes, or a mosaic of another size than the
// document's (the demosaic fails), leave the planes as they were.
TEST_F(RawTest, AConversionThatBuildsNoPlanesLeavesThem) {
    // Planes pre-filled with 7 to detect any change.
    const int16_t slot = create(itColor, 24, 24, 7.0f);
    ASSERT_TRUE(DSLR::OpenDSLR(write(dngtest::Dng{})));
    doc(slot).CopyToDSLRData();
    // 6 is just above the modes.
    KOR::WhiteBalance = 6;
    // rsmInt converts from the document's integer raw plane; DeBayerize takes the mode by
    // reference.
    int16_t mode = DSLR::rsmInt;
    EXPECT_FALSE(DSLR::DeBayerize(mode));
    EXPECT_EQ(greyOf(doc(slot), 3, 3), 7.0f);
    EXPECT_EQ(boxes(), std::vector<QString>{"Debug DSLR.DeBayerize|DSLR.DeBayerize: WhiteBalance not in {1...5}"});

    ui.calls.clear();
    KOR::WhiteBalance = DSLR::wbScaleFactors;
    // A 10 × 10 raw plane against the 24 × 24 document fails with the array-size box and leaves
    // the sevens.
    doc(slot).CopyToRawImage(VBArray<int16_t>(0, 9, 0, 9));
    EXPECT_FALSE(DSLR::DeBayerize(mode));
    EXPECT_EQ(greyOf(doc(slot), 3, 3), 7.0f);
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|Array has wrong number of elements"});
}

// The grey plane of the conversion of the default mosaic by method.
VBArray<float> convertedBy(int16_t method, mdiDoc& d) {
    // Sets the method globally, so later conversions keep it unless they set another.
    KOR::DeBayerMethod = method;
    int16_t mode = DSLR::rsmInt;
    EXPECT_TRUE(DSLR::DeBayerize(mode));
    VBArray<float> p;
    d.CopyFromFPDImage(p);
    return p;
}

TEST_F(RawTest, MethodsOutsideTheFourConvertBilinearly) {
    const int16_t slot = create(itColor, 24, 24);
    ASSERT_TRUE(DSLR::OpenDSLR(write(dngtest::Dng{})));
    doc(slot).CopyToDSLRData();
    const VBArray<float> bilinear = convertedBy(DSLR::dbBilinear, doc(slot));
    // VNG differs, so the method is read; 4 and 5 then give the bilinear planes.
    EXPECT_NE(convertedBy(DSLR::dbVNG, doc(slot)).vec(), bilinear.vec());
    for (int16_t method : {4, 5}) EXPECT_EQ(convertedBy(method, doc(slot)).vec(), bilinear.vec()) << method;
}

// From the document's floating-point plane (rsmSng): no multipliers, the
// mosaic clipped to 0 .. 65535 before anything else.
TEST_F(RawTest, SinglePrecisionMosaicsAreClippedAndNotMultiplied) {
    const int16_t slot = create(itColor, 24, 24);
    ASSERT_TRUE(DSLR::OpenDSLR(write(dngtest::Dng{})));  // multipliers 2, 1, 1.6
    doc(slot).CopyToDSLRData();
    // The instrument is named on the document and cleared in the staging record.
    doc(slot).FITSInstrument = "Korcam K100";
    KOR::CCDImage.FITSInstrument.clear();
    const auto convert = [&](int16_t whiteBalance, VBArray<float> mosaic) {
        doc(slot).CopyToFPDImage(mosaic);
        KOR::WhiteBalance = whiteBalance;
        int16_t mode = DSLR::rsmSng;
        EXPECT_TRUE(DSLR::DeBayerize(mode));
    };
    // Camera balance on a uniform 1000 gives 1000: neither the 2, 1, 1.6 multipliers nor a matrix
    // changes it for this make.
    convert(DSLR::wbCamera, planeOf(24, 24, [](int, int) { return 1000.0f; }));
    EXPECT_EQ(greyOf(doc(slot), 4, 4), 1000.0f);

    // Column 0 below range, column 1 above it, the rest 12.5.
    convert(DSLR::wbRawBayer, planeOf(24, 24, [](int x, int) { return x == 0 ? -5.0f : (x == 1 ? 70000.0f : 12.5f); }));
    EXPECT_EQ(greyOf(doc(slot), 0, 3), 0.0f);
    EXPECT_EQ(greyOf(doc(slot), 1, 3), 65535.0f);
    // 12.5 passes unchanged, so this mode doesn't round to integers.
    EXPECT_EQ(greyOf(doc(slot), 2, 3), 12.5f);
    // Raw-Bayer balance leaves a grey frame with its own history line.
    EXPECT_EQ(doc(slot).ImageType, itImageFrame);
    QStringList history;
    doc(slot).CopyFromHistoryArray(history);
    EXPECT_TRUE(history.contains("Converted from DSLR raw image."));
}

// Auto-stretch with histogram fractions beyond their limits works as with
// the limits themselves.
TEST_F(RawTest, AutoStretchFractionsAreLimited) {
    const int16_t slot = create(itColor, 24, 24);
    ASSERT_TRUE(DSLR::OpenDSLR(write(dngtest::Dng{})));
    doc(slot).CopyToDSLRData();
    KOR::WhiteBalance = DSLR::wbAutoStretch;
    const auto stretched = [&](float lo, float hi) {
        KOR::LoPoint = lo;
        KOR::HiPoint = hi;
        return convertedBy(DSLR::dbBilinear, doc(slot)).vec();
    };
    const std::vector<float> limits = stretched(0.1f, 0.99f);
    // 0.3 and 0.95 are held to 0.1 and 0.99, giving the same planes as the limits.
    EXPECT_EQ(stretched(0.3f, 0.95f), limits);
    // 0.05 and 0.999 lie inside the ranges and are kept, so each changes the result.
    EXPECT_NE(stretched(0.05f, 0.99f), limits);
    EXPECT_NE(stretched(0.1f, 0.999f), limits);
}

// A document closed while the status window lets events run waits for the
// conversion, and closes once it has returned; no other document is touched.
TEST_F(RawTest, ADocumentClosedDuringTheConversionWaitsForIt) {
    const int16_t other = create(itColor, 24, 24, 5.0f);
    const int16_t slot = create(itColor, 24, 24, 7.0f);
    ASSERT_TRUE(DSLR::OpenDSLR(write(dngtest::Dng{})));
    doc(slot).CopyToDSLRData();
    // Queued with no delay, so it fires at the first event processing, which happens during the
    // conversion.
    QTimer::singleShot(0, [slot] { DocManagement::CloseDoc(slot); });
    int16_t mode = DSLR::rsmInt;
    EXPECT_TRUE(DSLR::DeBayerize(mode));
    // Right after the conversion returns, the document still exists: the close was deferred.
    EXPECT_NE(DocManagement::DocOrNull(slot), nullptr);
    // Polls up to 50 × 10 ms for the deferred close to take place.
    for (int i = 0; i < 50 && DocManagement::DocOrNull(slot); ++i) QTest::qWait(10);
    EXPECT_EQ(DocManagement::DocOrNull(slot), nullptr);
    EXPECT_EQ(greyOf(doc(other), 3, 3), 5.0f);
    EXPECT_TRUE(ui.messages().empty());
}

// Camera white balance with a "Canon" instrument: the multipliers (2, 1, 1.6),
// the CANON matrix and the power curve of 1 / gamma, gamma limited to 0.4 .. 2.
TEST_F(RawTest, CameraWhiteBalanceOfACanonAppliesTheMatrixAndTheLimitedGamma) {
    dngtest::Dng dng = constant(1000);
    dng.make = "Canon";
    write(dng);
    KOR::WhiteBalance = DSLR::wbCamera;
    for (float gamma : {1.0f, 0.2f}) {
        SCOPED_TRACE(gamma);
        KOR::BayerGamma = gamma;
        FileIO::OpenImageAsDocument(folder.path(), "shot.dng");
        mdiDoc& d = doc(DocManagement::CurrentDoc);
        // Red out 0.9 * 2000 + 0.1 * 1000 is the largest of the three.
        const float red = 0.9f * (1000 * 2.0f) + 0.1f * 1000;
        // Gamma 1 gives exponent 1; gamma 0.2 is raised to the 0.4 limit, exponent 1 / 0.4 = 2.5.
        const double e = gamma == 1.0f ? 1.0 : 2.5;
        // With red 1900: 1900 at exponent 1, and (1900 / 65535)^2.5 × 65535 ≈ 9.4 at exponent 2.5.
        EXPECT_NEAR(greyOf(d, 9, 9), std::pow(red / 65535.0, e) * 65535.0, 0.05);
    }
}

TEST(RawValues, WriteBackTruncatesAndClampsToTheUnsignedRange) {
    const struct {
        float in;
        float out;
    } cases[] = {{1000.7f, 1000}, {-3.5f, 0}, {70000, 65535}, {40000, 40000}, {65535, 65535}, {NAN, 0}};
    for (const auto& c : cases) EXPECT_EQ(DSLR::RawValueToSingle(DSLR::SingleToRawValue(c.in)), c.out) << c.in;
    VBArray<float> plane(0, 1, 0, 0);
    plane(0, 0) = 40000.9f;
    plane(1, 0) = -1;
    VBArray<int16_t> raw;
    // Whole planes: 40000.9 truncates to 40000 and -1 clamps to 0.
    DSLR::SingleToRawImage(plane, raw);
    VBArray<float> back;
    DSLR::RawImageToSingle(raw, back);
    EXPECT_EQ(back.vec(), (std::vector<float>{40000, 0}));
}

TEST(CameraMatrix, FillsByMakeAndRefusesOtherBounds) {
    VBArray<float> four(0, 3, 0, 3);
    four.fill(9);
    // A 4 × 4 array is refused and left as it was.
    EXPECT_FALSE(DSLR::GetCameraMatrix(four, "CANON"));
    EXPECT_EQ(four.vec(), std::vector<float>(16, 9.0f));

    VBArray<float> m(0, 2, 0, 2);
    // The make matches regardless of case.
    ASSERT_TRUE(DSLR::GetCameraMatrix(m, "canon"));
    EXPECT_EQ(m(0, 0), 0.9f);
    EXPECT_EQ(m(1, 0), 0.05f);
    EXPECT_EQ(m(2, 1), 0.1f);
    EXPECT_EQ(m(0, 2), 0.0f);
    ASSERT_TRUE(DSLR::GetCameraMatrix(m, "Nikon"));
    EXPECT_EQ(m(1, 1), 1.3f);
    ASSERT_TRUE(DSLR::GetCameraMatrix(m, "monochrome"));
    EXPECT_EQ(m(2, 0), 0.333333f);
    // A make with no matrix of its own gets the identity.
    ASSERT_TRUE(DSLR::GetCameraMatrix(m, "Pentax"));
    EXPECT_EQ(m.vec(), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST(CameraMatrix, IdentityWithExponentOneOnlyClamps) {
    VBArray<float> m(0, 2, 0, 2);
    DSLR::GetCameraMatrix(m, "IDENTITY");
    VBArray<float> red(0, 2, 0, 0), grn(0, 2, 0, 0), blu(0, 2, 0, 0);
    red.vec() = {-5, 1234.5f, 70000};
    grn.vec() = {10, 65535, 0.25f};
    blu.vec() = {3, 2, 1};
    // With the identity and exponent 1, only red's -5 and 70000 change, clamped to 0 and 65535;
    // fractions such as 1234.5 and 0.25 pass.
    ASSERT_TRUE(DSLR::ApplyColorMatrix(red, grn, blu, m, 1.0f));
    EXPECT_EQ(red.vec(), (std::vector<float>{0, 1234.5f, 65535}));
    EXPECT_EQ(grn.vec(), (std::vector<float>{10, 65535, 0.25f}));
    EXPECT_EQ(blu.vec(), (std::vector<float>{3, 2, 1}));
    VBArray<float> shorter(0, 1, 0, 0);
    // Planes of unequal length are refused.
    EXPECT_FALSE(DSLR::ApplyColorMatrix(red, grn, shorter, m, 1.0f));
}

// The failure roads, through the korraw of fixed answers or none at all.
class RawFailures : public RawTest {
protected:
    void SetUp() override {
        RawTest::SetUp();
        // Saved so TearDown can restore the library directory.
        saved = std::getenv("KORVANE_LIBDIR");
    }
    void TearDown() override {
        setenv("KORVANE_LIBDIR", saved.c_str(), 1);
        // The stub answers are removed and the binder reset, so later tests bind the real library
        // again.
        unsetenv("KORRAW_STUB_IDENTIFY");
        unsetenv("KORRAW_STUB_LOAD");
        binder::resetForTests();
        RawTest::TearDown();
    }
    void useLibraries(const QString& dir) {
        setenv("KORVANE_LIBDIR", dir.toLocal8Bit().constData(), 1);
        // Resetting the binder makes the next raw call bind from the new directory.
        binder::resetForTests();
    }
    void expectEmptyStaging() {
        const CCDImageRecord& r = KOR::CCDImage;
        EXPECT_TRUE(r.FPDImage.empty());
        // A failed open leaves each header array as one blank 80-column card, no instrument and an
        // empty raw plane.
        EXPECT_EQ(r.CommentArray, QStringList{QString(80, ' ')});
        EXPECT_EQ(r.OtherArray, QStringList{QString(80, ' ')});
        EXPECT_TRUE(r.FITSInstrument.isEmpty());
        EXPECT_TRUE(KOR::DSLRData.RawImage.empty());
    }
    std::string saved;
};

TEST_F(RawFailures, IdentifyAndLoadStatusesGiveTheirMessages) {
    useLibraries(KOR_STUB_KORRAW_DIR);
    const QString path = folder.filePath("any.cr2");
    const struct {
        const char* identify;
        const char* load;
        QString open;
        QString describe;  // empty: the description is made
    } cases[] = {
        {"7", "0", "Error identifying digital camera file, errcode = 7", "Unable to open digital camera file."},
        {"1", "0", "Unable to decode digital camera file.", "Unable to decode digital camera file."},
        {"2", "0", "Unable to open digital camera file.", "Unable to open digital camera file."},
        {"0", "5", "An error occurred while attempting to load " + path + ", retcode = 5", ""},
    };
    // Each case sets the identify and load statuses the stub returns.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identify);
        setenv("KORRAW_STUB_IDENTIFY", c.identify, 1);
        setenv("KORRAW_STUB_LOAD", c.load, 1);
        ui.calls.clear();
        // A left-over value the failed open must clear.
        KOR::CCDImage.FITSInstrument = "left over";
        EXPECT_FALSE(DSLR::OpenDSLR(path));
        EXPECT_EQ(boxes(), std::vector<QString>{"Korvane.DSLR.OpenDSLR|" + c.open});
        expectEmptyStaging();
        ui.calls.clear();
        // A failed description must leave this untouched.
        KOR::CCDImage.ImageDate = "unchanged";
        DSLR::DescribeRawFile(path, false);
        // A load failure doesn't stop the description, which goes only as far as the identify
        // step.
        if (c.describe.isEmpty()) continue;
        EXPECT_EQ(boxes(), std::vector<QString>{"Korvane|" + c.describe});
        EXPECT_EQ(KOR::CCDImage.ImageDate.toString(), "unchanged");
    }
}

// The system's search path would find our own korraw; a library without the
// export fails the call the same way a missing one does.
TEST_F(RawFailures, AnIdentifyCallThatCannotBeMadeSaysSo) {
    // A library missing the identify export.
    useLibraries(KOR_STUB_NOID_KORRAW_DIR);
    EXPECT_FALSE(DSLR::OpenDSLR(folder.filePath("any.cr2")));
    EXPECT_EQ(boxes(), std::vector<QString>{
                           "Korvane.DSLR.OpenDSLR|An error occurred while attempting to ID the digital camera file."});
    expectEmptyStaging();
}

TEST_F(RawTest, FilesLibRawCannotOpenOrDecode) {
    const QString text = folder.filePath("notes.nef");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a raw file at all");
    f.close();
    dngtest::Dng mono;
    // The default DNG with another photometric value, which the decoder refuses.
    mono.photometric = 34892;
    const struct {
        QString path, message;
    } cases[] = {{folder.filePath("missing.nef"), "Unable to open digital camera file."},
                 {text, "Unable to decode digital camera file."},
                 {write(mono, "mono.dng"), "Unable to decode digital camera file."}};
    // A missing file gives the open error; the text file and the changed DNG give the decode
    // error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ui.calls.clear();
        EXPECT_FALSE(DSLR::OpenDSLR(c.path));
        EXPECT_EQ(boxes(), std::vector<QString>{"Korvane.DSLR.OpenDSLR|" + c.message});
    }
}

}  // namespace
