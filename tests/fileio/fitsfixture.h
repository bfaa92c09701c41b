// Shared pieces of the FITS reader and writer tests: a clean staging record
// and settings per test, hand-made FITS files, and a scripted Ui.
#pragma once
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/ccdimage.h"
#include "fileio/fitstext.h"
#include "oracle.h"
#include "settings/cameras.h"
#include "settings/startup.h"
#include "ui/scriptedui.h"

namespace fitstest {

// A header of the given cards (each padded to 80), END, blank cards to a
// whole block, then data padded to a whole block unless pad is false.
inline QByteArray fitsFile(const QStringList& cards, const QByteArray& data = {}, bool pad = true) {
    QByteArray h;
    for (const QString& c : cards) h += c.leftJustified(80, QLatin1Char(' '), true).toLatin1();
    h += QByteArray("END").leftJustified(80, ' ');
    if (pad) h = h.leftJustified((h.size() + 2879) / 2880 * 2880, ' ');
    QByteArray d = data;
    if (pad && !d.isEmpty()) d = d.leftJustified((d.size() + 2879) / 2880 * 2880, '\0');
    return h + d;
}

// Big-endian 16-bit integers.
inline QByteArray int16Data(const std::vector<int16_t>& v) {
    QByteArray out;
    for (int16_t x : v) {
        out += char(uint16_t(x) >> 8);
        out += char(uint16_t(x) & 0xff);
    }
    return out;
}

inline QStringList imageCards(int bitpix, int w, int h, int planes = 0) {
    QStringList c = {QStringLiteral("SIMPLE  =                    T"),
                     QStringLiteral("BITPIX  = %1").arg(bitpix, 20),
                     QStringLiteral("NAXIS   = %1").arg(planes ? 3 : 2, 20),
                     QStringLiteral("NAXIS1  = %1").arg(w, 20), QStringLiteral("NAXIS2  = %1").arg(h, 20)};
    if (planes) c << QStringLiteral("NAXIS3  = %1").arg(planes, 20);
    return c;
}

inline std::string tempDir() {
    std::string d = oracle::tempPath("fitsdir");
    std::string cmd = "mkdir -p " + d;
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("mkdir");
    return d;
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The cards of a file's primary header whose keyword is the one given, each
// cut to its first n characters.
inline QStringList headerCards(const QString& path, const QString& keyword, int n = 80) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("(cannot open ") + path + QLatin1Char(')')};
    const QByteArray bytes = f.readAll();
    const QString key = keyword.leftJustified(8);
    QStringList out;
    for (qsizetype at = 0; at + 80 <= bytes.size(); at += 80) {
        const QString card = QString::fromLatin1(bytes.mid(at, 80));
        if (card.startsWith(QLatin1String("END     "))) break;
        if (card.startsWith(key)) out << card.left(n);
    }
    return out;
}

// Each test starts from an initialised record, default settings and no cameras.
class FITSTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = QString::fromStdString(tempDir());
        FileIO::InitCCDImage();
        KOR::CCDImage.Temperature = 0;
        KOR::CCDImage.TemperatureSet = false;
        KOR::FITSErrNoTell = 0;
        KOR::CleanupAAFITS = 0;
        KOR::BatchRunning = false;
        KOR::AssumeCamera = false;
        savedCameras_ = KOR::Cameras;
        KOR::Cameras = {KOR::UnknownCamera()};
    }
    void TearDown() override {
        KOR::Cameras = savedCameras_;
        std::string cmd = "rm -rf " + dir_.toStdString();
        (void)std::system(cmd.c_str());
    }
    QString path(const QString& name) const { return dir_ + QLatin1Char('/') + name; }
    // A file in the test folder, also set as the record's file name.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString p = path(name);
        writeBytes(p, bytes);
        KOR::CCDImage.FileName = p;
        return p;
    }
    std::vector<QString> messageTexts() const {
        std::vector<QString> out;
        for (const auto& c : ui.messages()) out.push_back(c.text);
        return out;
    }

    ScriptedUi ui;
    QString dir_;
    std::vector<CameraSpec> savedCameras_;
};

}  // namespace fitstest
