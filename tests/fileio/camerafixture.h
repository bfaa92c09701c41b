// The camera readers' tests: a scratch folder, a scripted Ui, a staging record
// just initialised, a camera table of the test's choosing, and writers of the
// fixtures (the kor32 format writers live with the kor32 tests).
#pragma once
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "../kor32/kor32files.h"
#include "fileio/ccdimage.h"
#include "fileio/sbigheader.h"
#include "settings/cameras.h"
#include <QLocale>
#include "ui/scriptedui.h"

// Failures print texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        savedCameras = KOR::Cameras;
        KOR::Cameras = {KOR::UnknownCamera()};
        KOR::HeaderHasObserver = false;
        KOR::HeaderHasInstrument = false;
        QLocale::setDefault(QLocale::c());
        FileIO::InitCCDImage();
    }
    void TearDown() override { KOR::Cameras = savedCameras; }

    static void addCamera(const QString& name, int width, int height, float pw, float ph, const QString& note = {},
                          float gain = 1.5f, float noise = 12.0f) {
        CameraSpec c;
        c.Name = name.leftJustified(CameraSpec::NameLength);
        c.Width = int16_t(width);
        c.Height = int16_t(height);
        c.PixelWidth = pw;
        c.PixelHeight = ph;
        c.Gain = gain;
        c.ReadoutNoise = noise;
        c.Note = note.leftJustified(CameraSpec::NoteLength);
        KOR::Cameras.push_back(c);
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Writes the file and gives it a known modification time.
    QString write(const QString& name, const readerfiles::Bytes& bytes,
                  const QDateTime& modified = QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9))) {
        QString p = path(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        f.flush();
        f.setFileTime(modified, QFileDevice::FileModificationTime);
        return p;
    }

    // Stages the path as the loader does before it calls a reader.
    static void stage(const QString& p) {
        FileIO::InitCCDImage();
        KOR::CCDImage.FileName = p;
    }

    // The one message shown, or a failure when there were none or several.
    ScriptedUi::Call onlyMessage() const {
        auto m = ui.messages();
        EXPECT_EQ(m.size(), 1u);
        return m.empty() ? ScriptedUi::Call{} : m.back();
    }

    QTemporaryDir dir;
    ScriptedUi ui;
    std::vector<CameraSpec> savedCameras;
};

// The lines of a full SBIG header (with pixel sizes and the user lines), or
// of a short one that ends with "End" after the observer.
inline std::vector<std::string> sbigLines(const std::string& type, int width, int height, bool pixelSizes,
                                          const std::string& date = "02/10/01") {
    std::vector<std::string> l = {type,
                                  "File_version = 3",
                                  "Data_version = 1",
                                  "Exposure = 1234",
                                  "Focal_length = 80.000",
                                  "Aperture = 12.566",
                                  "Response_factor = 1.000",
                                  "Note = Orion test",
                                  "Background = 120",
                                  "Range = 1200",
                                  "Height = " + std::to_string(height),
                                  "Width = " + std::to_string(width),
                                  "Date = " + date,
                                  "Time = 23:59:30",
                                  "Exposure_state = 0",
                                  "Temperature = -10.00",
                                  "Number_exposures = 1",
                                  "Each_exposure = 1234",
                                  "History = Dark subtracted",
                                  "Observer = A. Observer"};
    if (pixelSizes)
        for (const char* s : {"X_pixel_size = 0.0090", "Y_pixel_size = 0.0090", "Pedestal = 0", "E_gain = 2.30",
                              "User_1 = ", "User_2 = ", "User_3 = ", "User_4 = ", "Filter = V", "Readout_mode = 1x1",
                              "Track_time = 0", "Sat_level = 65535"})
            l.push_back(s);
    return l;
}
