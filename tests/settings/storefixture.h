// A settings store of its own for each test: KORVANE_SETTINGS names a file in
// a fresh temporary folder, and the file's raw text is at hand.
#pragma once
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "settings/settingsstore.h"

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("korvane.ini");
        setenv("KORVANE_SETTINGS", path.toLocal8Bit().constData(), 1);
    }
    void TearDown() override { unsetenv("KORVANE_SETTINGS"); }

    QString fileText() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void writeFile(const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    bool fileExists() const { return QFile::exists(path); }
    QString stored(const QString& section, const QString& key) {
        return Settings::GetSetting(section, key, "<missing>");
    }

    QTemporaryDir dir;
    QString path;
};
