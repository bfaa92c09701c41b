// Document windows in an MDI area on the offscreen platform.
#pragma once
#include <QApplication>
#include <QMdiArea>

#include "docfixture.h"

// The application is made on the first call and kept for the program; argc and argv are static
// because Qt keeps referring to them.
inline QApplication& documentApp() {
    static int argc = 1;
    static char name[] = "test_document";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// TearDown ends the documents before deleting the area, then processes events so deferred
// deletions run.
class WindowTest : public DocTest {
protected:
    void SetUp() override {
        documentApp();
        DocTest::SetUp();
        area = new QMdiArea;
        area->resize(800, 600);
        area->show();
        DocManagement::SetWindowHost(area);
    }
    void TearDown() override {
        DocTest::TearDown();
        delete area;
        QApplication::processEvents();
    }
    QMdiArea* area = nullptr;
};
