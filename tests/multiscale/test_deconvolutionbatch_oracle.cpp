// The deconvolution tool's batch, on FITS files that astropy writes: output
// names and captions, a FITS result read back by astropy with the result's
// pixels, the overwrite question, a source the outputs would replace, an
// unreadable file, the work windows, JPEG and BMP outputs read by Qt, and a
// frame cut short by the program's close or by Stop.
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include "../document/windowfixture.h"
#include "duringengine.h"
#include "base/mdistat.h"
#include "document/mdidoc.h"
#include "multiscale/documentengines.h"
#include "document/batchfits.h"
#include "multiscale/mdideconvolution.h"
#include "oracle.h"
#include "settings/startup.h"
#include "starfits.h"
#include "userclick.h"

namespace {

using W = mdiDeconvolution;

class BatchDeconvolution : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Multiscale::InstallDocumentEngines();
        ASSERT_TRUE(dir.isValid());
        qputenv("KORVANE_SETTINGS", (dir.path() + "/korvane.ini").toUtf8());
        QDir(dir.path()).mkdir("src");
        QDir(dir.path()).mkdir("out");
        MultiProc::FITSSaveBitpix = -32;
        MultiProc::FITSSaveCoersion = 0;
        W::TypeOptions() = [this](int type) { shownOptions.push_back(type); };
    }
    void TearDown() override {
        W::unload();
        mdiStat::unload();
        W::TypeOptions() = nullptr;
        WindowTest::TearDown();
    }
    QString src(const QString& name) const { return dir.path() + "/src/" + name; }
    QString out(const QString& name) const { return dir.path() + "/out/" + name; }

    void writeFits(const QString& path, int peak) { starfits::write(path, peak); }
    // The window set up for a quick batch of paths into folder, type.
    W& batch(const QStringList& paths, const QString& folder, int type) {
        W& w = W::showForm();
        w.sldIterations->setValue(2);
        w.chkDispIter->setChecked(false);
        ui.folders.push_back(folder);
        w.cmdFolder->click();
        w.cboFileType->setCurrentIndex(type);
        emit w.cboFileType->activated(type);
        Ui::OpenResult chosen;
        chosen.paths = paths;
        chosen.folder = QFileInfo(paths.front()).absolutePath();
        ui.opens.push_back(chosen);
        w.cmdSelectFiles->click();
        EXPECT_TRUE(w.cmdBatch->isEnabled());
        return w;
    }
    QStringList captions() const {
        QStringList out;
        for (int16_t i = 1; i <= DocManagement::UBoundDocs(); ++i)
            if (mdiDoc* d = DocManagement::DocOrNull(i)) out << d->Caption();
        return out;
    }
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    std::vector<int> shownOptions;
};

TEST_F(BatchDeconvolution, OutputNamesKeepTheFolderAndTheTitle) {
    using DeconvolutionBatch::OutputPath;
    EXPECT_EQ(OutputPath("/out", "/img/m31.fit", 2), "/out/m31.tif");
    EXPECT_EQ(OutputPath("/out", "/img/m31.fits", 0), "/out/m31.fts");
    EXPECT_EQ(OutputPath("/out", "/img/m31.fit", 1), "/out/m31.fit");
    EXPECT_EQ(OutputPath("/out", "/img/m.31.fit", 4), "/out/m.31.bmp");
    EXPECT_EQ(OutputPath("/out", "/img/m31.fit", 5), "");
}

TEST_F(BatchDeconvolution, TiffOutputsUntilAnUnreadableFile) {
    writeFits(src("a.fit"), 800);
    writeFits(src("b.fit"), 900);
    const QString third = src("m31.fit");
    writeFits(third, 1000);
    QFile bad(src("bad.fit"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a FITS file");
    bad.close();
    KOR::TIFFDepth = 8;
    W& w = batch({src("a.fit"), src("b.fit"), third, src("bad.fit")}, out(""), 2);
    w.cmdBatch->click();
    EXPECT_EQ(shownOptions, std::vector<int>{2});
    for (const char* name : {"a.tif", "b.tif", "m31.tif"}) EXPECT_TRUE(QFile::exists(out(name))) << name;
    EXPECT_EQ(QImage(out("m31.tif")).size(), QSize(24, 20));
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(boxes().back(), "Korvane|File: " + src("bad.fit") + " Not Found, Quitting");
    // Both work windows stay open with the third file's captions.
    const QStringList open = captions();
    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(open[0], QString("[%1] File 3:m31.fit").arg(DocManagement::Docs(1).Number));
    EXPECT_EQ(open[1], QString("[%1] Deconvolved from File3: m31.fit").arg(DocManagement::Docs(2).Number));
    EXPECT_EQ(w.NewDoc, 2);
}

TEST_F(BatchDeconvolution, FitsResultReadBackByAstropy) {
    writeFits(src("m31.fits"), 1000);
    QFile bad(src("bad.fit"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.close();
    W& w = batch({src("m31.fits"), src("bad.fit")}, out(""), 0);
    w.cmdBatch->click();
    EXPECT_EQ(shownOptions, std::vector<int>{0});
    ASSERT_TRUE(QFile::exists(out("m31.fts")));
    // The result window is still open after the unreadable file: its pixels
    // are what astropy must read, rows top down as FITS stores them.
    VBArray<float> result;
    DocManagement::Docs(w.NewDoc).CopyFromFPDImage(result);
    EXPECT_EQ(starfits::astropyRead(out("m31.fts")), starfits::asAstropyRead(result));
    EXPECT_GT(result(12, 9), 1100.0f);  // sharper than the source's 1100 peak
}

TEST_F(BatchDeconvolution, OverwriteQuestionAndSourcesNeverReplaced) {
    writeFits(src("a.fit"), 800);
    writeFits(src("b.fit"), 900);
    {
        QFile old(out("a.fit"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ui.answers.push_back(Ui::No);
    W& w = batch({src("a.fit"), src("b.fit")}, out(""), 1);
    w.cmdBatch->click();
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane|OK to overwrite existing file: " + out("a.fit") + "?"});
    EXPECT_EQ(bytes(out("a.fit")), QByteArray("old"));
    EXPECT_TRUE(QFile::exists(out("b.fit")));

    // Into the sources' own folder, prompting off: neither source is touched.
    ui.calls.clear();
    const QByteArray a = bytes(src("a.fit")), b = bytes(src("b.fit"));
    W& again = batch({src("a.fit"), src("b.fit")}, src(""), 1);
    again.chkOverwritePrompt->setChecked(false);
    again.cmdBatch->click();
    EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane|Not saved: " + src("a.fit") + " is one of the files being deconvolved.",
                                             "Korvane|Not saved: " + src("b.fit") + " is one of the files being deconvolved."}));
    EXPECT_EQ(bytes(src("a.fit")), a);
    EXPECT_EQ(bytes(src("b.fit")), b);
    EXPECT_TRUE(captions().isEmpty());
}

TEST_F(BatchDeconvolution, JpegAndBmpOutputsOpenInQt) {
    writeFits(src("m31.fit"), 1000);
    for (int type : {3, 4}) {
        W& w = batch({src("m31.fit")}, out(""), type);
        w.cmdBatch->click();
        ASSERT_TRUE(ui.messages().empty()) << ui.messages().front().text.toStdString();
        // After a normal end neither work window is left.
        EXPECT_TRUE(captions().isEmpty()) << captions().join("; ").toStdString();
    }
    EXPECT_EQ(shownOptions, (std::vector<int>{3, 4}));
    EXPECT_EQ(QImage(out("m31.jpg")).size(), QSize(24, 20));
    EXPECT_EQ(QImage(out("m31.bmp")).size(), QSize(24, 20));
}

// The program closed while the second of three frames is in the engine: the
// first keeps its file, the second (an estimate cut short) and the third get
// none. Stop there instead saves the second with the iterations reached and
// goes on to the third.
TEST_F(BatchDeconvolution, CloseMidFrameWritesNothingForItStopSavesAndGoesOn) {
    writeFits(src("a.fit"), 800);
    writeFits(src("b.fit"), 900);
    writeFits(src("c.fit"), 1000);
    const QStringList frames{src("a.fit"), src("b.fit"), src("c.fit")};
    QDir(dir.path()).mkdir("whole");
    batch(frames, dir.path() + "/whole", 0).cmdBatch->click();
    auto whole = [&](const char* name) { return bytes(dir.path() + "/whole/" + name); };
    for (const char* name : {"a.fts", "b.fts", "c.fts"}) ASSERT_FALSE(whole(name).isEmpty()) << name;

    struct Case {
        const char* name;
        std::function<void()> act;
        bool closes;
    };
    const std::vector<Case> cases = {
        {"close", duringengine::CloseProgram, true},
        {"stop", duringengine::ClickStop, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.path() + "/" + c.name;
        QDir(dir.path()).mkdir(c.name);
        auto output = [&](const char* name) { return bytes(folder + "/" + name); };
        {
            duringengine::DuringEngine during(2, c.act);
            batch(frames, folder, 0).cmdBatch->click();
            EXPECT_TRUE(during.acted());
        }
        EXPECT_EQ(output("a.fts"), whole("a.fts"));
        if (c.closes) {
            EXPECT_FALSE(QFile::exists(folder + "/b.fts"));
            EXPECT_FALSE(QFile::exists(folder + "/c.fts"));
            EXPECT_TRUE(captions().isEmpty()) << captions().join("; ").toStdString();
        } else {
            EXPECT_FALSE(output("b.fts").isEmpty());
            EXPECT_NE(output("b.fts"), whole("b.fts"));
            EXPECT_EQ(output("c.fts"), whole("c.fts"));
        }
        EXPECT_TRUE(ui.messages().empty()) << ui.messages().front().text.toStdString();
        KOR::CloseRequested = false;
    }
}

}  // namespace
