// What the window tests of this folder share: one application object, and a
// grey document whose three header-line arrays hold one element each.
#pragma once
#include <QApplication>

#include "document/docmanagement.h"
#include "document/mdidoc.h"

inline QApplication& widgetApp() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    // Never destroyed; another test of the program may have made it already.
    static QApplication* a = qApp ? qobject_cast<QApplication*>(qApp) : new QApplication(argc, argv);
    return *a;
}

inline mdiDoc& newHeaderDoc() {
    DocManagement::CreateNewDocument(4, 3, 0, 1);
    mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    d.ResizeFITSHistory(0);
    d.ResizeFITSComments(0);
    d.ResizeFITSOther(0);
    return d;
}
