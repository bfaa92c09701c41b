// Stacking runs through the auto-process window: FITS frames with Gaussian
// stars written by the test, selected with the scripted file dialog, the
// master loaded and the run started with OK, offscreen.
#pragma once
#include <QDir>
#include <algorithm>
#include <QTimer>
#include <cmath>
#include <utility>
#include <vector>

#include "../autoprocess/multiprocfixture.h"
#include "../fileio/fitsfixture.h"
#include "autoprocess/roiregion.h"
#include "autoprocess/rundispatch.h"
#include "autoprocess/stackkernels.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "settings/startup.h"
#include "settings/frmmlog.h"
#include "stacking/greystack.h"
#include "stacking/stackrun.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

struct Frame {
    explicit Frame(float sky_ = 100, std::vector<std::pair<int, int>> stars_ = {})
        : sky(sky_), stars(std::move(stars_)) {}
    Frame& size(int w_, int h_) { w = w_, h = h_; return *this; }
    Frame& exp(float e) { exposure = e; return *this; }
    Frame& date(const QString& d) { dateObs = d; return *this; }
    // Columns alternate sky - a, sky + a.
    Frame& stripes(float a) { stripe = a; return *this; }
    // A blank pixel: stored as the file's BLANK value, it loads as NaN.
    Frame& blank(int x, int y) { blanks.emplace_back(x, y); return *this; }
    // More header cards, after the others.
    Frame& with(const QStringList& c) { cards += c; return *this; }

    int w = 60, h = 41;
    float sky = 100;
    std::vector<std::pair<int, int>> stars;  // centres (x, y) in loaded coordinates
    float exposure = 0;                      // EXPTIME when not 0
    QString dateObs;                         // DATE-OBS when not empty
    float stripe = 0;
    std::vector<std::pair<int, int>> blanks;  // (x, y) in loaded coordinates
    QStringList cards;
};

class StackTest : public MultiProcFixture {
protected:
    void SetUp() override {
        MultiProcFixture::SetUp();
        qputenv("TMPDIR", tmp.path().toUtf8());
        MultiProc::RegisterGreyPipelines();
        KOR::SaveAlignData = 1;
        KOR::ROISelected = false;
    }
    void TearDown() override {
        MultiProc::RunTempFiles::UseFreeMemory();
        frmMLog::unload();
        FileIO::InitCCDImage();
        KOR::SaveAlignData = 0;
        KOR::ROISelected = false;
        qunsetenv("TMPDIR");
        MultiProcFixture::TearDown();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    static constexpr int16_t kBlank = -32768;

    // A 16-bit frame: sky plus stars of peak 1000 and sigma 1.2. Rows are
    // symmetric about the middle row when the stars sit on it, so the
    // reader's row order does not matter to them.
    void write(const QString& name, const Frame& f) {
        std::vector<int16_t> v(size_t(f.w) * size_t(f.h));
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) {
                double p = f.sky + (x % 2 ? f.stripe : -f.stripe);
                for (auto [cx, cy] : f.stars) {
                    const double r2 = double(x - cx) * (x - cx) + double(y - cy) * (y - cy);
                    p += 1000.0 * std::exp(-r2 / (2 * 1.2 * 1.2));
                }
                v[size_t(y) * size_t(f.w) + size_t(x)] = int16_t(std::lround(p));
            }
        QStringList cards = fitstest::imageCards(16, f.w, f.h);
        for (auto [x, y] : f.blanks) v[size_t(y) * size_t(f.w) + size_t(x)] = kBlank;
        if (!f.blanks.empty()) cards << QStringLiteral("BLANK   = %1").arg(int(kBlank), 20);
        if (f.exposure) cards << QStringLiteral("EXPTIME = %1").arg(double(f.exposure), 20);
        if (!f.dateObs.isEmpty()) cards << QStringLiteral("DATE-OBS= '%1'").arg(f.dateObs);
        cards += f.cards;
        fitstest::writeBytes(path(name), fitstest::fitsFile(cards, fitstest::int16Data(v)));
    }

    // The window with these files selected, the first as master (loaded
    // unless align is 0: OK loads it then), the alignment and process type set.
    mdiMultiProc& setUp(const QStringList& names, int mode, int align = 0, std::pair<float, float> star = {}) {
        mdiMultiProc& w = open();
        Ui::OpenResult r;
        for (const QString& n : names) r.paths << path(n);
        r.folder = dir.path();
        ui.opens.push_back(r);
        w.cmdSelectFiles_Click();
        w.cboProcessType->setCurrentIndex(mode);
        w.optAlign[align]->setChecked(true);
        if (align) {
            w.cboMaster->setCurrentIndex(0);
            w.cboMaster_Click();
            mdiDoc& m = doc(w.MasterDoc);
            m.XPixelUp = star.first;
            m.YPixelUp = star.second;
            w.cmdStar[0]->click();
        }
        return w;
    }
    VBArray<float> result(const mdiMultiProc& w) {
        VBArray<float> a;
        doc(w.MasterDoc).CopyFromFPDImage(a);
        return a;
    }
    QString logText() const { return frmMLog::loaded() ? frmMLog::get().logText() : QString(); }
    QStringList history(const mdiMultiProc& w) {
        QStringList h;
        doc(w.MasterDoc).CopyFromHistoryArray(h);
        h.removeAll(QString());
        return h;
    }
    // Whether a manual run waits for OK or Skip.
    static bool waiting(const mdiMultiProc& w) { return w.fraManTrack->isVisibleTo(&w); }
    // One manual OK whose continuation is pressed OK again whenever it lets
    // events run: how many presses came, and how many of them found a
    // button of the manual frame enabled.
    static std::pair<int, int> okDuringContinuation(mdiMultiProc& w) {
        int pressed = 0, enabled = 0;
        QTimer presser;
        presser.setInterval(0);
        QObject::connect(&presser, &QTimer::timeout, [&] {
            if (w.runControl().state() != MultiProc::RunControl::State::Running) return;
            ++pressed;
            if (w.cmdManOK->isEnabled() || w.cmdSkip->isEnabled() || w.cmdManStar[0]->isEnabled()) ++enabled;
            w.cmdManOK_Click();
        });
        presser.start();
        w.cmdManOK_Click();
        presser.stop();
        return {pressed, enabled};
    }
    // The panel's image list was refilled with the master's caption after
    // its load and, last, with the result's.
    void expectListed(const mdiMultiProc& w) {
        mdiDoc& d = doc(w.MasterDoc);
        const QString master = QStringLiteral("[%1] Master Image").arg(d.Number);
        EXPECT_NE(std::find(panel.listed.begin(), panel.listed.end(), master), panel.listed.end());
        EXPECT_TRUE(d.Caption().contains("Track & Stack: "));
        ASSERT_FALSE(panel.listed.empty());
        EXPECT_EQ(panel.listed.back(), d.Caption());
    }
    // "kor…" files left in the temporary folder.
    QStringList leftovers() const { return QDir(tmp.path()).entryList({QStringLiteral("kor*")}, QDir::Files); }

    // The background region: the whole of a w x h frame.
    static void wholeRegion(int w, int h) {
        KOR::ROISelected = true;
        KOR::ROIX1 = KOR::ROIY1 = 0;
        KOR::ROIX2 = int16_t(w - 1);
        KOR::ROIY2 = int16_t(h - 1);
        KOR::ROIWidth = int16_t(w);
        KOR::ROIHeight = int16_t(h);
    }
    // Presses Stop the first time the status names slave i (the run lets
    // events run inside each alignment).
    void stopAtSlave(mdiMultiProc& w, int i) {
        stopper.setInterval(0);
        QObject::connect(&stopper, &QTimer::timeout, [&w, i, this] {
            if (w.lblStat->text().startsWith(QStringLiteral("Processing slave file %1/").arg(i)) && !w.cmdGo) {
                w.cmdOK_Click();
                stopper.stop();
            }
        });
        stopper.start();
    }

    QTemporaryDir tmp;
    QTimer stopper;
};
