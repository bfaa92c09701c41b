// A document table reset around every test, a scripted Ui, and the menu
// state the table asks for.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "settings/toolregistry.h"
#include "ui/scriptedui.h"

// The panel's values, and a record of what the table asked of the panel.
struct RecordingPanel : PanelValues {
    std::vector<QString> calls;
    std::vector<QString> listed;  // the current document's caption at each UpdateDocList
    void UpdateDocList() override {
        calls.push_back("UpdateDocList");
        const int16_t c = DocManagement::CurrentDoc;
        listed.push_back(c >= 1 && size_t(c) < DocManagement::DocSlots.size() ? DocManagement::DocSlots[size_t(c)].Caption
                                                                             : QString());
    }
    void UpdateView() override { calls.push_back("UpdateView"); }
    void UpdateNoDocsLeft() override { calls.push_back("UpdateNoDocsLeft"); }
    void ClearDocList() override { calls.push_back("ClearDocList"); }
};

class DocTest : public ::testing::Test {
protected:
    void SetUp() override {
        DocManagement::ResetForStartup();
        DocManagement::links().SetMenusForImageType = [this](int32_t t) { menus.push_back(t); };
        DisplayPanel::install(&panel);
        ToolManagement::ActiveTool = ToolManagement::ttNone;
    }
    void TearDown() override {
        DocManagement::ResetForStartup();
        DocManagement::links() = {};
        DisplayPanel::install(nullptr);
    }

    // A new document of the given type and size; returns its slot.
    int16_t create(int32_t type = itImageFrame, int16_t w = 4, int16_t h = 3, float pv = 0) {
        DocManagement::CreateNewDocument(w, h, pv, type);
        return DocManagement::CurrentDoc;
    }
    mdiDoc& doc(int16_t slot) { return DocManagement::Docs(slot); }
    // How often the panel was asked to refill its image list.
    int docListUpdates() const { return int(std::count(panel.calls.begin(), panel.calls.end(), "UpdateDocList")); }

    // The messages shown so far, as "title|text".
    std::vector<QString> boxes() const {
        std::vector<QString> out;
        for (const auto& m : ui.messages()) out.push_back(m.title + "|" + m.text);
        return out;
    }

    ScriptedUi ui;
    RecordingPanel panel;
    std::vector<int32_t> menus;
};

// A plane (0..w-1, 0..h-1) with value f(x, y).
template <typename F>
VBArray<float> planeOf(int w, int h, F f) {
    VBArray<float> a(0, w - 1, 0, h - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) a(x, y) = f(x, y);
    return a;
}
