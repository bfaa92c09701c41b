#include "mdidocwindow.h"

#include <QCloseEvent>

#include "docmanagement.h"
#include "mdidoc.h"

mdiDocWindow::mdiDocWindow(mdiDoc* doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    setupUi(this);
    // VB raises a bar's Change also when code sets its value; the document's
    // handlers ignore what happens while it lays the window out.
    connect(hsbScroll, &QScrollBar::valueChanged, this, [this] {
        if (doc_) doc_->hsbScroll_Change();
    });
    connect(vsbScroll, &QScrollBar::valueChanged, this, [this] {
        if (doc_) doc_->vsbScroll_Change();
    });
}

// The close is never refused.
void mdiDocWindow::closeEvent(QCloseEvent* event) {
    if (mdiDoc* doc = doc_) {
        doc_ = nullptr;
        DocManagement::WindowClosed(doc->Tag);
    }
    event->accept();
}

void mdiDocWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (doc_) doc_->Form_Resize();
}
