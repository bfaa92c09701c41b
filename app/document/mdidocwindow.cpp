#include "mdidocwindow.h"

#include <QCloseEvent>

#include "docmanagement.h"
#include "mdidoc.h"

mdiDocWindow::mdiDocWindow(mdiDoc* doc, QWidget* parent) : QWidget(parent), doc_(doc) { setupUi(this); }

// The close is never refused.
void mdiDocWindow::closeEvent(QCloseEvent* event) {
    if (mdiDoc* doc = doc_) {
        doc_ = nullptr;
        DocManagement::WindowClosed(doc->Tag);
    }
    event->accept();
}
