// Reports of whole runs over FITS files that astropy writes: the V - C1 and
// C2 - C1 differences of every line against photutils apertures less
// numpy's trimmed-mean sky, and the Julian days against erfa.
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "oracle.h"
#include "seriesfixture.h"
#include "seriesframes.h"
#include "seriesphot/mdiphotoplot.h"

namespace {

using SeriesPhot::MultiImageRun;

constexpr int kReportFiles = 5;
// V, C1 and C2 on frame 1; they drift by 1.5 pixels a frame in x and y.
constexpr float kReportStars[3][2] = {{40.3f, 45.6f}, {80.3f, 40.6f}, {115.3f, 52.6f}};

QDir reportDir() {
    seriesframes::Series f;
    f.prefix = "report";
    f.width = 160;
    f.height = 100;
    f.count = kReportFiles;
    f.seed = 11;
    for (const auto& st : kReportStars) f.stars.emplace_back(st[0], st[1]);
    f.amplitude = "[3000, 5000, 4000][k] * (1 + 0.05 * i * (k == 0))";
    f.shift = "1.5 * (i - 1)";
    f.header = "    h.header['FILTER'] = 'V'\n"
               "    h.header['DATE-OBS'] = '2005-03-10T22:%02d:%06.3f' % (10 + 3 * i, 7.25 * i)";
    return seriesframes::Folder(f);
}

class ReportRunTest : public SeriesTest {
protected:
    void SetUp() override {
        SeriesTest::SetUp();
        // The positions each line was measured at.
        auto inner = SeriesPhot::seams().FormatLine;
        SeriesPhot::seams().FormatLine = [this, inner](MultiImageRun& r, int16_t f, int32_t k, QString& dlog) {
            for (int s = 1; s <= 3; ++s) at[k].push_back({r.StarData(s, k).X, r.StarData(s, k).Y});
            inner(r, f, k, dlog);
        };
    }

    // A run in format over the five files to a report file; its lines.
    QStringList runTo(int16_t format) {
        ScriptedUi ui;
        mdiMultipleImagePhotometry& w = tool();
        ui.answers.push_back(Ui::No);
        Ui::OpenResult open;
        open.folder = reportDir().path();
        for (int i = 1; i <= kReportFiles; ++i)
            open.paths << reportDir().filePath(QStringLiteral("report%1.fits").arg(i));
        ui.opens.push_back(open);
        w.cmdSelectFiles_Click();
        run().StarCount = 3;
        for (int s = 1; s <= 3; ++s) {
            StarCandidate& c = run().StarData(s, 1);
            c.X = kReportStars[s - 1][0];
            c.Y = kReportStars[s - 1][1];
            c.Okay = true;
        }
        w.option("opbOutputData", format)->setChecked(true);
        w.opbOutputReport_1->setChecked(true);
        w.cboTZ->setCurrentIndex(5);  // UT+5
        w.txtOffSet->setText("2");
        w.txtHelio->setText("-3.5");
        w.cmdExecute->setEnabled(true);
        const QString path = dir.filePath(QStringLiteral("photo%1.txt").arg(format));
        Ui::SaveResult save;
        save.path = path;
        ui.saves.push_back(save);
        at.clear();
        w.cmdExecute_Click();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        QStringList lines;
        for (const QString& l : QString::fromUtf8(f.readAll()).split("\r\n"))
            if (l.startsWith("0000")) lines << l;
        return lines;
    }

    // Per image: V - C1, C2 - C1 and the Julian day from photutils, numpy and erfa.
    std::vector<std::array<double, 3>> reference() const {
        std::string pos;
        for (const auto& [k, stars] : at) {
            pos += "(" + std::to_string(k) + ", [";
            for (const auto& [x, y] : stars) pos += "(" + std::to_string(x) + "," + std::to_string(y) + "),";
            pos += "]),";
        }
        const std::string out = oracle::runPython(seriesframes::NetSignalPython + R"(
import erfa
from astropy.io import fits
for k, stars in [)" + pos + R"(]:
    hdu = fits.open(')" + reportDir().path().toStdString() + R"(/report%d.fits' % k)[0]
    d = hdu.data.astype(np.float64)
    nets = [net(d, x, y) for x, y in stars]
    date, time = hdu.header['DATE-OBS'].split('T')
    hh, mm, ss = time.split(':')
    hours = int(hh) + int(mm) / 60 + (float(ss) + 30) / 3600 + 5 + (2 - 3.5) / 3600
    jd = sum(erfa.cal2jd(*[int(p) for p in date.split('-')])) + hours / 24
    print('%.9f %.9f %.9f' % (-2.5 * np.log10(nets[0] / nets[1]), -2.5 * np.log10(nets[2] / nets[1]), jd))
)");
        std::vector<std::array<double, 3>> ref;
        for (const QString& l : QString::fromStdString(out).split('\n', Qt::SkipEmptyParts)) {
            const QStringList v = l.split(' ');
            ref.push_back({v[0].toDouble(), v[1].toDouble(), v[2].toDouble()});
        }
        return ref;
    }

    QTemporaryDir dir;
    std::map<int32_t, std::vector<std::pair<float, float>>> at;
};

void check(const QStringList& lines, const std::vector<std::array<double, 3>>& ref, double magTol, double jdTol,
           double jdOffset) {
    ASSERT_EQ(lines.size(), kReportFiles);
    ASSERT_EQ(ref.size(), size_t(kReportFiles));
    for (int k = 0; k < kReportFiles; ++k) {
        const QStringList c = lines[k].split(' ', Qt::SkipEmptyParts);
        // Seq, date, time, JD, integration, filter, V-C1, sigma, C2-C1, sigma, ...
        ASSERT_GE(c.size(), 13) << lines[k].toStdString();
        EXPECT_EQ(c[0].toInt(), k + 1);
        EXPECT_NEAR(c[3].toDouble() + jdOffset, ref[size_t(k)][2], jdTol) << lines[k].toStdString();
        EXPECT_EQ(c[5], "V");
        EXPECT_NEAR(c[6].toDouble(), ref[size_t(k)][0], magTol) << "image " << k + 1;
        EXPECT_NEAR(c[8].toDouble(), ref[size_t(k)][1], magTol) << "image " << k + 1;
    }
}

TEST_F(ReportRunTest, ExtraDecimalsDifferencesAndJulianDays) {
    const QStringList lines = runTo(SeriesPhot::ofDifferentialExtraDecimals);
    ASSERT_EQ(at.size(), size_t(kReportFiles));
    // The stars were followed across the frame.
    EXPECT_NEAR(at[5][0].first, kReportStars[0][0] + 6, 0.2);
    check(lines, reference(), 0.00006, 6e-8, 2400000);
}

TEST_F(ReportRunTest, StandardDifferencesAndJulianDays) {
    const QStringList lines = runTo(SeriesPhot::ofDifferential);
    check(lines, reference(), 0.0006, 6e-6, 0);
    // Closing the run's image, the last one open, unloads the tools; the plot stays.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(mdiMultipleImagePhotometry::loaded());
    ASSERT_TRUE(mdiPhotoPlot::loaded());
    mdiPhotoPlot& w = mdiPhotoPlot::get();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.picC2minusC1->isHidden());
    for (const PlotBox* box : {w.picVminusC1, w.picC2minusC1}) {
        int points = 0;
        for (const PlotBox::Mark& m : box->marks()) points += m.point ? 1 : 0;
        EXPECT_EQ(points, kReportFiles);
    }
    mdiPhotoPlot::unload();
}

}  // namespace
