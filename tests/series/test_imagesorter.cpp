// The image sorter: files written by the test, the scripted Ui for the file
// dialog and the messages, the Keep/Toss/Quit dialog answered from inside
// its own event loop.
#include <QDirIterator>
#include <QFile>
#include <unistd.h>

#include "../fileio/fitsfixture.h"
#include "document/dochandle.h"
#include "error/korerror.h"
#include "fileio/filetype.h"
#include "moviefixture.h"
#include "series/frmimagesorter.h"
#include "series/imagesorter.h"
#include "settings/frmmlog.h"

namespace {

// Title that every message box raised by the sorter is expected to carry in these tests.
const QString kSorterTitle = QStringLiteral("Image Sorter");

// Runs the sorter with a scripted file dialog and a polling timer that answers its modal dialog.
// At each question it records the current document's caption, its history and how many documents
// are open.
class ImageSorterTest : public MovieTest {
protected:
    // Puts back the format readers, since one test replaces GetTIFFBitDepth. It also unloads the
    // message log, so the next test's logText starts empty, before the base fixture tears down.
    void TearDown() override {
        FileIO::FormatReaders = savedReaders;
        frmMLog::unload();
        MovieTest::TearDown();
    }
    // Writes a 16-bit 4x4 FITS image whose 16 pixels are all 7 into the test folder and returns
    // its full path.
    QString fits(const QString& name) {
        const QString path = dir.filePath(name);
        fitstest::writeBytes(path, fitstest::fitsFile(fitstest::imageCards(16, 4, 4), fitstest::int16Data(
                                                                                           std::vector<int16_t>(16, 7))));
        return path;
    }
    // Runs the sorter on these files (chosen in this order) and answers each
    // question with the next of "Keep", "Toss", "Quit" or "Close"; what was
    // shown is kept in captions and histories.
    void sort(const QStringList& paths, QStringList answers) {
        // An empty list queues no open answer; the cancel test relies on this to get a dialog that
        // returns no files. The folder passed is that of the first path, so every file must sit in
        // one folder.
        if (!paths.isEmpty()) ui.opens.push_back({paths, QFileInfo(paths.front()).absolutePath(), 19});
        QTimer answerer;
        // SortImages shows its dialog modally and does not return until the run ends. The answers
        // therefore have to be given from a timer firing inside that dialog's own event loop, not
        // after the call.
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<frmImageSorter*>(QApplication::activeModalWidget());
            // Ticks that fall between questions, while an image is loading or a message is up,
            // find no modal frmImageSorter and do nothing.
            if (!d) return;
            // A question beyond the script is a failure. Quit is clicked so the sort ends instead
            // of the test hanging in the dialog.
            if (answers.isEmpty()) {
                ADD_FAILURE() << "a question too many";
                d->cmdQuit->click();
                return;
            }
            // Read before the button is clicked, so each entry describes the image the question is
            // about, not the next one.
            mdiDoc& doc = DocManagement::Docs(DocManagement::CurrentDoc);
            captions << doc.Caption();
            histories << doc.GetFITSHistory(doc.FITSHistoryBound());
            documents << openDocs();
            const QString a = answers.takeFirst();
            if (a == "Keep") d->cmdKeep->click();
            else if (a == "Toss") d->cmdToss->click();
            else if (a == "Quit") d->cmdQuit->click();
            else d->close();
        });
        answerer.start(5);
        ImageSorter::SortImages();
        // Answers still left once the sort has returned mean fewer questions were asked than the
        // test scripted.
        EXPECT_TRUE(answers.isEmpty()) << "questions left unasked";
    }
    // Counts the slots from 1 up to UBoundDocs that are not Free; slot 0 is never counted.
    static int openDocs() {
        int n = 0;
        for (int16_t s = 1; s <= DocManagement::UBoundDocs(); ++s)
            if (!DocManagement::DocSlots[s].Free) ++n;
        return n;
    }
    // The folders the sorter made beside the images.
    QStringList tossFolders() const { return QDir(dir.path()).entryList({"KOR*"}, QDir::Dirs); }
    // An empty string when the log window was never loaded, so tests that log nothing can compare
    // against it.
    QString logText() const { return frmMLog::loaded() ? frmMLog::get().logText() : QString(); }

    QStringList captions, histories;
    QList<int> documents;
    // Copied when the fixture is built, before any test body changes FormatReaders; TearDown
    // restores from it.
    FileIO::FormatReaderTable savedReaders = FileIO::FormatReaders;
};

TEST_F(ImageSorterTest, CancelInTheDialogMakesNothing) {
    // Stopped beforehand, so the later check shows the sorter switches the tool timer on again
    // even when the dialog is cancelled.
    main->tmrTool->stop();
    sort({}, {});
    EXPECT_EQ(openDocs(), 0);
    EXPECT_TRUE(tossFolders().isEmpty());
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_TRUE(main->tmrTool->isActive());
    EXPECT_EQ(ui.calls.back().title, "Select Images");
    EXPECT_TRUE(ui.calls.back().text.contains("|All Supported Filetypes |*.p1;"));
}

TEST_F(ImageSorterTest, AllKeptInTheDialogsOrderLeavesNoFolderAndAsksNothing) {
    // An image of the user's, made before sorting; the sorter must close only its own documents
    // and leave this one alive.
    const int16_t before = create(itImageFrame, 8, 8);
    const QString b = fits("b.fit"), a = fits("a.fts"), c = frame("c.png", 8, 6, qRgb(10, 20, 30));
    // Closing the dialog on a.fts is treated like Keep: the file stays and the run moves on to
    // c.png.
    sort({b, a, c}, {"Keep", "Close", "Keep"});
    EXPECT_EQ(captions.size(), 3);
    EXPECT_TRUE(captions[0].endsWith("] b.fit"));
    EXPECT_TRUE(captions[1].endsWith("] a.fts"));
    EXPECT_TRUE(captions[2].endsWith("] c.png"));
    // Each count is the user's image plus the one image under question, so each earlier image was
    // closed before the next was shown.
    EXPECT_EQ(documents, (QList<int>{2, 2, 2}));  // one of the sorter's at a time
    EXPECT_EQ(openDocs(), 1);
    EXPECT_TRUE(DocHandle::ofSlot(before).alive());
    EXPECT_TRUE(QFile::exists(a) && QFile::exists(b) && QFile::exists(c));
    EXPECT_TRUE(tossFolders().isEmpty());
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ImageSorterTest, QuitOnTheFirstImageLeavesItAndShowsNoMore) {
    const QString a = fits("a.fit"), b = fits("b.fit");
    // Quit on a ends the run, so b is never shown and only one caption is recorded.
    sort({a, b}, {"Quit"});
    EXPECT_EQ(captions.size(), 1);
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_EQ(openDocs(), 0);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ImageSorterTest, TwoTossedAndYesDeletesThemAndTheFolder) {
    const QString a = fits("a.fit"), b = fits("b.fit"), c = fits("c.fit");
    // The one Yes answers the delete confirmation; the second message, the count, needs no answer.
    ui.answers.push_back(Ui::Yes);
    // a and c are tossed and b kept, so after Yes the count message reads 2 and only b survives.
    sort({a, b, c}, {"Toss", "Keep", "Toss"});
    const auto m = ui.messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, "Permanently delete selected image(s)?");
    EXPECT_EQ(m[0].buttons, Ui::YesNo);
    EXPECT_EQ(m[0].title, kSorterTitle);
    EXPECT_EQ(m[1].text, "2 image(s) deleted");
    EXPECT_EQ(m[1].title, kSorterTitle);
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(b));
    EXPECT_FALSE(QFile::exists(c));
    EXPECT_TRUE(tossFolders().isEmpty());
    EXPECT_EQ(openDocs(), 0);
}

TEST_F(ImageSorterTest, TwoTossedAndNoLeavesThemInTheTossFolderAndLogsIt) {
    const QString a = fits("a.fit"), b = frame("b.jpg", 8, 8, qRgb(1, 2, 3));
    // Owner read/write only; the copy found in the toss folder must still open and match these
    // bytes exactly.
    QFile(a).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = [&] {
        QFile f(a);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // No to deletion leaves the tossed files in the KOR* folder beside the images.
    ui.answers.push_back(Ui::No);
    sort({a, b}, {"Toss", "Toss"});
    ASSERT_EQ(tossFolders().size(), 1);
    const QString folder = dir.filePath(tossFolders().front());
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"a.fit", "b.jpg"}));
    QFile moved(folder + "/a.fit");
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), bytes);
    EXPECT_EQ(ui.messages().back().text, "Selected images moved to " + folder);
    // The log line says "Deleted images moved to" while the message says "Selected images moved
    // to"; the log line ends in CRLF.
    EXPECT_TRUE(logText().endsWith("Deleted images moved to " + folder + "\r\n"));
}

TEST_F(ImageSorterTest, ATossThatCannotBeDoneIsToldAndTheFileStays) {
    // A process with effective uid 0 can write into a read-only folder, so the failure is produced
    // another way.
    if (geteuid() == 0) {
        // Root writes into read-only folders: the file vanishes under the sorter instead.
        const QString a = fits("a.fit");
        ui.answers.push_back(Ui::No);
        // The zero-delay shot fires on the first pass of the dialog's event loop, ahead of the 5
        // ms answerer, so the file is already gone when Toss tries to move it.
        QTimer::singleShot(0, [&] { QFile::remove(a); });
        sort({a}, {"Toss"});
        ASSERT_EQ(ui.messages().size(), 1u);
        // The system's reason follows the file name and a colon, and the message ends with a full
        // stop.
        EXPECT_EQ(ui.messages()[0].text, "a.fit could not be moved to the toss folder: No such file or directory.");
        EXPECT_EQ(ui.messages()[0].title, kSorterTitle);
        return;
    }
    const QString a = fits("a.fit");
    // Read and search rights only, so no toss folder can be made. Write rights are given back
    // afterwards so the test folder can still be cleaned up.
    QFile(dir.path()).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    sort({a}, {"Toss"});
    QFile(dir.path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(ui.messages().size(), 1u);
    // Only the prefix is checked, because the reason that follows comes from the system.
    EXPECT_TRUE(ui.messages()[0].text.startsWith("a.fit could not be moved to the toss folder: "));
    EXPECT_TRUE(QFile::exists(a));
}

TEST_F(ImageSorterTest, AnErrorWhileALaterFileLoadsStillAsksAboutTheTossedOnes) {
    // Every TIFF bit-depth read now throws error 62, which stands in for a reader failure.
    FileIO::FormatReaders.GetTIFFBitDepth = [](const QString&) -> int16_t {
        throw KorError::standard(62, "GetTIFFBitDepth");
    };
    const QString a = fits("a.fit"), b = dir.filePath("b.tif"), c = fits("c.fit");
    // Sixty-four zero bytes under a .tif name, so loading b goes through the replaced reader and
    // throws.
    fitstest::writeBytes(b, QByteArray(64, '\0'));
    ui.answers.push_back(Ui::No);
    // Only a is answered. The error while loading b ends the run before c is shown, yet the toss
    // question still follows: error box, question, then the No result, three messages in all.
    sort({a, b, c}, {"Toss"});
    const auto m = ui.messages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_TRUE(m[0].text.startsWith("Error number 62 occurred.")) << m[0].text.toStdString();
    EXPECT_EQ(m[0].title, kSorterTitle);
    EXPECT_EQ(m[1].text, "Permanently delete selected image(s)?");
    EXPECT_EQ(openDocs(), 0);
    EXPECT_TRUE(QFile::exists(b) && QFile::exists(c));
    EXPECT_FALSE(QFile::exists(a));
}

TEST_F(ImageSorterTest, AColourFilesHistoryHoldsTheFullPathAloneAndTheBareNameWithOthers) {
    const QString one = frame("one.png", 8, 6, qRgb(10, 20, 30));
    // A run with one file writes the full path into the history.
    sort({one}, {"Keep"});
    const QString two = frame("two.jpg", 8, 6, qRgb(10, 20, 30));
    // A run with two files, the first one repeated, writes each bare file name instead.
    sort({one, two}, {"Keep", "Keep"});
    EXPECT_EQ(histories, (QStringList{"Original image: " + one, "Original image: one.png",
                                      "Original image: two.jpg"}));
}

TEST_F(ImageSorterTest, AFileOfNoKnownTypeIsSkippedWithItsMessage) {
    const QString t = dir.filePath("notes.txt");
    // Four bytes of text under a .txt name, a type no reader claims.
    fitstest::writeBytes(t, "text");
    const QString a = fits("a.fit");
    // notes.txt is skipped with a message and no question, so the single Keep answers a.fit.
    sort({t, a}, {"Keep"});
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "notes.txt cannot be shown; it is kept.");
    EXPECT_EQ(ui.messages()[0].title, kSorterTitle);
    EXPECT_EQ(captions.size(), 1);
    EXPECT_EQ(openDocs(), 0);
}

}  // namespace
