// A document table reset around every test, a scripted Ui, and planes made
// from a formula, for the filter commands and windows.
#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/documenttypes.h"
#include "document/mdidoc.h"
#include "settings/toolregistry.h"
#include "ui/scriptedui.h"

template <typename F>
VBArray<float> planeOf(int w, int h, F f) {
    VBArray<float> a(0, w - 1, 0, h - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) a(x, y) = float(f(x, y));
    return a;
}

class FilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("KORVANE_SETTINGS", (settingsDir.path() + "/korvane.ini").toUtf8());
        DocManagement::ResetForStartup();
        DisplayPanel::install(&panel);
        ToolManagement::ActiveTool = ToolManagement::ttNone;
    }
    void TearDown() override {
        DocManagement::ResetForStartup();
        DocManagement::links() = {};
        DisplayPanel::install(nullptr);
    }

    // A new document holding plane as its float plane; its slot.
    int16_t source(const VBArray<float>& plane, int32_t type = itImageFrame) {
        DocManagement::CreateNewDocument(int16_t(plane.count(1)), int16_t(plane.count(2)), 0, type);
        DocManagement::Docs(DocManagement::CurrentDoc).CopyToFPDImage(plane);
        return DocManagement::CurrentDoc;
    }
    VBArray<float> planeOfDoc(int16_t slot) {
        VBArray<float> a;
        DocManagement::Docs(slot).CopyFromFPDImage(a);
        return a;
    }
    mdiDoc& current() { return DocManagement::Docs(DocManagement::CurrentDoc); }
    QString lastHistory(const mdiDoc& d) { return d.GetFITSHistory(d.FITSHistoryBound()); }

    QTemporaryDir settingsDir;
    ScriptedUi ui;
    PanelValues panel;
};
