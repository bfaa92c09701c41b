// Saving the overlay list as a ".gsc" reference-star file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fileio/openimages.h"
#include "overlayfixture.h"
#include "base/numberformat.h"

using Astrometry::AstroOverlay;

TEST(OverlayFile, HeaderAndStarLinesInEveryLocale) {
    const QString header = AstroOverlay::GSCHeader();
    // The header is one fixed 64-character line, and its column titles start at the 0-based
    // offsets checked here.
    EXPECT_EQ(header.size(), 64);
    EXPECT_EQ(header.mid(4, 2), "RA");
    EXPECT_EQ(header.mid(16, 3), "DEC");
    EXPECT_EQ(header.mid(32, 3), "MAG");
    EXPECT_EQ(header.mid(62, 2), "BP");
    for (bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "comma" : "point");
        // With comma true, LocaleScope gives the default locale a decimal comma; the lines must
        // still come out with points.
        LocaleScope scope(comma);
        // 10.01 h is 10 h 00 m 36 s (0.01 h × 3600 s), and the integer magnitude 1234 is written
        // in hundredths as 12.34.
        EXPECT_EQ(AstroOverlay::GSCLine(10.01, 30, 1234), "10 00 36.00 +30 00 00.0       12.34");
        // −0.01° is −36″; the minus sign stays although the degrees are 00, and 987 is zero-padded
        // to 09.87.
        EXPECT_EQ(AstroOverlay::GSCLine(23.5, -0.01, 987), "23 30 00.00 -00 00 36.0       09.87");
        const QString line = AstroOverlay::GSCLine(1, 2, 1234);
        // The reader's magnitude field, columns 30-35, keeps the hundredths.
        EXPECT_EQ(NumberFormat::Val(line.mid(29, 6)), 12.34);
    }
}

class OverlaySaveTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        image();
        ov.List.Add(10.01, 30, 1234);
        ov.List.Add(0.5, -45.25, 987);
        path = dir.filePath("overlay.gsc");
    }
    // Queues one scripted answer for the next save dialog; with none queued the dialog counts as
    // cancelled.
    void choose(const QString& p) { ui.saves.push_back({p, 1}); }

    QTemporaryDir dir;
    QString path;
};

TEST_F(OverlaySaveTest, WritesTheHeaderAndOneLinePerStar) {
    choose(path);
    ov.SaveOverlay();
    // Lines end in CRLF, header first, then the stars in list order: 0.5 h is 00 30 00.00 and
    // −45.25° is −45 15 00.0.
    EXPECT_EQ(readAll(path), AstroOverlay::GSCHeader().toLatin1() +
                                 "\r\n10 00 36.00 +30 00 00.0       12.34\r\n00 30 00.00 -45 15 00.0       09.87\r\n");
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].title, "Save Overlay Stars as:");
    EXPECT_EQ(ui.calls[0].text, "GSC Files (*.gsc)|*.gsc|Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    EXPECT_EQ(ui.calls[0].initialName, "overlay.gsc");
    EXPECT_EQ(KOR::SelectedFileName, path);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"overlay.gsc"});  // no temporary left
}

TEST_F(OverlaySaveTest, OverwriteQuestionDefaultsToNo) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    choose(path);
    ov.SaveOverlay();  // the box's default answer
    // With no answer queued, the overwrite question takes its default answer, No, so the old
    // content stays.
    EXPECT_EQ(readAll(path), "old");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Overwrite existing file?");
    choose(path);
    // The Yes queued here answers that same question, so the file is replaced by the header and
    // stars.
    ui.answers.push_back(Ui::Yes);
    ov.SaveOverlay();
    EXPECT_TRUE(readAll(path).startsWith(AstroOverlay::GSCHeader().toLatin1()));
}

TEST_F(OverlaySaveTest, RefusesTheMeasuredImageAndTheListsOwnFile) {
    // The current document's original path and name make m42.fit the image being measured, and
    // HubName makes stars.gsc the list's source; both are refused even with Yes queued, and both
    // keep their content.
    mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    d.OriginalFilePath = dir.path();
    d.OriginalFileName = "m42.fit";
    const QString image = dir.filePath("m42.fit");
    const QString source = dir.filePath("stars.gsc");
    ov.HubName = source;
    for (const QString& target : {image, source}) {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
        f.close();
        choose(target);
        ui.answers.push_back(Ui::Yes);
        ov.SaveOverlay();
        EXPECT_EQ(readAll(target), "keep");
        EXPECT_EQ(boxes().back(), "Korvane|" + target + " is being measured; choose another name.");
    }
}

TEST_F(OverlaySaveTest, UnwritableFileAndCancelledDialog) {
    ov.SaveOverlay();  // cancelled: nothing but the dialog
    EXPECT_TRUE(ui.messages().empty());
    // Writing into a directory that does not exist fails, and one message box names the path.
    const QString bad = dir.filePath("missing/overlay.gsc");
    choose(bad);
    ov.SaveOverlay();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(boxes()[0], "Korvane|The overlay could not be written to " + bad + ".");
}
