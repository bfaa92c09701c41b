// Raw camera tests: a document table, a scripted Ui, the application the
// status window needs, the conversion settings at known values and a folder
// for the DNG files the tests write.
#pragma once
#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdlib>

#include "../document/docfixture.h"
#include "fileio/masterstore.h"
#include "cameraraw/dslr.h"
#include "dngfixture.h"
#include "fileio/ccdimage.h"
#include "settings/startup.h"

inline void rawTestApp() {
    static QTemporaryDir dir;
    if (QApplication::instance()) return;
    setenv("KORVANE_SETTINGS", dir.filePath("korvane.ini").toLocal8Bit().constData(), 1);
    static int argc = 1;
    static char name[] = "test_cameraraw";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

class RawTest : public DocTest {
protected:
    void SetUp() override {
        rawTestApp();
        DocTest::SetUp();
        QLocale::setDefault(QLocale::c());
        Calibration::InitializeMasterStore();
        DSLR::InstallOpenHooks();  // as the main window does at start-up
        KOR::DeBayerMethod = DSLR::dbBilinear;
        KOR::WhiteBalance = DSLR::wbScaleFactors;
        KOR::LoPoint = 0.01f;
        KOR::HiPoint = 0.999f;
        KOR::BayerGamma = 1.0f;
        KOR::RedScale = KOR::GreenScale = KOR::BlueScale = 1.0f;
        FileIO::InitCCDImage();
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        DSLR::ShowDescription = savedShow;
        Calibration::InitializeMasterStore();
        DSLR::InstallOpenHooks();  // as the main window does at start-up
        FileIO::InitCCDImage();
        DocTest::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString write(const dngtest::Dng& dng, const QString& name = "shot.dng") {
        const QString path = folder.filePath(name);
        dng.write(path);
        return path;
    }
    // A DNG whose every raw value is v.
    static dngtest::Dng constant(uint16_t v) {
        dngtest::Dng d;
        d.values.assign(size_t(d.width) * d.height, v);
        return d;
    }
    QTemporaryDir folder;
    const std::function<void(const QString&, const QString&)> savedShow = DSLR::ShowDescription;
};

// A pixel of the document's working plane (the grey value of a uniform
// mosaic: every interpolated plane holds it).
inline float greyOf(mdiDoc& d, int x, int y) {
    VBArray<float> p;
    d.CopyFromFPDImage(p);
    return p(x, y);
}

// Readable failures for texts and lists of texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join("\", \"").toStdString() << '}'; }
QT_END_NAMESPACE
