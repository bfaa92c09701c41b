// The reference-star file readers and the UCAC2 line reader on damaged
// input: random bytes, every cut of a good file, extreme counts and fields.
// A reader either loads or raises KorError; the list's arrays always keep
// their common length.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "../document/windowfixture.h"
#include "astrometry/catalogues/refstarfiles.h"
#include "astrometry/catalogues/ucac2.h"
#include "astrometry/overlay/astrooverlay.h"
#include "error/korerror.h"
#include "refstarfixture.h"
#include "ui/scriptedui.h"

using namespace Astrometry;

namespace {

using Reader = std::function<void(OverlayStarList&, const QString&)>;

struct Named {
    const char* name;
    Reader read;
};

const Named kReaders[] = {
    {"ref", [](OverlayStarList& l, const QString& p) { LoadHSTRefStars(l, p); }},
    {"gsc", [](OverlayStarList& l, const QString& p) { LoadGSCStars(l, p); }},
    {"dat1", [](OverlayStarList& l, const QString& p) { LoadDAT1Stars(l, p); }},
    {"bin", [](OverlayStarList& l, const QString& p) { LoadBinStars(l, p, 2500); }},
    {"txt", [](OverlayStarList& l, const QString& p) { LoadHTMLStars2(l, p); }},
};

class RefStarAsan : public ::testing::Test {
protected:
    void SetUp() override { documentApp(); }

    // Reads the bytes with every reader and checks the list stays whole.
    void readAll(const QByteArray& bytes, const char* what) {
        // The readers do not look at the extension: one file serves them all.
        const QString path = files.write(QStringLiteral("damaged"), bytes);
        for (const Named& r : kReaders) {
            OverlayStarList list;
            try {
                r.read(list, path);
            } catch (const KorError&) {
            }
            const size_t n = size_t(list.hstars) + 1;
            ASSERT_GE(list.hstars, 0) << r.name << " " << what;
            for (size_t size : {list.OverlayRA.size(), list.OverlayDec.size(), list.OverlayX.size(),
                                list.OverlayY.size(), list.OverlayMag.size(), list.OverlayPMRA.size(),
                                list.OverlayPMDec.size()})
                ASSERT_GE(size, n) << r.name << " " << what;
        }
    }

    ScriptedUi ui;
    refstars::Folder files;
};

QByteArray card(const QByteArray& text) { return text.leftJustified(80, ' ', true) + '\n'; }

QByteArray extract(const QByteArray& objects) {
    QByteArray f = card("SIMPLE  = T") + card("CATALOG = 'USNOA2'") + card("RA      = 1e308") +
                   card("DEC     = -1e308") + card("NOBJECTS= " + objects) + card("END");
    for (int i = 0; i < 4; ++i) f += QByteArray(143, '9') + '\n';
    return f;
}

TEST_F(RefStarAsan, RandomBytes) {
    std::mt19937 gen(96);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n : {0, 1, 12, 80, 81, 123, 162, 184, 500, 1000, 4000}) {
        for (int k = 0; k < 3; ++k) {
            QByteArray b;
            for (int i = 0; i < n; ++i) b.append(char(byte(gen)));
            readAll(b, "random");
        }
    }
}

TEST_F(RefStarAsan, EveryCutOfGoodFiles) {
    QByteArray gsc = AstroOverlay::GSCHeader().toLatin1() + "\r\n";
    gsc += AstroOverlay::GSCLine(1, 2, 1234).toLatin1() + "\r\n" + AstroOverlay::GSCLine(23, -2, 99).toLatin1();
    const QByteArray dat1 = QByteArray(123, 'H') + refstars::dat1Record("10 00 00.000", "+20 00 00.00", "12.3");
    const QByteArray bin = refstars::binStar(1, 2, 100) + refstars::binStar(23, -2, 150);
    for (const QByteArray& whole : {gsc, dat1, bin, extract("2")})
        for (qsizetype n = 0; n <= whole.size(); n += whole.size() > 400 ? 7 : 1) readAll(whole.left(n), "cut");
}

TEST_F(RefStarAsan, ExtremeCountsAndFields) {
    for (const char* objects : {"-5", "0", "2147483647", "2147483648", "1e300", "nan", "-0"}) readAll(extract(objects), objects);
    // Magnitudes and positions far beyond their ranges.
    QByteArray gsc = AstroOverlay::GSCHeader().toLatin1() + "\r\n";
    gsc += "99 99 9e300 -999 99 1e308 9999999\r\n" + QByteArray(100000, '9') + "\r\n";
    readAll(gsc, "huge fields");
    readAll(refstars::binRecord(INT32_MAX, INT32_MIN, INT32_MIN) + refstars::binRecord(0, INT32_MAX, INT32_MAX),
            "extreme records");
    // The centre's antipode has no point on the plane.
    readAll(refstars::binStar(0, 89.9999, 100) + refstars::binStar(12, -89.9999, 100), "antipodes");
}

TEST(UCAC2LineAsan, DamagedLines) {
    std::mt19937 gen(2);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = 0; n < 200; n += 3) {
        QByteArray line;
        for (int i = 0; i < n; ++i) line.append(char(byte(gen)));
        const UCAC2Star s = ReadUCAC2Line(line);
        // A line that ends before the right ascension holds no position.
        if (n < 11) { EXPECT_TRUE(s.RA == 0 && s.Dec == 0 && s.PMRA == 0) << n; }
    }
}

}  // namespace
