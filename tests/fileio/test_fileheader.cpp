// File > View Header... and File > Open Log (text) File...: headers of FITS,
// SBIG and TIFF files in the header window and the data log; a text file in
// the log window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cameraraw/dslr.h"
#include "document/mdilog.h"
#include "document/fileheader.h"
#include "document/openimagedocs.h"
#include "fileio/mdifitsheader.h"
#include "fileio/openimages.h"
#include "fileio/savefitsas.h"
#include "fileio/tiffreader.h"
#include "settings/startup.h"
#include "settings/frmmlog.h"
#include "tiffbuilder.h"
#include "ui/scriptedui.h"
#include "widgetfixture.h"

namespace {

// Pads with spaces to one 80-byte card. Longer text is returned whole, because leftJustified does
// not truncate by default.
QByteArray byteCard(const QByteArray& text) { return text.leftJustified(80, ' '); }

// Cards "KEY<i>   = <i>" after SIMPLE, then END; each card is 80 bytes.
QByteArray fitsCards(int count, bool end = true) {
    // count is the total number of cards, SIMPLE and END included. fitsCards(4) gives SIMPLE,
    // KEY1, KEY2 and END, which is 320 bytes. fitsCards(3, false) gives SIMPLE, KEY1 and KEY2 with
    // no END.
    QByteArray b = byteCard("SIMPLE  =                    T");
    // The key is "KEY" plus the number padded to 5 columns, so the "=" lands in column 9.
    for (int i = 1; i < count - (end ? 1 : 0); ++i) b += byteCard("KEY" + QByteArray::number(i).leftJustified(5, ' ') + "= " + QByteArray::number(i));
    if (end) b += byteCard("END");
    return b;
}

// SetUp points the image folder at a temporary directory, records each tool-timer switch and saves
// the current folder, since the open dialog changes it. TearDown unloads the singleton windows, so
// the next test starts with none of them loaded.
class FileHeader : public ::testing::Test {
protected:
    void SetUp() override {
        widgetApp();
        ASSERT_TRUE(dir.isValid());
        savedFolder = QDir::currentPath();
        KOR::ImagePath = dir.path();
        // Each switch of the tool timer is recorded, so tests can check it goes off and then back
        // on.
        FileIO::SetToolTimer = [this](bool on) { timer.push_back(on); };
    }
    void TearDown() override {
        FileIO::SetToolTimer = [](bool) {};
        QDir::setCurrent(savedFolder);
        mdiFITSHeader::unload();
        mdiLog::unload();
        frmMLog::unload();
        // Runs the pending deleteLater events, so unloaded windows are destroyed before the next
        // test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // View Header... on path, chosen in the scripted dialog.
    void view(const QString& path) {
        // Queues the scripted open-dialog answer: the chosen file, its folder and filter index 5.
        ui.opens.push_back({{path}, dir.path(), 5});
        FileIO::ShowFileHeader();
    }
    QString headerText() const { return mdiFITSHeader::get().txtFITS->toPlainText(); }
    // Gives an empty string when the log window was never loaded, so a test can assert that
    // nothing was logged.
    QString logText() const { return frmMLog::loaded() ? frmMLog::get().logText() : QString(); }

    QTemporaryDir dir;
    ScriptedUi ui;
    std::vector<bool> timer;
    QString savedFolder;
};

TEST_F(FileHeader, FITSCardsUpToENDInWindowAndDataLog) {
    // Four cards fill 320 bytes and spaces pad out the first 2880-byte block. A whole block of
    // 0x7f bytes follows; it must not show up, because reading stops at END.
    const QByteArray cards = fitsCards(4) + QByteArray(2880 - 320, ' ') + QByteArray(2880, '\x7f');
    const QString path = write("m42.fits", cards);
    view(path);

    ASSERT_TRUE(mdiFITSHeader::loaded());
    EXPECT_EQ(mdiFITSHeader::get().windowTitle(), "FITS Header: " + path);
    QString expected;
    for (int i = 0; i < 4; ++i) expected += QString::fromLatin1(cards.mid(i * 80, 80)) + "\r\n";
    // Log layout: a title line, the path, every card ending in CR LF, then one blank line.
    EXPECT_EQ(logText(), "FITS HEADER\r\n" + path + "\r\n" + expected + "\r\n");
    EXPECT_EQ(headerText(), QString(expected).remove('\r'));  // the box shows CR LF as one line end
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(ui.calls[0].title, "Select File");
    EXPECT_EQ(KOR::SelectedFileName, path);
    // The timer is switched off during the command and back on afterwards.
    EXPECT_EQ(timer, (std::vector<bool>{false, true}));
}

TEST_F(FileHeader, QuestionAfter360CardsAskedOnceAndNoStops) {
    // Exactly 360 cards, END included, are read without a question and give 360 line ends.
    const QString exact = write("exact.fit", fitsCards(360));
    view(exact);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(headerText().count('\n'), 360);

    const QString longer = write("long.fit", fitsCards(400));
    // Answering Yes lets reading go past card 360 and on to END in the 400-card file.
    ui.answers.push_back(Ui::Yes);
    view(longer);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "FITS header exceeds 360 card images, do you want to continue?");
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows");
    EXPECT_EQ(ui.messages()[0].buttons, Ui::YesNo);
    EXPECT_TRUE(headerText().endsWith("END" + QString(77, ' ') + "\n"));

    ui.calls.clear();
    frmMLog::unload();
    // 361 cards is one past the limit, so the question is asked. Answering No stops reading.
    const QString stop = write("stop.fit", fitsCards(361));
    ui.answers.push_back(Ui::No);
    view(stop);
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(headerText().count('\n'), 361);  // the cards read stay shown
    EXPECT_EQ(logText(), "");                  // nothing logged
}

TEST_F(FileHeader, FITSWithoutENDShowsErrorSixtyTwoAndKeepsTheCards) {
    // Three cards with no END, then 5 stray bytes: the input runs out before END is found.
    const QString path = write("noend.fts", fitsCards(3, false) + "SHORT");
    view(path);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Error number 62 occurred.Input past end of file");
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows");
    EXPECT_EQ(ui.messages()[0].icon, Ui::Exclamation);
    EXPECT_EQ(headerText().count('\n'), 3);
    EXPECT_TRUE(headerText().startsWith("SIMPLE  ="));
    EXPECT_EQ(logText(), "");
}

TEST_F(FileHeader, SBIGShowsThirtyTwoLines) {
    QByteArray bytes;
    // Forty lines ending in LF CR, then NUL padding. Only the first 32 are expected, each re-ended
    // with CR LF in the log.
    for (int i = 1; i <= 40; ++i) bytes += "Line " + QByteArray::number(i) + " = " + QByteArray::number(i) + "\n\r";
    const QString path = write("m1.st7", bytes + QByteArray(100, '\0'));
    view(path);
    ASSERT_TRUE(mdiFITSHeader::loaded());
    EXPECT_EQ(mdiFITSHeader::get().windowTitle(), "SBIG Header: " + path);
    QString expected;
    for (int i = 1; i <= 32; ++i) expected += QString("Line %1 = %1\r\n").arg(i);
    EXPECT_EQ(logText(), "SBIG File HEADER\r\n" + path + "\r\n" + expected + "\r\n");
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(FileHeader, RefusedSuffixesAndRawFiles) {
    // Each of these suffixes is refused with the same message, and no header window opens.
    for (const char* name : {"x.sbi", "x.st4", "x.08b", "x.png"}) {
        ui.calls.clear();
        view(write(name, "Line = 1\r"));
        ASSERT_EQ(ui.messages().size(), 1u) << name;
        EXPECT_EQ(ui.messages()[0].text, "Image is not a FITS file") << name;
        EXPECT_EQ(ui.messages()[0].title, "KOR for Windows");
    }
    EXPECT_FALSE(mdiFITSHeader::loaded());

    ui.calls.clear();
    DSLR::InstallOpenHooks();  // the raw reader sits above the header view, as the main window installs it
    const QString raw = write("x.nef", "not raw");
    view(raw);
    ASSERT_EQ(ui.messages().size(), 1u);
    // A camera raw suffix goes to the raw file's description.
    EXPECT_EQ(ui.messages()[0].text, "Unable to decode digital camera file.");
    EXPECT_EQ(ui.messages()[0].title, "Korvane");
}

// The raw reader sits above the header view: without it, View Header names
// the missing hook instead of doing nothing.
TEST_F(FileHeader, RawFileWithoutTheRawReaderRefusesNamingTheHook) {
    // The hook table is copied so it can be restored after the raw describer is cleared.
    const FileIO::OpenHooks installed = FileIO::openHooks();
    FileIO::openHooks().DescribeCameraRaw = nullptr;
    try {
        // With the hook null, a raw suffix is expected to throw logic_error. ADD_FAILURE records
        // the case where nothing is thrown.
        view(write("y.cr2", "not raw"));
        ADD_FAILURE() << "no logic_error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "hook not installed: FileIO::OpenHooks::DescribeCameraRaw");
    }
    FileIO::openHooks() = installed;
    // The throw comes before any message is shown or any header window opens.
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(mdiFITSHeader::loaded());
}

TEST_F(FileHeader, TIFFShowsTheTagDump) {
    const QString path = dir.filePath("c.tif");
    // Writes a 3 by 2, 16-bit RGB file. The dump from ReadTIFFTags becomes the expected log body,
    // so the test does not depend on the dump's exact format.
    tifftest::writeBytes(path.toStdString(), tifftest::TiffBuilder::rgb16(3, 2, 2, tifftest::pattern(3, 2)).build());
    TIFFTags tags;
    QString dump;
    FileIO::ReadTIFFTags(path, tags, dump);
    ASSERT_TRUE(dump.contains("256"));
    view(path);
    EXPECT_EQ(mdiFITSHeader::get().windowTitle(), "TIFF Header: " + path);
    EXPECT_EQ(logText(), "TIFF HEADER\r\n" + dump + "\r\n");
}

TEST_F(FileHeader, CancelIsSilent) {
    // No scripted answers are queued, so both dialogs cancel. Each command still switches the
    // timer off and then on.
    FileIO::ShowFileHeader();
    FileIO::OpenLogFile();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(mdiFITSHeader::loaded());
    EXPECT_FALSE(mdiLog::loaded());
    EXPECT_EQ(timer, (std::vector<bool>{false, true, false, true}));
}

TEST_F(FileHeader, LogFileShowsItsBytesReadOnly) {
    const QString path = write("log.dat", "2026-12-13 21:04 exposure 30 s\r\nsecond line\r\n");
    ui.opens.push_back({{path}, dir.path(), 1});
    FileIO::OpenLogFile();
    ASSERT_TRUE(mdiLog::loaded());
    mdiLog& w = mdiLog::get();
    EXPECT_EQ(w.windowTitle(), path);
    EXPECT_EQ(w.txtLog->toPlainText(), "2026-12-13 21:04 exposure 30 s\nsecond line\n");
    EXPECT_TRUE(w.txtLog->isReadOnly());
    EXPECT_EQ(ui.calls[0].title, "Open Log File");
    EXPECT_EQ(ui.calls[0].initialName, "log.dat");
    EXPECT_TRUE(ui.messages().empty());

    timer.clear();
    // The second open names a file that does not exist. It gives one error message, and the timer
    // still ends switched on.
    ui.opens.push_back({{dir.filePath("gone.dat")}, dir.path(), 1});
    FileIO::OpenLogFile();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Error encountered while trying to open file, please retry.");
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows");
    EXPECT_EQ(timer.back(), true);
}

}  // namespace
