/*
 * Tests reading the camera table from Cameras.dat, a text file of fixed columns. Each test writes
 * the file into a temporary folder set as DataPath, then calls LoadCameraTable. On success it
 * fills the global Cameras with a built-in "Unknown" entry at index 0, then one entry per data
 * line. On failure it shows two messages and calls the EndProgram hook. ParseCameraTable is tested
 * directly on bytes: it returns the same kind of table or throws KorError.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "error/korerror.h"
#include "settings/cameras.h"
#include "settings/startup.h"
#include "ui/scriptedui.h"

using namespace KOR;

namespace {

// A data line in the file's columns: name 19, then six-wide fields (dark
// current seven), then the note.
QByteArray cameraLine(const char* name, const char* w, const char* h, const char* pw, const char* ph, const char* gain,
                      const char* noise, const char* dark, const char* temp, const char* well, const char* note) {
    // Columns from 0: name 0 to 18, width 19 to 24, height 25 to 30, then four six-wide fields up
    // to 54, dark current 55 to 61, temperature 62 to 67, full well 68 to 73, note from 74. A
    // longer name is cut to 19 so the later fields keep their place.
    QString s = QString(name).leftJustified(19).left(19) + QString(w).rightJustified(6) + QString(h).rightJustified(6) +
                QString(pw).rightJustified(6) + QString(ph).rightJustified(6) + QString(gain).rightJustified(6) +
                QString(noise).rightJustified(6) + QString(dark).rightJustified(7) + QString(temp).rightJustified(6) +
                QString(well).rightJustified(6) + note;
    return s.toLatin1();
}

class CameraFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataPath = dir.path();
        // Counts calls instead of ending the process; TearDown empties the hook so no later test
        // calls into this destroyed fixture.
        EndProgram = [this] { ++ends; };
    }
    void TearDown() override { EndProgram = {}; }
    void writeCameras(const QByteArray& text) {
        QFile f(dir.filePath("Cameras.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    std::vector<QString> messageTexts() const {
        std::vector<QString> out;
        for (const auto& m : ui.messages()) out.push_back(m.title + ": " + m.text);
        return out;
    }
    // A failed load returns false, shows exactly these two messages in this order and asks once
    // for the end, so callers checking several files must clear ui.calls and ends first.
    void expectReadError() {
        EXPECT_FALSE(LoadCameraTable());
        EXPECT_EQ(messageTexts(), (std::vector<QString>{
                                      "Korvane Error Message: Cannot locate or error reading Cameras.dat file.",
                                      "Korvane Error Message: Cameras.dat is a required file. Korvane will close...",
                                  }));
        EXPECT_EQ(ends, 1);
    }

    QTemporaryDir dir;
    ScriptedUi ui;
    int ends = 0;
};

// The entry at index 0: name padded to 25 and note to 40 characters, size 1 by 1, full well 10000.
void expectUnknown(const CameraSpec& c) {
    EXPECT_EQ(c.Name, QString("Unknown").leftJustified(25));
    EXPECT_EQ(c.Width, 1);
    EXPECT_EQ(c.Height, 1);
    for (float v : {c.PixelWidth, c.PixelHeight, c.Gain, c.ReadoutNoise, c.DarkCurrent}) EXPECT_EQ(v, 1.f);
    EXPECT_EQ(c.DarkTemp, 0.f);
    EXPECT_EQ(c.FullWell, 10000.f);
    EXPECT_EQ(c.Note, QString("Unknown").leftJustified(40));
}

}  // namespace

TEST_F(CameraFileTest, DataLinesFillTheTableInFileOrder) {
    writeCameras("# comment\r\n" +
                 cameraLine("Alpha CCD", "765", "510", "9", "9", "2.3", "15", "1", "0", "100", "KAF-0402ME;Alpha") +
                 "\r\n#another comment\r\n" +
                 cameraLine("Beta CMOS with a long name", "4656", "3520", "3,8", "3.8", "5.0", "3.6", "0.0075", "-20",
                            "85.5", "A note that is longer than forty characters in all") +
                 "\r\n" + cameraLine("Gamma", "1392", "1040", "6.45", "6.45", "0.45", "7", "", "", "", ""));
    ASSERT_TRUE(LoadCameraTable());
    EXPECT_TRUE(ui.calls.empty());
    // Three data lines give four entries: index 0 is the Unknown entry and comment lines add
    // nothing.
    ASSERT_EQ(Cameras.size(), 4u);
    expectUnknown(Cameras[0]);
    const CameraSpec& a = Cameras[1];
    EXPECT_EQ(a.Name, QString("Alpha CCD").leftJustified(25));
    EXPECT_EQ(a.Width, 765);
    EXPECT_EQ(a.Height, 510);
    EXPECT_EQ(a.PixelWidth, 9.f);
    EXPECT_EQ(a.Gain, 2.3f);
    EXPECT_EQ(a.ReadoutNoise, 15.f);
    EXPECT_EQ(a.DarkCurrent, 1.f);
    // The full-well field is in thousands: "100" becomes 100000, "85.5" becomes 85500.
    EXPECT_EQ(a.FullWell, 100000.f);
    EXPECT_EQ(a.Note, QString("KAF-0402ME;Alpha").leftJustified(40));
    const CameraSpec& b = Cameras[2];
    // Only the 19 characters of the name column are kept, then padded to 25; the note is cut to
    // 40.
    EXPECT_EQ(b.Name, QString("Beta CMOS with a lo").leftJustified(25));
    EXPECT_EQ(b.Width, 4656);
    EXPECT_EQ(b.Height, 3520);
    EXPECT_EQ(b.PixelWidth, 3.8f);  // "," as decimal point
    EXPECT_EQ(b.PixelHeight, 3.8f);
    EXPECT_EQ(b.DarkCurrent, 0.0075f);
    EXPECT_EQ(b.DarkTemp, -20.f);
    EXPECT_EQ(b.FullWell, 85500.f);
    EXPECT_EQ(b.Note, "A note that is longer than forty charact");
    const CameraSpec& g = Cameras[3];  // ends at column 74: blank fields are 0, the note empty
    EXPECT_EQ(g.DarkCurrent, 0.f);
    EXPECT_EQ(g.FullWell, 0.f);
    EXPECT_EQ(g.Note, QString(40, ' '));
}

TEST_F(CameraFileTest, ValueFieldsTakeTheirLeadingNumber) {
    QByteArray line = cameraLine("Odd", "100", "50.5", "3,5", "4.5um", "1.2.3", "/7", "2e-3", "-5", " ", "");
    auto t = ParseCameraTable(line + "\n");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].Height, 50);  // 50.5 to even
    // Value fields take their leading number: "4.5um" gives 4.5, "1.2.3" gives 1.2, and "/7" or a
    // blank gives 0.
    EXPECT_EQ(t[1].PixelWidth, 3.5f);
    EXPECT_EQ(t[1].PixelHeight, 4.5f);
    EXPECT_EQ(t[1].Gain, 1.2f);
    EXPECT_EQ(t[1].ReadoutNoise, 0.f);
    EXPECT_EQ(t[1].DarkCurrent, 0.002f);
    EXPECT_EQ(t[1].DarkTemp, -5.f);
    EXPECT_EQ(t[1].FullWell, 0.f);
}

TEST_F(CameraFileTest, OnlyALeadingHashMakesAComment) {
    writeCameras("#only\n# comments\n#\n");
    ASSERT_TRUE(LoadCameraTable());
    ASSERT_EQ(Cameras.size(), 1u);
    expectUnknown(Cameras[0]);

    // A blank before "#" makes a data line; this one has no image size.
    writeCameras(" # not a comment\r\n");
    expectReadError();
}

TEST_F(CameraFileTest, BadImageSizeFieldsStopStartUp) {
    // Unlike the value fields, the image size must be a number that fits 16 bits (40000 is over
    // 32767). A value beyond float range, such as 1e39, fails as well.
    const QByteArray bad[] = {
        "Short line",                                                                 // ends before column 26
        "",                                                                           // an empty data line
        cameraLine("X", "wide", "10", "1", "1", "1", "1", "1", "0", "1", ""),         // not a number
        cameraLine("X", "40000", "10", "1", "1", "1", "1", "1", "0", "1", ""),        // does not fit 16 bits
        cameraLine("X", "10", "10", "1e39", "1", "1", "1", "1", "0", "1", ""),        // a value overflows
        cameraLine("X", "10", "10", "1,5e99", "1", "1", "1", "1", "0", "1", ""),      // likewise with ","
    };
    // Counters are reset each round because expectReadError checks the exact message list and a
    // single end call; after each failure the table holds just the Unknown entry.
    for (const QByteArray& line : bad) {
        ui.calls.clear();
        ends = 0;
        writeCameras("# head\r\n" + line + "\r\n");
        expectReadError();
        ASSERT_EQ(Cameras.size(), 1u);
    }
}

TEST_F(CameraFileTest, MissingFileEndsTheProgram) {
    // A missing file gives a different title and pair of messages than an unreadable one, but the
    // same single end call.
    EXPECT_FALSE(LoadCameraTable());
    EXPECT_EQ(messageTexts(), (std::vector<QString>{"KORVANE: Missing Data File: Cameras.dat not found",
                                                    "KORVANE: Korvane must terminate..."}));
    EXPECT_EQ(ends, 1);
}

TEST_F(CameraFileTest, MoreThan32767DataLinesIsAReadError) {
    QByteArray line = cameraLine("C", "10", "10", "1", "1", "1", "1", "1", "0", "1", "") + "\n";
    QByteArray text;
    // 32767 data lines plus the Unknown entry make 32768 entries, the most allowed; one more line
    // throws.
    for (int i = 0; i < 32767; ++i) text += line;
    EXPECT_EQ(ParseCameraTable(text).size(), 32768u);
    EXPECT_THROW(ParseCameraTable(text + line), KorError);
}

TEST(ShippedCameraTable, ParsesIntoADozenOrMoreCameras) {
    // Reads the shipped Data/Cameras.dat under KOR_SOURCE_DIR. At least 13 entries means Unknown
    // plus a dozen cameras, and each real entry from index 1 must have plausible values.
    const char* src = std::getenv("KOR_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    QFile f(QString(src) + "/Data/Cameras.dat");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    auto table = ParseCameraTable(f.readAll());
    ASSERT_GE(table.size(), 13u);
    for (size_t i = 1; i < table.size(); ++i) {
        const CameraSpec& c = table[i];
        SCOPED_TRACE(c.Name.toStdString());
        EXPECT_GT(c.Width, 100);
        EXPECT_GT(c.Height, 100);
        EXPECT_GT(c.PixelWidth, 1.f);
        EXPECT_GT(c.Gain, 0.f);
        EXPECT_GT(c.ReadoutNoise, 1.f);
        EXPECT_GT(c.DarkCurrent, 0.f);
        EXPECT_GE(c.FullWell, 10000.f);
        EXPECT_FALSE(c.Note.trimmed().isEmpty());
    }
}
