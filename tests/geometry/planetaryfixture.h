// Planetary runs on frames written by the test: grey FITS frames with a
// bright disk and chosen pixel sizes, colour PNG frames, and hooks that
// record the option dialogs and answer the Keep/Skip prompt from a script.
#pragma once
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <deque>

#include "../fileio/fitsfixture.h"
#include "document/dochandle.h"
#include "document/batchfits.h"
#include "fileio/filetype.h"
#include "geometry/planetary.h"
#include "geometryfixture.h"
#include "settings/startup.h"

class PlanetaryTest : public GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        out = dir.filePath("out");
        QDir().mkpath(out);
        MultiProc::FITSSaveBitpix = -32;
        MultiProc::FITSSaveCoersion = 0;
        MultiProc::FITSSaveBScale = 1;
        MultiProc::FITSSaveBZero = 0;
        KOR::BatchRunning = false;
    }
    void TearDown() override {
        FileIO::FormatReaders = savedReaders;
        GeometryTest::TearDown();
    }

    // A w x h grey FITS frame: 100 with a disk of 1000 of radius r at (cx, cy)
    // and, for the linear scaling, one pixel of 50; pixel sizes and any
    // further cards in the header.
    QString greyFrame(const QString& name, int w, int h, double cx, double cy, double r, double pixW = 0,
                      double pixH = 0, const QStringList& further = {}) {
        const QString path = dir.filePath(name);
        QStringList cards = fitstest::imageCards(16, w, h);
        if (pixW > 0) cards << QStringLiteral("XPIXSZ  = %1").arg(pixW, 20, 'f', 2);
        if (pixH > 0) cards << QStringLiteral("YPIXSZ  = %1").arg(pixH, 20, 'f', 2);
        cards << further;
        std::vector<int16_t> v(size_t(w) * h, 100);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (std::hypot(x - cx, y - cy) <= r) v[size_t(y) * w + x] = 1000;
        v[0] = 50;
        fitstest::writeBytes(path, fitstest::fitsFile(cards, fitstest::int16Data(v)));
        return path;
    }
    // A colour PNG frame: dark red background and a yellow disk.
    QString colourFrame(const QString& name, int w, int h) {
        const QString path = dir.filePath(name);
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(qRgb(40, 10, 10));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (std::hypot(x - w / 2.0, y - h / 2.0) < h / 4.0) img.setPixel(x, y, qRgb(230, 200, 60));
        EXPECT_TRUE(img.save(path, "PNG"));
        return path;
    }

    // Runs the core with the recorded hooks; answers come from prompts
    // ("Keep", "Skip", "KeepAll", "SkipAll", "Close").
    void run(const QStringList& files, int fileType, Planetary::Stages s = {}) {
        Planetary::RunInput in;
        in.Fnames = files;
        in.FileType = fileType;
        in.SaveDir = out;
        in.PromptOverWrite = promptOverWrite;
        Planetary::RunHooks h;
        h.stages = [&] { return s; };
        h.options = [&](int t) { options.push_back(t); };
        h.prompt = [&](Planetary::Answers& a) {
            mdiDoc& d = current();
            captions << d.Caption();
            QStringList lines;
            for (int16_t i = 0; i <= d.FITSHistoryBound(); ++i) lines << d.GetFITSHistory(i);
            histories << lines;
            sizes << QSize(d.ImageWidth, d.ImageHeight);
            if (prompts.empty()) {
                ADD_FAILURE() << "a prompt too many";
                return;
            }
            const QString p = prompts.front();
            prompts.pop_front();
            if (p == "Keep") a.Keep = true;
            if (p == "KeepAll") a.KeepAll = true;
            if (p == "SkipAll") a.SkipAll = true;
        };
        Planetary::RunBatch(in, answers, h);
        EXPECT_TRUE(prompts.empty()) << "prompts left unasked";
    }
    QStringList written() const { return QDir(out).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    QString out;
    bool promptOverWrite = true;
    Planetary::Answers answers;
    std::deque<QString> prompts;
    std::vector<int> options;
    QStringList captions;
    QList<QStringList> histories;
    QList<QSize> sizes;
    FileIO::FormatReaderTable savedReaders = FileIO::FormatReaders;
};
