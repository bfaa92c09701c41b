// The batch process tool on FITS files that astropy writes: the selection,
// output names and types, a FITS result read back by astropy, the overwrite
// question, sources in the output folder, an unreadable file, the work
// windows, the picked process against the document's own member, refusals,
// JPEG and BMP outputs read by Qt, and a file cut short by the program's close
// or by Stop.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "base/mdistat.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/batchfits.h"
#include "duringengine.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/openimages.h"
#include "moviefixture.h"
#include "multiscale/documentengines.h"
#include "oracle.h"
#include "series/mdibatchprocesstool.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "starfits.h"
#include "userclick.h"

namespace {

using W = mdiBatchProcessTool;

// The movie fixture plus a "src" and an "out" folder under the test's own temporary folder. The
// batch window and the statistics window are unloaded before the movie fixture resets the main
// window.
class BatchProcessTest : public MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        Multiscale::InstallDocumentEngines();
        ASSERT_TRUE(dir.isValid());
        // Separate source and output folders keep results apart from inputs; a test that wants
        // them in one folder passes src("") as the output folder.
        QDir(dir.path()).mkdir("src");
        QDir(dir.path()).mkdir("out");
        // Fixes the shared FITS save settings so that each test's output does not depend on what
        // an earlier test left in them.
        MultiProc::FITSSaveBitpix = -32;
        MultiProc::FITSSaveCoersion = 0;
    }
    void TearDown() override {
        W::unload();
        mdiStat::unload();
        MovieTest::TearDown();
    }
    QString src(const QString& name) const { return dir.path() + "/src/" + name; }
    QString out(const QString& name) const { return dir.path() + "/out/" + name; }

    void writeFits(const QString& path, int peak) { starfits::write(path, peak); }
    void writeBytes(const QString& path, const QByteArray& data) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The window with these files chosen, the output folder and type (-1: none chosen).
    W& window(const QStringList& paths, const QString& folder, int type) {
        // The tool is reached through W::get() after its menu item, and each scripted answer is
        // queued before the button that asks for it, because the dialog takes the answer when it
        // is asked.
        main->item("mnuBatchProcessTool")->trigger();
        W& w = W::get();
        ui.folders.push_back(folder);
        w.cmdFolder->click();
        if (type >= 0) {
            w.cboFileType->setCurrentIndex(type);
            // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so
            // the signal is emitted by hand to run the window's handler.
            emit w.cboFileType->activated(type);
        }
        Ui::OpenResult chosen;
        chosen.paths = paths;
        // The chosen folder is the first file's folder, so every path passed must lie in that one
        // folder; with src files this gives SourceFolder dir/src.
        chosen.folder = QFileInfo(paths.front()).absolutePath();
        ui.opens.push_back(chosen);
        w.cmdSelectFiles->click();
        return w;
    }
    // Picks process entry as a user would, then fills txtParameter_0 onward in order; boxes past
    // the list's length keep their text, and the list must not be longer than the fields the entry
    // shows.
    void pick(W& w, int entry, const QStringList& boxes) {
        w.cboProcessPicker->setCurrentIndex(entry);
        emit w.cboProcessPicker->activated(entry);
        for (int i = 0; i < boxes.size(); ++i) w.findChild<QLineEdit*>(QString("txtParameter_%1").arg(i))->setText(boxes[i]);
    }
    static QStringList captions() {
        QStringList out;
        // Walks slots 1 through UBoundDocs inclusive and skips empty ones, so an empty list means
        // no document window is left open.
        for (int16_t i = 1; i <= DocManagement::UBoundDocs(); ++i)
            if (mdiDoc* d = DocManagement::DocOrNull(i)) out << d->Caption();
        return out;
    }
    static VBArray<float> pixels(int16_t slot) {
        VBArray<float> p;
        // Copies the slot's float image out, so it can be compared after other documents change.
        DocManagement::Docs(slot).CopyFromFPDImage(p);
        return p;
    }

    QTemporaryDir dir;
};

TEST_F(BatchProcessTest, OpeningAndSelectingOneFile) {
    writeFits(src("m42.fit"), 800);
    W& w = window({src("m42.fit")}, out(""), -1);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttBatchProcessTool);
    EXPECT_TRUE(ToolManagement::BatchProcessToolLoaded);
    EXPECT_EQ(w.windowTitle(), "Batch Process Tool");
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    // Seven processes are offered and none is picked at first, which leaves every parameter label
    // and box empty.
    EXPECT_EQ(w.cboProcessPicker->count(), 7);
    EXPECT_EQ(w.cboProcessPicker->currentIndex(), -1);
    EXPECT_EQ(w.lblParameter_0->text(), "");
    EXPECT_EQ(w.txtParameter_4->text(), "");
    EXPECT_EQ(ui.calls.back().title, "Select Files to Process");
    EXPECT_EQ(w.FileCount, 1);
    EXPECT_EQ(w.SourceFolder, dir.path() + "/src");
    // SelectedFiles holds the source folder first and then the bare names, so FirstFile and
    // LastFile count from 1 and one file gives 1 and 1.
    EXPECT_EQ(w.SelectedFiles, (QStringList{dir.path() + "/src", "m42.fit"}));
    EXPECT_EQ(w.FirstFile, 1);
    EXPECT_EQ(w.LastFile, 1);
    EXPECT_EQ(w.lblNumberOfFiles->text(), "1");
    EXPECT_EQ(w.txtListOfFiles->toPlainText(), "m42.fit\n");
    pick(w, 5, {});
    EXPECT_EQ(w.lblParameter_4->text(), "GammaLog");
    // Picking a second entry relabels the boxes: entry 5 shows GammaLog in box 4, and entry 2
    // replaces it with ShowIterations and labels box 0 Iterations.
    pick(w, 2, {});
    EXPECT_EQ(w.lblParameter_0->text(), "Iterations");
    EXPECT_EQ(w.lblParameter_4->text(), "ShowIterations");
    w.cmdClose->click();
    EXPECT_FALSE(ToolManagement::BatchProcessToolLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
}

TEST_F(BatchProcessTest, TiffAndFitsOutputsUntilAJpegInTheList) {
    writeFits(src("m42.fit"), 800);
    writeFits(src("a.b.fts"), 1000);
    QImage(8, 6, QImage::Format_RGB32).save(src("x.jpg"));
    KOR::TIFFDepth = 8;
    // Type 2 writes a TIFF with the 8-bit depth set just above, named m42.tif from m42.fit.
    W& tiff = window({src("m42.fit")}, out(""), 2);
    tiff.cmdBatchProcess->click();
    EXPECT_EQ(QImage(out("m42.tif")).size(), QSize(24, 20));

    // Type 1 writes FITS with the ".fit" ending; only the last suffix is replaced, so a.b.fts
    // becomes a.b.fit.
    W& w = window({src("a.b.fts"), src("x.jpg")}, out(""), 1);
    w.cmdBatchProcess->click();
    // The JPEG in the list ends the batch with a single message after the first file, so only
    // a.b.fit is written.
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane|File: x.jpg Not Found, Quitting"});
    // Both work windows stay, with the first file's captions; the result is
    // what astropy must read, rows top down as FITS stores them.
    const QStringList open = captions();
    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(open[0], QString("[%1] File 1:a.b.fts").arg(DocManagement::Docs(1).Number));
    EXPECT_EQ(open[1], QString("[%1] Deconvolved from File1:a.b.fts").arg(DocManagement::Docs(2).Number));
    EXPECT_EQ(DocManagement::Docs(2).GetFITSHistory(DocManagement::Docs(2).FITSHistoryBound()),
              "Processing performed");
    const VBArray<float> result = pixels(w.NewDoc);
    // The saved file must read back in astropy exactly as the window's result, rows included.
    EXPECT_EQ(starfits::astropyRead(out("a.b.fit")), starfits::asAstropyRead(result));
    EXPECT_GT(result(12, 9), 1100.0f);  // sharper than the source's 1100 peak
}

TEST_F(BatchProcessTest, DefaultTypeOverwriteQuestionAndTheDocumentTable) {
    writeFits(src("m42.fit"), 800);
    writeFits(src("m43.fit"), 900);
    writeBytes(out("m42.fts"), "old");
    // A document opened beforehand checks that the batch leaves other documents as they were.
    int16_t other = 0;
    DocManagement::CreateNewInstance(other, itImageFrame);
    const QStringList before = captions();
    const int32_t counter = DocManagement::DocCounter;
    // No to the overwrite question keeps the old "old" bytes of m42.fts while m43.fts is still
    // written.
    ui.answers.push_back(Ui::No);
    W& w = window({src("m42.fit"), src("m43.fit")}, out(""), -1);
    w.cmdBatchProcess->click();
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane|OK to overwrite existing file: " + out("m42.fts") + "?"});
    EXPECT_EQ(bytes(out("m42.fts")), "old");
    EXPECT_TRUE(QFile::exists(out("m43.fts")));
    EXPECT_EQ(w.lblSaveAsType->text(), "");
    EXPECT_EQ(captions(), before);
    // One document number is taken for each of the two files, yet every work window is closed
    // again, so the captions match those from before.
    EXPECT_EQ(DocManagement::DocCounter, counter + 2);

    // The prompt cleared: replaced without a question.
    ui.calls.clear();
    // Unchecking the prompt sets PromptOverWrite false, and the second run replaces the file with
    // a FITS file beginning "SIMPLE" without asking.
    w.chkOverwritePrompt->click();
    EXPECT_FALSE(w.PromptOverWrite);
    w.cmdBatchProcess->click();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(bytes(out("m42.fts")).left(6), "SIMPLE");
}

TEST_F(BatchProcessTest, SourcesInTheOutputFolderAreNeverReplaced) {
    writeFits(src("a.fts"), 800);
    writeFits(src("b.fts"), 900);
    const QByteArray a = bytes(src("a.fts")), b = bytes(src("b.fts"));
    // The output folder is the source folder, so each output name matches a file being processed
    // and each is refused with its own message.
    W& w = window({src("a.fts"), src("b.fts")}, src(""), 0);
    w.chkOverwritePrompt->click();
    w.cmdBatchProcess->click();
    EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane|Not saved: " + src("a.fts") + " is one of the files being processed.",
                                             "Korvane|Not saved: " + src("b.fts") + " is one of the files being processed."}));
    EXPECT_EQ(bytes(src("a.fts")), a);
    EXPECT_EQ(bytes(src("b.fts")), b);
    EXPECT_TRUE(captions().isEmpty());
}

TEST_F(BatchProcessTest, PickedProcessMatchesTheDocumentMember) {
    writeFits(src("m42.fit"), 1000);
    writeBytes(src("zz.fit"), "not a FITS file");
    W& w = window({src("m42.fit"), src("zz.fit")}, out(""), 0);
    // Entry 3 with Iterations 3 and the other four boxes runs the Richardson-Lucy deconvolution
    // checked below.
    pick(w, 3, {"3", "1.5", "0.1", "False", "False"});
    w.cmdBatchProcess->click();
    // The unreadable second file stops the batch, leaving slot 1 holding the first file as the
    // source work window.
    EXPECT_EQ(boxes().back(), "Korvane|File: zz.fit Not Found, Quitting");
    // The member called directly on a copy of the loaded file, which the
    // source work window still holds.
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, itImageFrame);
    // A copy is taken so the direct call works on the same loaded pixels as the batch did, without
    // changing slot 1.
    DocManagement::CopyDocument(1, slot);
    DocManagement::Docs(slot).DisplayImage(true, false, false, 0, 0);  // as the batch displays its copy
    EXPECT_EQ(DocManagement::Docs(1).Caption(), QString("[%1] File 1:m42.fit").arg(DocManagement::Docs(1).Number));
    DocManagement::Docs(slot).Deconvolution_SlowRichardsonLucy(3, 1.5f, 0.1f, false, false);
    const VBArray<float> expected = pixels(slot);
    const VBArray<float> got = pixels(w.NewDoc);
    ASSERT_EQ(got.count(1), expected.count(1));
    ASSERT_EQ(got.count(2), expected.count(2));
    int differ = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x) differ += got(x, y) != expected(x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_GT(expected(12, 9), 1100.0f);  // sharper than the source's peak
}

TEST_F(BatchProcessTest, RefusalsCreateNothing) {
    writeFits(src("m42.fit"), 800);
    const int32_t counter = DocManagement::DocCounter;
    main->item("mnuBatchProcessTool")->trigger();
    // Running with no files selected refuses before any document number is taken.
    W::get().cmdBatchProcess->click();
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane|No files selected."});
    EXPECT_TRUE(captions().isEmpty());
    EXPECT_EQ(DocManagement::DocCounter, counter);

    // Entries 0, 4, 5 and 6 each refuse with their own name; calls are cleared on each pass, so
    // only the last pass's refusal is left afterwards.
    for (int entry : {0, 4, 5, 6}) {
        ui.calls.clear();
        W& w = window({src("m42.fit")}, out(""), 0);
        pick(w, entry, {});
        w.cmdBatchProcess->click();
        EXPECT_EQ(boxes(), std::vector<QString>{"Korvane|" + w.cboProcessPicker->itemText(entry) +
                                                " cannot be run as a batch."});
    }
    // That last refusal is entry 6's, so entry 6 is the Exponential Brightness Scaling entry.
    EXPECT_EQ(boxes().front(), "Korvane|Exponential Brightness Scaling cannot be run as a batch.");
    EXPECT_TRUE(captions().isEmpty());
    EXPECT_FALSE(QFile::exists(out("m42.fts")));
}

TEST_F(BatchProcessTest, JpegAndBmpOutputsOpenInQt) {
    writeFits(src("m42.fit"), 1000);
    // Type 3 writes JPEG and type 4 BMP; neither may show a message or leave a work window.
    for (int type : {3, 4}) {
        W& w = window({src("m42.fit")}, out(""), type);
        w.cmdBatchProcess->click();
        ASSERT_TRUE(ui.messages().empty()) << ui.messages().front().text.toStdString();
        EXPECT_TRUE(captions().isEmpty());
    }
    EXPECT_EQ(QImage(out("m42.jpg")).size(), QSize(24, 20));
    EXPECT_EQ(QImage(out("m42.bmp")).size(), QSize(24, 20));
}

// The program closed while the second of three files is in the engine: the
// first keeps its file, the second and the third get none. Stop there instead
// saves the second as far as it got and goes on; closing the tool's own
// window lets the file finish and saves it before the batch ends.
TEST_F(BatchProcessTest, CloseMidFileWritesNothingForItStopAndToolCloseSave) {
    writeFits(src("a.fit"), 800);
    writeFits(src("b.fit"), 900);
    writeFits(src("c.fit"), 1000);
    const QStringList files{src("a.fit"), src("b.fit"), src("c.fit")};
    const QStringList process{"3", "1.5", "0.1", "False", "False"};
    QDir(dir.path()).mkdir("whole");
    // A run with nothing interrupting writes the reference files that each case below is compared
    // with.
    W& full = window(files, dir.path() + "/whole", 0);
    pick(full, 3, process);
    full.cmdBatchProcess->click();
    auto whole = [&](const char* name) { return bytes(dir.path() + "/whole/" + name); };
    // Each reference must exist, or the equal and unequal checks below would compare empty arrays.
    for (const char* name : {"a.fts", "b.fts", "c.fts"}) ASSERT_FALSE(whole(name).isEmpty()) << name;

    enum class Expect { NothingAfterFirst, SecondCutThirdWhole, SecondWholeThenEnd };
    struct Case {
        const char* name;
        std::function<void()> act;
        Expect expect;
    };
    const std::vector<Case> cases = {
        {"close", duringengine::CloseProgram, Expect::NothingAfterFirst},
        {"stop", duringengine::ClickStop, Expect::SecondCutThirdWhole},
        {"tool close", [] { ASSERT_TRUE(userclick::On(W::get().cmdClose)); }, Expect::SecondWholeThenEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.path() + "/" + c.name;
        QDir(dir.path()).mkdir(c.name);
        auto output = [&](const char* name) { return bytes(folder + "/" + name); };
        {
            // The DuringEngine runs the case's action while the second file is in the engine and
            // is gone at the end of this block.
            duringengine::DuringEngine during(2, c.act);
            W& w = window(files, folder, 0);
            pick(w, 3, process);
            w.cmdBatchProcess->click();
            EXPECT_TRUE(during.acted());
        }
        // The first file is finished before the action in every case, so it always matches the
        // reference.
        EXPECT_EQ(output("a.fts"), whole("a.fts"));
        switch (c.expect) {
        case Expect::NothingAfterFirst:
            EXPECT_FALSE(QFile::exists(folder + "/b.fts"));
            EXPECT_FALSE(QFile::exists(folder + "/c.fts"));
            break;
        case Expect::SecondCutThirdWhole:
            EXPECT_FALSE(output("b.fts").isEmpty());
            // Stop cuts the second file short, so it differs from the reference yet is not empty,
            // and the third still runs whole.
            EXPECT_NE(output("b.fts"), whole("b.fts"));
            EXPECT_EQ(output("c.fts"), whole("c.fts"));
            break;
        case Expect::SecondWholeThenEnd:
            EXPECT_EQ(output("b.fts"), whole("b.fts"));
            EXPECT_FALSE(QFile::exists(folder + "/c.fts"));
            // Closing the tool lets the second file finish and be saved, then ends the batch and
            // unloads the tool.
            EXPECT_FALSE(ToolManagement::BatchProcessToolLoaded);
            break;
        }
        // In every case the work windows are gone and no message was shown.
        EXPECT_TRUE(captions().isEmpty()) << captions().join("; ").toStdString();
        EXPECT_TRUE(ui.messages().empty()) << ui.messages().front().text.toStdString();
        // The close case sets this shared flag, which must be cleared or the next case's batch
        // would see the program closing.
        KOR::CloseRequested = false;
    }
}

}  // namespace
