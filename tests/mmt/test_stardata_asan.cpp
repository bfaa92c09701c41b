// The star data readers on cut, damaged and random files: a read, an
// advisory or a KorError with the list as it was, never a fault
// (AddressSanitizer and UBSan under make test-asan).
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <random>

#include "error/korerror.h"
#include "mmt/stardata.h"
#include "mmtfixture.h"
#include "ui/scriptedui.h"

namespace {

// Every cut of the file at steps, copies with random bytes changed, and
// random files; after each read the list still has a target, a comparison
// star and one row per entry.
template <typename Read>
void damageRuns(const QByteArray& good, int step, const QString& path, Read read) {
    std::mt19937 rng(23);
    std::vector<QByteArray> files;
    for (int n = 0; n < good.size(); n += step) files.push_back(good.left(n));
    for (int k = 0; k < 40; ++k) {
        QByteArray b = good;
        for (int i = 0; i < 12; ++i) b[int(rng() % b.size())] = char(rng());
        files.push_back(b);
    }
    for (int n : {0, 7, 80, 1000}) {
        QByteArray b(n, '\0');
        for (char& c : b) c = char(rng());
        files.push_back(b);
    }
    for (const QByteArray& f : files) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(f);
        out.close();
        MMTStarData d;
        d.DefaultStarData();
        try {
            read(d);
        } catch (const KorError&) {
        }
        ASSERT_GE(d.StarList.size(), 2u);
        ASSERT_EQ(d.StdMagTable.size(), d.StarList.size());
        ASSERT_EQ(d.StdMagTable[1].size(), std::size_t(d.FilterNames.size()));
        (void)d.DataDump("x");
    }
}

}  // namespace

TEST(StarDataDamaged, StarAndOldFormatFiles) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ScriptedUi ui;
    QTemporaryDir dir;
    const QByteArray star = mmtfix::Cards({{"FILETYPE", "STARDATA"}, {"NUMSTARS", "2"}, {"NUMFILTE", "2"},
                                           {"FILTER01", "V"}, {"T001RA", "12 34 56.7"}, {"S001FN", "C1"},
                                           {"S001F01M", "10.5"}, {"S002DC", "-12 30 00"}, {"S002F02S", "0.1"}});
    damageRuns(star, 37, dir.filePath("d.STAR"), [&](MMTStarData& d) { d.ReadStarFile(dir.filePath("d.STAR")); });

    const QByteArray old = "\"RR Lyr\",10.1,9.5,,8.8,12 34 56.7,+45 00 00,100.5,200\r\n"
                           "c1, 11.0 ,10.5,10.2,10.0,188.5,-12.5,1,2\r\n\"open quote,1,2\r\n";
    damageRuns(old, 3, dir.filePath("d.VSD"), [&](MMTStarData& d) { d.ReadOldStarFile(dir.filePath("d.VSD")); });
}
