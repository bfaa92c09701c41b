// The magnitude extraction tool's output and candidate lists: the matrix as
// text (separators, decimals), the report file and its refusals, the matrix
// as an image, the limits with their marks and counts, and both lists.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <unistd.h>

#include "extraction/mxtreport.h"
#include "mxtfixture.h"

namespace {

using MXT::CandidateList;
using MXT::MagnitudeMatrix;

QString readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Two images, the guide star and one candidate.
MagnitudeMatrix Sample() {
    MagnitudeMatrix m(4, 3);
    const float cells[] = {10, 10, 1, 2, 60.25f, 50.5f, -999, 12.34567f, 120.5f, 90.125f, 14.5f, 20};
    for (int i = 0; i < 12; ++i) m(i % 4, i / 4) = cells[i];
    return m;
}

StarCandidate Star(float x, float y, float mag, float sig, float net, float peak, bool okay = true) {
    StarCandidate c = extfix::Peak(x, y, peak);
    c.Mag = mag;
    c.Sig = sig;
    c.NetADU = net;
    c.Okay = okay;
    return c;
}

std::vector<bool> okays(const CandidateList& l) {
    std::vector<bool> out;
    for (size_t i = 1; i < l.size(); ++i) out.push_back(l[i].Okay);
    return out;
}

class MxtOutputTest : public StarWindowTest {
protected:
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        StarWindowTest::TearDown();
    }
    MXT::Prompt recorder() {
        return [this](const QString& t) { prompts.push_back(t); };
    }
    std::vector<QString> prompts;
};

TEST_F(MxtOutputTest, TextCellsSeparatorsAndDecimals) {
    const MagnitudeMatrix m = Sample();
    EXPECT_EQ(MXT::DataLogText(m, QStringLiteral("\t")),
              QStringLiteral("10.0000\t10.0000\t1.0000\t2.0000\r\n"
                             "60.2500\t50.5000\t-999.0000\t12.3457\r\n"
                             "120.5000\t90.1250\t14.5000\t20.0000\r\n"));
    EXPECT_EQ(MXT::FileText(m, QStringLiteral(" ")).section(QStringLiteral("\r\n"), 1, 1),
              QStringLiteral("60.25000 50.50000 -999.00000 12.34567"));
    // A decimal comma stays with space, tab and semicolon; the comma separator keeps ".".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(MXT::DataLogText(m, QStringLiteral(";")).section(QStringLiteral("\r\n"), 1, 1),
              QStringLiteral("60,2500;50,5000;-999,0000;12,3457"));
    EXPECT_EQ(MXT::DataLogText(m, QStringLiteral(",")).section(QStringLiteral("\r\n"), 1, 1),
              QStringLiteral("60.2500,50.5000,-999.0000,12.3457"));

    // One image without candidates: two lines of three cells; option 1's first cells B and 0.
    MagnitudeMatrix one(3, 2);
    MXT::DateHeader h;
    h.Store(2455099.6, one, 0);
    one(0, 1) = 150.5f;
    one(1, 1) = 20.25f;
    one(2, 1) = 13.5f;
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(MXT::DataLogText(one, QStringLiteral(" ")),
              QStringLiteral("24551.0000 0.0000 -0.4000\r\n150.5000 20.2500 13.5000\r\n"));
}

TEST_F(MxtOutputTest, DataLogGetsTheWholeText) {
    const MagnitudeMatrix m = Sample();
    MXT::ReportToDataLog(m, QStringLiteral(" "), recorder());
    EXPECT_TRUE(logText().contains(MXT::DataLogText(m, QStringLiteral(" "))));
    EXPECT_EQ(prompts, (std::vector<QString>{"Saving your data!", "Done. Data written to DataLog."}));
}

// ProposedReportPath puts MagExtractTool.txt inside the images' folder. b.fts is in the list but
// not on disk, so only a.fts can be chosen as an image of the list.
TEST_F(MxtOutputTest, FileIsProposedBesideTheImagesAndReplacedOnlyAfterYes) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QStringList files{"a.fts", "b.fts"};
    writeAll(QDir(folder).filePath("a.fts"), "image");
    const QString path = MXT::ProposedReportPath(folder);
    EXPECT_EQ(path, folder + "/MagExtractTool.txt");
    const MagnitudeMatrix m = Sample();

    // Each entry in ui.saves is the scripted reply of the next save dialog, and ui.calls records
    // what the dialog was shown. The path has no file yet, so no overwrite question is asked.
    ui.saves.push_back({path, 1});
    ASSERT_TRUE(MXT::ReportToFile(m, QStringLiteral(";"), folder, files, recorder()));
    EXPECT_EQ(readAll(path), MXT::FileText(m, QStringLiteral(";")));
    EXPECT_EQ(ui.calls[0].title, QStringLiteral("Save Data as:"));
    EXPECT_EQ(ui.calls[0].text, QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));
    EXPECT_EQ(ui.calls[0].initialFolder, folder);
    EXPECT_EQ(ui.calls[0].initialName, QStringLiteral("MagExtractTool.txt"));
    EXPECT_EQ(prompts.back(), QStringLiteral("Done. Data saved as text file."));

    // No keeps the old file; Yes replaces it.
    writeAll(path, "old");
    prompts.clear();
    ui.saves.push_back({path, 1});
    ui.answers.push_back(Ui::No);
    EXPECT_FALSE(MXT::ReportToFile(m, QStringLiteral(" "), folder, files, recorder()));
    EXPECT_EQ(readAll(path), QStringLiteral("old"));
    EXPECT_EQ(ui.messages().back().text, QStringLiteral("Overwrite existing file?"));
    EXPECT_EQ(prompts, (std::vector<QString>{"Saving your data!"}));
    ui.saves.push_back({path, 1});
    ui.answers.push_back(Ui::Yes);
    EXPECT_TRUE(MXT::ReportToFile(m, QStringLiteral(" "), folder, files, recorder()));
    EXPECT_EQ(readAll(path), MXT::FileText(m, QStringLiteral(" ")));

    // An image of the list is never written over.
    const size_t before = ui.messages().size();
    ui.saves.push_back({QDir(folder).filePath("a.fts"), 1});
    EXPECT_FALSE(MXT::ReportToFile(m, QStringLiteral(" "), folder, files, recorder()));
    EXPECT_EQ(readAll(QDir(folder).filePath("a.fts")), QStringLiteral("image"));
    ASSERT_EQ(ui.messages().size(), before + 1);
    EXPECT_EQ(ui.messages().back().text, QDir(folder).filePath("a.fts") + " is an image of the list; choose another name.");
    EXPECT_EQ(ui.messages().back().title, QStringLiteral("Korvane:MXT"));

    // Cancel writes nothing.
    EXPECT_FALSE(MXT::ReportToFile(m, QStringLiteral(" "), folder, files, recorder()));
}

TEST_F(MxtOutputTest, AFileThatCannotBeWrittenSaysSoAndKeepsTheOldOne) {
    QTemporaryDir dir;
    const MagnitudeMatrix m = Sample();
    // The folder "gone" is never created, so the write fails with no overwrite question. The
    // prompts end at the opening one.
    const QString missing = dir.filePath("gone/MagExtractTool.txt");
    ui.saves.push_back({missing, 1});
    EXPECT_FALSE(MXT::ReportToFile(m, QStringLiteral(" "), dir.path(), {}, recorder()));
    EXPECT_EQ(ui.messages().back().text, "The data could not be saved to " + missing + ".");
    EXPECT_EQ(prompts.back(), QStringLiteral("Saving your data!"));
    if (geteuid() == 0) return;  // the permission bits do not stop root
    const QString locked = dir.filePath("locked");
    QDir().mkdir(locked);
    const QString path = locked + "/MagExtractTool.txt";
    writeAll(path, "old");
    // The directory loses its write bit while the old file stays in it. Yes gets past the
    // overwrite question, and the save is still expected to fail and keep "old".
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    ui.saves.push_back({path, 1});
    ui.answers.push_back(Ui::Yes);
    EXPECT_FALSE(MXT::ReportToFile(m, QStringLiteral(" "), dir.path(), {}, recorder()));
    // Write permission is restored before reading, so that QTemporaryDir can remove the folder
    // afterwards.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readAll(path), QStringLiteral("old"));
    EXPECT_EQ(ui.messages().back().text, "The data could not be saved to " + path + ".");
}

// ReportToFITSImage opens a new document and makes it current. Xmax and Ymax are the last indices,
// so the 4 x 3 matrix gives 3 and 2.
TEST_F(MxtOutputTest, MatrixImageHoldsTheCells) {
    const MagnitudeMatrix m = Sample();
    const DocHandle h = MXT::ReportToFITSImage(m, recorder());
    ASSERT_TRUE(h.alive());
    const mdiDoc& d = h.require();
    EXPECT_EQ(DocManagement::CurrentDoc, h.slot());
    EXPECT_EQ(d.Xmax, 3);
    EXPECT_EQ(d.Ymax, 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(d.GetFPDPixel(int16_t(x), int16_t(y)), m(x, y)) << x << "," << y;
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1] Extracted Magnitude Image").arg(d.Number));
    EXPECT_EQ(DocManagement::DocSlots[size_t(h.slot())].Caption, d.Caption());
    EXPECT_EQ(prompts, (std::vector<QString>{"Creating a FITS image containing your data!",
                                             "Done. New FITS image contains your data."}));

    // The current document is remembered so the refusals below can be shown to open no document.
    const int16_t docs = DocManagement::CurrentDoc;
    // Each dimension is tried one past 32760 on its own, and either one alone is refused. The
    // width of 32760 itself still passes below.
    for (const auto& size : {std::pair{32761, 2}, std::pair{3, 32761}}) {
        const MagnitudeMatrix big(size.first, size.second);
        EXPECT_FALSE(MXT::FitsInImage(big));
        EXPECT_FALSE(MXT::ReportToFITSImage(big, recorder()).alive());
        EXPECT_EQ(ui.messages().back().text,
                  QStringLiteral("The magnitude matrix is too large for an image (at most 32760 columns and rows)."));
        EXPECT_EQ(DocManagement::CurrentDoc, docs);
    }
    EXPECT_TRUE(MXT::FitsInImage(MagnitudeMatrix(32760, 2)));
}

TEST_F(MxtOutputTest, PhotometricLimitsAccumulateAndPassAtTheirValue) {
    CandidateList l = extfix::ListOf({
        Star(10, 10, 14.0f, 0.05f, 5000, 30000),  // every value at its limit
        Star(20, 20, 16.5f, 0.01f, 9000, 1000),   // between 15 and 18
        Star(30, 30, 12.0f, 0.06f, 9000, 1000),   // sigma too large
        Star(40, 40, 12.0f, 0.01f, 4999, 1000),   // net too small
        Star(50, 50, 12.0f, 0.01f, NAN, 1000),    // net not a number
        Star(60, 60, 12.0f, 0.01f, 9000, 30001),  // peak too large
    });
    // The limits read {magnitude, sigma, net ADU, peak}, and a value equal to its limit passes.
    // Star 1 meets every limit exactly and is the only one kept: 16.5 is fainter than 14, 0.06
    // exceeds 0.05, 4999 is below 5000, NaN fails, and 30001 exceeds 30000.
    MXT::ApplyPhotometricLimits(l, {14.0f, 0.05f, 5000, 30000});
    EXPECT_EQ(okays(l), (std::vector<bool>{true, false, false, false, false, false}));
    MXT::RemoveAllLimits(l);
    // Limits accumulate. After 15, the star of 16.5 and the NaN net (NaN is not at least 0) are
    // excluded, and the looser 18 admits nothing back. That leaves 4 qualified and 2 excluded.
    MXT::ApplyPhotometricLimits(l, {15, 1, 0, 65535});
    MXT::ApplyPhotometricLimits(l, {18, 1, 0, 65535});
    EXPECT_FALSE(l[2].Okay);  // 16.5 stays excluded
    EXPECT_EQ(MXT::CountsPrompt(MXT::CountCandidates(l)), QStringLiteral("4 qualified candidates; 2 excluded candidates."));
    MXT::RemoveAllLimits(l);
    EXPECT_TRUE(l[2].Okay);
    // Element 0 is not a candidate; RemoveAllLimits resets Okay only from index 1 on.
    EXPECT_FALSE(l[0].Okay);  // element 0 is left alone
}

// Circle reads {ticked, X, Y, R}. The inside circle excludes candidates closer than R, and the
// outside circle excludes those farther than R. A distance equal to R is kept, as in the first
// case, where 5 and 15 stay and 0 and 20 go.
TEST_F(MxtOutputTest, GeometricLimitsKeepTheRing) {
    // Distances 0, 5, 10, 15, 20 from (100, 100).
    auto ring = [] {
        return extfix::ListOf({Star(100, 100, 1, 0, 1, 1), Star(103, 104, 1, 0, 1, 1), Star(100, 110, 1, 0, 1, 1),
                               Star(91, 88, 1, 0, 1, 1), Star(80, 100, 1, 0, 1, 1)});
    };
    const struct {
        MXT::Circle inside, outside;
        std::vector<bool> kept;
    } cases[] = {
        {{true, 100, 100, 5}, {true, 100, 100, 15}, {false, true, true, true, false}},
        {{true, 100, 100, 0}, {}, {true, true, true, true, true}},
        {{}, {true, 100, 100, 0}, {true, false, false, false, false}},
        {{true, 100, 100, -10}, {true, 100, 100, -15}, {false, false, true, true, false}},
        {{false, 100, 100, 50}, {false, 100, 100, 1}, {true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        CandidateList l = ring();
        MXT::ApplyGeometricLimits(l, c.inside, c.outside);
        EXPECT_EQ(okays(l), c.kept) << c.inside.R << " " << c.outside.R;
    }
    // An excluded candidate stays excluded when the circle is unticked again.
    CandidateList l = ring();
    MXT::ApplyGeometricLimits(l, {true, 100, 100, 12}, {});
    MXT::ApplyGeometricLimits(l, {}, {});
    EXPECT_EQ(okays(l), (std::vector<bool>{false, false, false, true, true}));
}

TEST_F(MxtOutputTest, MarksShowQualifiedAndExcluded) {
    const int16_t s = image(photfix::Plane(50, 40, 10));
    CandidateList l = extfix::ListOf({Star(10, 10, 1, 0, 1, 1), Star(20, 20, 1, 0, 1, 1, false)});
    // A tool glyph drawn beforehand must not remain among the marks after DrawCandidateMarks.
    doc(s).Draw_Circle(5, 5, 3, MXT::kYellow, MXT::kTool);
    const MXT::Counts c = MXT::DrawCandidateMarks(&doc(s), l, 6);
    EXPECT_EQ(c.Qualified, 1);
    EXPECT_EQ(c.Excluded, 1);
    std::vector<GlyphEntry> g = mxtfix::Marks(doc(s));
    ASSERT_EQ(g.size(), 2u);
    // Qualified candidates get cyan at the given radius of 6; excluded ones get blue at 5.
    EXPECT_EQ(g[0].Color, MXT::kCyan);
    EXPECT_EQ(g[0].Radius, 6);
    EXPECT_EQ(g[1].Color, MXT::kBlue);
    EXPECT_EQ(g[1].Radius, 5);
    // DrawQualifiedMarks replaces the marks with those of qualified candidates only, here the one
    // at X 10.
    MXT::DrawQualifiedMarks(&doc(s), l, 6);
    g = mxtfix::Marks(doc(s));
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].X1, 10);
    // Without a master the counts still come back.
    EXPECT_EQ(MXT::DrawCandidateMarks(nullptr, l, 6).Excluded, 1);
}

TEST_F(MxtOutputTest, ListsWithoutASolution) {
    CandidateList l = extfix::ListOf({Star(10.5f, 20.25f, 15.5f, 0.02f, 1234.5f, 800, false),
                                      Star(30, 40, 12.25f, 0.01f, 9000, 5000), Star(50, 60, 14, 0.015f, 3000, 2000)});
    // AllCandidatesText sorts the list itself by magnitude, brightest first, and numbers the rows
    // by their sorted position. Columns are right-aligned to fixed widths.
    const QString all = MXT::AllCandidatesText(l, QStringLiteral(" "), nullptr);
    const QStringList lines = all.split(QStringLiteral("\r\n"));
    // The text ends with CRLF, so splitting yields one empty part after the last row.
    ASSERT_EQ(lines.size(), 7);  // title, count, heading, three rows, the empty rest
    EXPECT_EQ(lines[0], QStringLiteral("Korvane Magnitude Extraction Tool: List of All Candidates"));
    EXPECT_EQ(lines[1], QStringLiteral("3 candidates sorted by magnitude."));
    EXPECT_EQ(lines[2], QStringLiteral(" Index   Star_X   Star_Y      Mag    Sig       ADUs     ADUmax     Okay"));
    EXPECT_EQ(lines[3], QStringLiteral("     1   30.000   40.000   12.250  0.010   9000.000   5000.000     True"));
    EXPECT_EQ(lines[5], QStringLiteral("     3   10.500   20.250   15.500  0.020   1234.500    800.000    False"));
    EXPECT_EQ(lines[2].split(' ', Qt::SkipEmptyParts).size(), 8);
    EXPECT_EQ(l[3].X, 10.5f);  // the list stays sorted

    int32_t rows = 0;
    // rows receives the number of qualified rows written. The qualified list drops the Okay
    // column, leaving 7 fields, and adds a count line after the rows.
    const QStringList q = MXT::QualifiedCandidatesText(l, QStringLiteral("\t"), nullptr, rows).split(QStringLiteral("\r\n"));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(q[0], QStringLiteral("Korvane Magnitude Extraction Tool: Qualified Stars List"));
    EXPECT_EQ(q[1].split('\t').size(), 7);
    // Each field keeps its padding before the tab separator.
    EXPECT_EQ(q[3], QStringLiteral("     2\t  50.000\t  60.000\t  14.000\t 0.015\t  3000.000\t  2000.000"));
    EXPECT_EQ(q[4], QStringLiteral("2 star images sorted by magnitude."));

    // Excluded first in the sorted order: the qualified Index keeps the gap.
    l[1].Okay = false;
    // The Index is the candidate's place in the full sorted list, not renumbered. With candidate 1
    // excluded, the first qualified row is still 2.
    const QStringList gap = MXT::QualifiedCandidatesText(l, QStringLiteral(" "), nullptr, rows).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(gap[2].startsWith(QStringLiteral("     2 ")));

    // A list of size 1 holds only element 0, so it counts as no candidates. The text is then the
    // title, the count and the heading, each ending in CRLF.
    CandidateList empty(1);
    EXPECT_EQ(MXT::AllCandidatesText(empty, QStringLiteral(","), nullptr),
              QStringLiteral("Korvane Magnitude Extraction Tool: List of All Candidates\r\n"
                             "0 candidates sorted by magnitude.\r\n"
                             " Index,  Star_X,  Star_Y,     Mag,   Sig,      ADUs,    ADUmax,    Okay\r\n"));
    // With no rows, the qualified count line comes straight after the heading.
    EXPECT_EQ(MXT::QualifiedCandidatesText(empty, QStringLiteral(" "), nullptr, rows).split(QStringLiteral("\r\n")).at(2),
              QStringLiteral("0 star images sorted by magnitude."));
    EXPECT_EQ(MXT::CountsPrompt(MXT::CountCandidates(empty)), QStringLiteral("0 qualified candidates; 0 excluded candidates."));
}

TEST_F(MxtOutputTest, ListsWithASolutionCarrySkyColumns) {
    const int16_t s = image(photfix::Plane(200, 100, 10));
    mdiDoc& d = doc(s);
    // These fields make the document count as plate-solved, so the lists gain RA and Dec columns
    // after Star_Y.
    d.AstrometrySet = true;
    d.RA0 = 150;
    d.DEC0 = 20;
    d.AstromA = 1;
    d.AstromE = 1;
    d.FocalLength = 1000;
    d.PixelWidth = d.PixelHeight = 9;
    CandidateList l = extfix::ListOf({Star(100, 0, 13, 0.01f, 100, 100), Star(0, -50, 12, 0.01f, 100, 100)});
    const QStringList lines = MXT::AllCandidatesText(l, QStringLiteral(" "), &d).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[2], QStringLiteral(" Index   Star_X   Star_Y    RA(deg)   Dec(deg)      Mag    Sig       ADUs     ADUmax     Okay"));
    // The inverse gnomonic projection worked by hand: (0, -50) and (100, 0) pixels of 9 um at 1000 mm.
    EXPECT_EQ(lines[3].split(' ', Qt::SkipEmptyParts).mid(3, 2), (QStringList{"150.00000", "19.97422"}));
    // A Single keeps 7 digits: 150.0548756 is written as 150.05490.
    const QStringList far = lines[4].split(' ', Qt::SkipEmptyParts);
    // For 100 pixels in X, 9e-4 rad divided by cos 20 degrees gives about 0.05487 degrees of RA.
    EXPECT_NEAR(far[3].toDouble(), 150.0548756, 5e-5);
    EXPECT_NEAR(far[4].toDouble(), 19.999991, 2e-5);
    // The computed RA is also stored back into the sorted list's candidate.
    EXPECT_NEAR(l[2].RA, 150.05488, 1e-4);
    int32_t rows = 0;
    const QStringList q = MXT::QualifiedCandidatesText(l, QStringLiteral(" "), &d, rows).split(QStringLiteral("\r\n"));
    // The qualified list with a solution has 7 + 2 columns.
    EXPECT_EQ(q[1].split(' ', Qt::SkipEmptyParts).size(), 9);
}

}  // namespace
