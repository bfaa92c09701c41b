// Tests of the series analysis tool and the file statistics report: FITS
// files that astropy writes into a folder of the test program's own, the
// window's state put back, and the keep-on-top timer's calls recorded.
#pragma once
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "../photometry/starwindowfixture.h"
#include "document/mdilog.h"
#include "fileio/savefitsas.h"
#include "oracle.h"
#include "seriesphot/mdiseriesanalysistool.h"
#include "ui/scriptedui.h"

namespace safix {

// The folder of the small series, written once:
//   s1.fits  10 x 5, value x + 10 y + 1, EXPTIME 30, FILTER 'V', CCD-TEMP -10.5,
//            DATE-OBS 2024-03-05, TIME-OBS 01:02:03
//   s2.fits  14 x 8, value 2 (x + 10 y) + 1, NaN at (0, 0), EXPTIME 'NAN'-free,
//            no date (the reader takes the file's)
//   c1..c5.fits  3 x 3 planes of the value i
//   longername_0001.fits  4 x 4 of 7
//   notes.txt  a text file
inline QString Folder() {
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        oracle::runPython(R"(
import numpy as np
from astropy.io import fits
d = ')" + dir->path().toStdString() + R"('
yy, xx = np.mgrid[0:5, 0:10]
h = fits.PrimaryHDU((xx + 10 * yy + 1).astype(np.float32))
h.header['EXPTIME'] = 30.0
h.header['FILTER'] = 'V'
h.header['CCD-TEMP'] = -10.5
h.header['DATE-OBS'] = '2024-03-05'
h.header['TIME-OBS'] = '01:02:03'
h.writeto(d + '/s1.fits')
yy, xx = np.mgrid[0:8, 0:14]
p = (2 * (xx + 10 * yy) + 1).astype(np.float32)
p[0, 0] = np.nan
h = fits.PrimaryHDU(p)
h.header['EXPTIME'] = 12.5
h.writeto(d + '/s2.fits')
for i in range(1, 6):
    fits.PrimaryHDU(np.full((3, 3), i, np.float32)).writeto(d + '/c%d.fits' % i)
fits.PrimaryHDU(np.full((4, 4), 7, np.float32)).writeto(d + '/longername_0001.fits')
open(d + '/notes.txt', 'w').write('not an image\n')
)");
    }
    return dir->path();
}

inline QString Path(const QString& name) { return Folder() + QLatin1Char('/') + name; }

// The open dialog's answer for names in Folder().
inline Ui::OpenResult Chosen(const QStringList& names) {
    Ui::OpenResult r;
    for (const QString& n : names) r.paths << Path(n);
    r.folder = Folder();
    return r;
}

inline SeriesAnalysis::Selection Series(const QStringList& names) {
    SeriesAnalysis::Selection s;
    s.FileList = QStringList{Folder()} + names;
    s.FileCount = int(names.size());
    s.LastFile = s.FileCount;
    s.FolderName = Folder();
    return s;
}

// The report's lines (CR LF separated; the last, empty piece dropped).
inline QStringList Lines(const QString& report) {
    QStringList l = report.split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.back().isEmpty()) l.pop_back();
    return l;
}

}  // namespace safix

class SeriesAnalysisTest : public StarWindowTest {
protected:
    void SetUp() override {
        StarWindowTest::SetUp();
        safix::Folder();
        timer.clear();
        FileIO::SetToolTimer = [this](bool on) { timer.push_back(on); };
    }
    void TearDown() override {
        mdiSeriesAnalysisTool::unload();
        mdiLog::unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FileIO::SetToolTimer = [](bool) {};
        StarWindowTest::TearDown();
    }
    static mdiSeriesAnalysisTool& tool() { return mdiSeriesAnalysisTool::showForm(); }
    // The series chosen through the window's Select Files.
    static void select(ScriptedUi& ui, const QStringList& names) {
        ui.opens.push_back(safix::Chosen(names));
        tool().cmdSelectFiles_Click();
    }
    static QStringList messageTexts(const ScriptedUi& ui) {
        QStringList out;
        for (const auto& c : ui.messages()) out << c.text;
        return out;
    }
    std::vector<bool> timer;
};
