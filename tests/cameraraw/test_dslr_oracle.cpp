// The description of a DNG against LibRaw's own raw-identify -v on the same
// file: camera, timestamp, size, colours, pattern, exposure, multipliers and
// colour matrix.
#include <QProcess>
#include <QRegularExpression>

#include "cameraraw/bayertype.h"
#include "rawfixture.h"

namespace {

// Runs raw-identify -v on the file and waits up to 30 seconds. QProcess looks up a bare program
// name on the search path. Standard output is read as Latin-1. A tool that never starts or times
// out fails the test, and whatever output arrived, often none, is still returned.
QString identify(const QString& path) {
    QProcess p;
    p.start("raw-identify", {"-v", path});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromLatin1(p.readAllStandardOutput());
}

// The text after "label" up to the line end, trimmed.
QString field(const QString& out, const QString& label) {
    // The pattern is anchored at a line start with the multiline option, so the first line that
    // begins with the label (after blanks) wins. With no such line the capture is empty, and so is
    // the result.
    const QRegularExpression re("^\\s*" + QRegularExpression::escape(label) + "(.*)$",
                                QRegularExpression::MultilineOption);
    return re.match(out).captured(1).trimmed();
}

// Splits on runs of blanks and commas, and a token that is not a number parses as 0. For example,
// "1.5, 2" gives 1.5 and 2.
QList<double> numbers(const QString& text) {
    QList<double> out;
    for (const QString& t : text.split(QRegularExpression("[\\s,]+"), Qt::SkipEmptyParts)) out << t.toDouble();
    return out;
}

TEST_F(RawTest, DescriptionAgreesWithRawIdentify) {
    struct Case {
        std::vector<uint8_t> cfa;
        uint32_t expNum, expDen, fNum, fDen, iso, focal;
        const char* date;
    };
    // CFA entries use the DNG colour codes 0 red, 1 green, 2 blue, so the cases are RGGB, BGGR and
    // GRBG. Their exposures are 1/125, 30 and 1/4000 s, and their apertures 5.6, 2.8 and 8.
    const Case cases[] = {{{0, 1, 1, 2}, 1, 125, 56, 10, 800, 50, "2021:03:07 21:04:05"},
                          {{2, 1, 1, 0}, 30, 1, 28, 10, 100, 135, "2019:11:23 02:30:59"},
                          {{1, 0, 2, 1}, 1, 4000, 8, 1, 3200, 18, "2024:12:31 23:59:00"}};
    for (const Case& c : cases) {
        dngtest::Dng dng;
        dng.cfa = c.cfa;
        dng.exposureNum = c.expNum;
        dng.exposureDen = c.expDen;
        dng.fNumberNum = c.fNum;
        dng.fNumberDen = c.fDen;
        dng.iso = c.iso;
        dng.focalNum = c.focal;
        dng.date = c.date;
        const QString path = write(dng);
        SCOPED_TRACE(c.date);
        const QString ref = identify(path);
        ASSERT_TRUE(ref.contains("Filter pattern")) << ref.toStdString();

        QString text;
        // Keeps the description text instead of showing it, so each label can be read back with
        // field.
        DSLR::ShowDescription = [&](const QString&, const QString& t) { text = t; };
        DSLR::DescribeRawFile(path, true);
        const auto ours = [&](const QString& label) { return field(text, label); };

        QString camera = field(ref, "Camera:");
        // Cuts the reference camera before " ID:". Without an ID part, indexOf gives -1 and left
        // keeps the whole string.
        camera = camera.left(camera.indexOf(" ID:"));
        EXPECT_EQ(ours("camera = "), camera);
        // raw-identify pads the day with a blank, we with a zero.
        QString stamp = field(ref, "Timestamp:");
        // Example: "Xxx Mar  7 21:04:05 2021" becomes "Xxx Mar 07 21:04:05 2021". Two-digit days
        // have one blank and are left alone.
        stamp.replace(QRegularExpression("^(\\w{3} \\w{3})  (\\d) "), "\\1 0\\2 ");
        EXPECT_EQ(ours("timestamp = "), stamp);
        const QList<double> size = numbers(field(ref, "Image size:").replace('x', ' '));
        ASSERT_EQ(size.size(), 2);
        EXPECT_EQ(ours("width = ").toDouble(), size[0]);
        EXPECT_EQ(ours("height = ").toDouble(), size[1]);
        EXPECT_EQ(ours("colors = "), field(ref, "Raw colors:"));
        const QString pattern = field(ref, "Filter pattern:").left(4);
        EXPECT_EQ(ours("filters = "), pattern);
        // Our hex filters word must equal the word derived from the reference pattern's four
        // letters, e.g. "RGGB", through BayerTypeFromName and BayerTypeToFilters.
        EXPECT_EQ(ours("Raw Filters = ").toUInt(nullptr, 16), DSLR::BayerTypeToFilters(DSLR::BayerTypeFromName(pattern)));
        const QString shutter = field(ref, "Shutter:").section(' ', 0, 0);  // "1/125.0" or "30.0 sec"
        // Example: "1/125.0" gives 0.008 s, and "30.0 sec", reduced to its first word, gives 30.
        const double seconds = shutter.startsWith("1/") ? 1.0 / shutter.mid(2).toDouble() : shutter.toDouble();
        // chopped(4) drops our four-character unit suffix, and the tolerance is relative, one part
        // in a million.
        EXPECT_NEAR(ours("shutter speed = ").chopped(4).toDouble(), seconds, seconds * 1e-6);
        EXPECT_EQ(ours("iso_speed = "), field(ref, "ISO speed:") + " ASA");
        EXPECT_DOUBLE_EQ(ours("fstop = f/").toDouble(), field(ref, "Aperture: f/").toDouble());
        EXPECT_DOUBLE_EQ(ours("focal length = ").chopped(3).toDouble(), field(ref, "Focal length:").chopped(3).toDouble());

        const QList<double> asShot = numbers(field(ref, "As shot"));
        const QList<double> camMul = numbers(ours("cam_mul(0-3) = "));
        ASSERT_GE(asShot.size(), 4);
        ASSERT_EQ(camMul.size(), 4);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(camMul[i], asShot[i], 5e-5) << i;
        const QList<double> d65 = numbers(field(ref, "Derived D65 multipliers:"));
        const QList<double> preMul = numbers(ours("pre_mul(0-3) = "));
        ASSERT_EQ(d65.size(), 3);
        ASSERT_EQ(preMul.size(), 4);
        // The reference gives only three D65 multipliers, so the fourth pre_mul is not checked.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(preMul[i], d65[i], 5e-5) << i;
        const qsizetype m = ref.indexOf("camRGB -> sRGB Matrix:");
        ASSERT_GE(m, 0);
        // The offset 22 skips the label itself. The matrix runs to the next blank line and is read
        // row by row as nine numbers.
        const QList<double> matrix = numbers(ref.mid(m + 22).section("\n\n", 0, 0));
        ASSERT_EQ(matrix.size(), 9);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(ours(QStringLiteral("RGB_cam( %1, %2) = ").arg(r).arg(col)).toDouble(), matrix[r * 3 + col],
                            5e-5)
                    << r << "," << col;
    }
}

}  // namespace
