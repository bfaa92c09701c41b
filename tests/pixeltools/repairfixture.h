// The repair tools' tests: a document table reset around every test, a
// scripted Ui, the generator seeded, and planes made from a formula.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <cmath>

#include "document/displaypanel.h"
#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/documenttypes.h"
#include "document/mdidoc.h"
#include "settings/toolregistry.h"
#include "shell/mathops.h"
#include "shell/random.h"
#include "ui/scriptedui.h"

template <typename F>
VBArray<float> planeOf(int w, int h, F f) {
    VBArray<float> a(0, w - 1, 0, h - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) a(x, y) = float(f(x, y));
    return a;
}

// A plane whose every pixel differs from every other: x + 1000 y.
inline VBArray<float> rampPlane(int w, int h) {
    return planeOf(w, h, [](int x, int y) { return x + 1000 * y; });
}

// sky + a circular Gaussian star of the given total flux and sigma at (xc, yc).
inline VBArray<float> starPlane(int w, int h, double xc, double yc, double sigma, double flux, double sky) {
    return planeOf(w, h, [=](int x, int y) {
        const double d2 = (x - xc) * (x - xc) + (y - yc) * (y - yc);
        return sky + flux / (2 * Math::Pi * sigma * sigma) * std::exp(-d2 / (2 * sigma * sigma));
    });
}

// The pixels of a that differ from b (arrays of one shape).
inline int changed(const VBArray<float>& a, const VBArray<float>& b) {
    int n = 0;
    for (size_t i = 0; i < a.vec().size(); ++i) n += a.vec()[i] != b.vec()[i];
    return n;
}

// The generator and the kept deviate back to a fixed start.
inline void seedDeviates(uint32_t seed) {
    Random::Seed(seed);
    Math::Gaussian = {};
}

inline QApplication& repairApp() {
    static QTemporaryDir dir;
    static const bool storeSet = [] {
        qputenv("KORVANE_SETTINGS", dir.filePath("korvane.ini").toLocal8Bit());
        return true;
    }();
    (void)storeSet;
    static int argc = 1;
    static char name[] = "test_pixeltools";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

class RepairTest : public ::testing::Test {
protected:
    void SetUp() override {
        repairApp();
        DocManagement::ResetForStartup();
        DisplayPanel::install(&panel);
        ToolManagement::ActiveTool = ToolManagement::ttNone;
        seedDeviates(2024);
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DocManagement::ResetForStartup();
        DocManagement::links() = {};
        DisplayPanel::install(nullptr);
    }

    // A new current document holding plane; its slot.
    int16_t source(const VBArray<float>& plane) {
        DocManagement::CreateNewDocument(int16_t(plane.count(1)), int16_t(plane.count(2)), 0, itImageFrame);
        DocManagement::Docs(DocManagement::CurrentDoc).CopyToFPDImage(plane);
        return DocManagement::CurrentDoc;
    }
    static VBArray<float> planeOfDoc(int16_t slot) {
        VBArray<float> a;
        DocManagement::Docs(slot).CopyFromFPDImage(a);
        return a;
    }
    static mdiDoc& current() { return DocManagement::Docs(DocManagement::CurrentDoc); }
    // The press and release a left-button drag leaves on the current document.
    static void press(float x1, float y1, float x2, float y2) {
        mdiDoc& d = current();
        d.XPixelDown = x1;
        d.YPixelDown = y1;
        d.XPixelUp = x2;
        d.YPixelUp = y2;
    }
    // The release the image window routes to the active tool.
    static void release(int16_t button = 1) {
        ToolManagement::CallMouseEntry(ToolManagement::ActiveTool, ToolManagement::MouseEvent::Release,
                                       DocHandle::current(), button, 0);
    }
    QStringList messageTexts() const {
        QStringList out;
        for (const auto& c : ui.messages()) out << c.text;
        return out;
    }

    ScriptedUi ui;
    PanelValues panel;
};
