// A document table reset around every test, a scripted Ui, and planes made
// from a formula, for the filter commands and windows.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include "../document/docfixture.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "settings/toolregistry.h"
#include "ui/scriptedui.h"

// The application the windows need; the settings store in a temporary file.
inline QApplication& app() {
    static QTemporaryDir dir;
    static const bool storeSet = [] {
        qputenv("KORVANE_SETTINGS", dir.filePath("korvane.ini").toLocal8Bit());
        return true;
    }();
    (void)storeSet;
    static int argc = 1;
    static char name[] = "test_filters";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// The pixels of a plane that differ from 0, as "x,y" texts in row order.
inline QStringList lit(const VBArray<float>& a) {
    QStringList out;
    for (int y = 0; y <= a.ubound(2); ++y)
        for (int x = 0; x <= a.ubound(1); ++x)
            if (a(x, y) != 0) out << QString("%1,%2").arg(x).arg(y);
    return out;
}

class FilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        DocManagement::ResetForStartup();
        DisplayPanel::install(&panel);
        ToolManagement::ActiveTool = ToolManagement::ttNone;
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    // The text typed into a box, then Enter, or then leaving the box.
    void enter(QLineEdit* box, const QString& text) {
        box->setText(text);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &key);
    }
    void leave(QLineEdit* box, const QString& text) {
        box->setText(text);
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(box, &out);
    }
    int openDocuments() {
        int n = 0;
        for (int16_t s = 1; s <= DocManagement::UBoundDocs(); ++s) n += DocManagement::DocOrNull(s) != nullptr;
        return n;
    }

    ScriptedUi ui;
    PanelValues panel;
};
