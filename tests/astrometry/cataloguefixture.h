// A catalogue folder in a temporary directory, a settings store of its own,
// a scripted Ui and an overlay with its field, for the catalogue readers.
#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>

#include "../document/windowfixture.h"
#include "astrometry/overlay/astrooverlay.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "surveycatalogues.h"
#include "ui/scriptedui.h"

// Each test gets its own temporary directory with "program" and "catalogue" folders and a settings
// file inside it. The catalogue readers therefore see only the files a test writes, and path
// settings are stored apart from the real settings.
class CatalogueTest : public ::testing::Test {
protected:
    // KORVANE_SETTINGS is set before anything reads settings, so the settings store opens the file
    // in the temporary directory. All three catalogue paths point at the one "catalogue" folder,
    // so any reader finds files written there.
    void SetUp() override {
        documentApp();
        setenv("KORVANE_SETTINGS", dir.filePath("settings.ini").toLocal8Bit().constData(), 1);
        program = dir.filePath("program");
        catalogue = dir.filePath("catalogue");
        QDir().mkpath(program);
        QDir().mkpath(catalogue);
        savedProgram = KOR::ProgramPath;
        KOR::ProgramPath = program;
        KOR::HubblePath = KOR::USNOPath = KOR::USNOSAPath = catalogue;
    }
    // ProgramPath gets its saved value back, while the three catalogue paths are emptied rather
    // than restored.
    void TearDown() override {
        KOR::ProgramPath = savedProgram;
        KOR::HubblePath = KOR::USNOPath = KOR::USNOSAPath = {};
        unsetenv("KORVANE_SETTINGS");
    }
    // Puts the overlay's field centre, size and magnitude limit in place for the next catalogue
    // read; the limit defaults to 2500.
    void field(double ra, double dec, double size, int32_t magLimit = 2500) {
        ov.Field.CDRA = ra;
        ov.Field.CDDec = dec;
        ov.Field.CDField = size;
        ov.Field.MagLimit = magLimit;
    }
    // The message texts shown so far.
    std::vector<QString> texts() const {
        std::vector<QString> out;
        for (const auto& m : ui.messages()) out.push_back(m.text);
        return out;
    }
    int folderDialogs() const {
        return int(std::count_if(ui.calls.begin(), ui.calls.end(), [](auto& c) { return c.kind == "folder"; }));
    }
    // The overlay list is 1-based: slot 0 is skipped, and hstars entries follow from index 1.
    std::vector<double> ras() const {
        return {ov.List.OverlayRA.begin() + 1, ov.List.OverlayRA.begin() + 1 + ov.List.hstars};
    }
    // ASSERT_EQ on the count returns before the loop, so a short list is never indexed past its
    // end.
    void expectRAs(const std::vector<double>& expected) const {
        ASSERT_EQ(ov.List.hstars, int32_t(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(ov.List.OverlayRA[i + 1], expected[i]) << i;
    }
    QString stored(const char* key) const { return Settings::GetSetting("PathInfo", key, "<none>"); }

    QTemporaryDir dir;
    QString program, catalogue, savedProgram;
    ScriptedUi ui;
    Astrometry::AstroOverlay ov;
    bool ref = false;
};
