// The multi-blink window's tests: the window in an MDI area with the scripted
// Ui, FITS and SBIG frame files written by the test in a folder of its own,
// the camera readers installed, and helpers that drive the lists and the star
// picking as a user would.
#pragma once
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <functional>

#include "../brightness/imagedocfixture.h"
#include "../fileio/camerafixture.h"
#include "../fileio/fitsfixture.h"
#include "document/docmanagement.h"
#include "document/picturebox.h"
#include "fileio/cameraformats.h"
#include "fileio/ccdimage.h"
#include "series/frmeditimagelist.h"
#include "series/mdimultiblink.h"
#include "settings/cameras.h"
#include "settings/startup.h"
#include "shell/dispatch.h"

class MultiBlinkTest : public ImageToolTest {
protected:
    void SetUp() override {
        ImageToolTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        QLocale::setDefault(QLocale::c());
        savedCameras = KOR::Cameras;
        KOR::Cameras = {KOR::UnknownCamera()};
        FileIO::InstallCameraReaders();
        savedFolder = QDir::currentPath();
        KOR::ImagePath = dir.path();
        KOR::ProgramPath = dir.path();
        FileIO::InitCCDImage();
        DocManagement::RecentFiles.clear();
    }
    void TearDown() override {
        mdiMultiBlink::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir::setCurrent(savedFolder);
        KOR::Cameras = savedCameras;
        FileIO::InitCCDImage();
        ImageToolTest::TearDown();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // A BITPIX -32 FITS file of w x h pixels of value f(x, y).
    QString fits(const QString& name, int w, int h, const std::function<float(int, int)>& f) {
        QByteArray data;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float v = f(x, y);
                uint32_t u = 0;
                std::memcpy(&u, &v, 4);
                for (int s = 24; s >= 0; s -= 8) data += char((u >> s) & 0xff);
            }
        fitstest::writeBytes(path(name), fitstest::fitsFile(fitstest::imageCards(-32, w, h), data));
        return path(name);
    }
    // A small FITS frame whose values grow with x, y and seed.
    QString frame(const QString& name, int seed = 0, int w = 24, int h = 16) {
        return fits(name, w, h, [seed](int x, int y) { return float(100 * seed + 3 * x + y); });
    }
    // An SBIG camera file of w x h pixels.
    QString sbig(const QString& name, int w, int h) {
        std::vector<uint16_t> px(size_t(w * h));
        for (size_t i = 0; i < px.size(); ++i) px[i] = uint16_t(10 * i);
        const kor32files::Bytes b = kor32files::cat(kor32files::sbigHeader(sbigLines("ST-7 Image", w, h, false)),
                                                    kor32files::sbigPlainRows(px));
        fitstest::writeBytes(path(name), QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())));
        return path(name);
    }
    // Gaussian stars of sigma 2 (peak, x, y) on a sky of 100.
    struct Star {
        float peak, x, y;
    };
    QString starField(const QString& name, const std::vector<Star>& stars, int w = 120, int h = 100) {
        return fits(name, w, h, [&stars](int x, int y) {
            double v = 100;
            for (const Star& s : stars) {
                const double dx = x - s.x, dy = y - s.y;
                v += s.peak * std::exp(-(dx * dx + dy * dy) / 8.0);
            }
            return float(v);
        });
    }
    // A list file of the given lines, each ended by CR LF.
    QString listFile(const QString& name, const QStringList& lines) {
        QByteArray text;
        for (const QString& l : lines) text += l.toUtf8() + "\r\n";
        fitstest::writeBytes(path(name), text);
        return path(name);
    }

    mdiMultiBlink& open() {
        Dispatch::RegisterBuiltCommands();
        Dispatch::Run("mnuFileBlink");
        return mdiMultiBlink::get();
    }
    // Add to List of set s with these files chosen.
    void add(mdiMultiBlink& w, int s, const QStringList& paths) {
        ui.opens.push_back({paths, dir.path(), 9});
        w.cmdAdd_Click(s);
    }
    // Load List of set s from this list file.
    void load(mdiMultiBlink& w, int s, const QString& list) {
        ui.opens.push_back({{list}, dir.path(), 1});
        w.cmdLoad_Click(s);
    }
    // A click released at (x, y) on the image stars are picked on, then star n's button.
    void pick(mdiMultiBlink& w, int n, float x, float y) {
        mdiDoc& d = doc(w.Active);
        d.XPixelUp = x;
        d.YPixelUp = y;
        w.cmdStar_Click(n - 1);
    }
    // A left click on the picture of the image stars are picked on, at image
    // pixel (x, y), then star n's button clicked.
    void clickStar(mdiMultiBlink& w, int n, float x, float y) {
        mdiDoc& d = doc(w.Active);
        float tx = 0, ty = 0;
        d.XYPixelsToXYTwips(x, y, tx, ty);
        QTest::mouseClick(d.Picture(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(int(std::floor(tx / 15)), int(std::floor(ty / 15))));
        QTest::mouseClick(n == 1 ? w.cmdStar_0 : w.cmdStar_1, Qt::LeftButton);
    }
    // The Rotate of the data log's last registration line.
    static double loggedRotate() {
        const QString log = logText();
        const qsizetype at = log.lastIndexOf("Rotate = ") + 9;
        return log.mid(at, log.indexOf(" Deg", at) - at).toDouble();
    }
    int16_t pairSlot(const mdiMultiBlink& w, int s) const { return w.Session.PairDocs[size_t(s)].slot(); }
    int16_t displaySlot(const mdiMultiBlink& w) const { return w.Session.DisplayDoc.slot(); }
    bool shown(int16_t slot) {
        QMdiSubWindow* sub = doc(slot).Window();
        return sub && sub->isVisible();
    }
    // The overlay marks of the multi-blink window on a document, as
    // "kind colour x y", text marks with their text.
    std::vector<QString> marks(int16_t slot) {
        std::vector<QString> out;
        for (const GlyphEntry& g : doc(slot).Glyphs())
            if (g.InUse && g.Tool == MultiBlink::kTool)
                out.push_back(QStringLiteral("%1 %2 %3 %4%5")
                                  .arg(int(g.Kind))
                                  .arg(g.Color)
                                  .arg(double(g.X1))
                                  .arg(double(g.Y1))
                                  .arg(g.Text.isEmpty() ? QString() : " " + g.Text));
        return out;
    }
    // Cancel in the image list editor when it opens.
    static void cancelEditor() {
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<frmEditImageList*>(QApplication::activeModalWidget())) d->cmdCancel_Click();
        });
    }

    QTemporaryDir dir;
    std::vector<CameraSpec> savedCameras;
    QString savedFolder;
};
