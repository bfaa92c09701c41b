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
    // The picture's drawing state between operations, as the load leaves it.
    picView->DrawMode = PictureBox::vbInvert;
    picView->DrawWidth = 1;
    picView->ForeColor = 0xFF0000;  // blue
    PictureBox::Handlers& h = picView->handlers;
    h.MouseDown = [this](int16_t b, int16_t s, float x, float y) {
        if (doc_) doc_->picView_MouseDown(b, s, x, y);
    };
    h.MouseMove = [this](int16_t b, int16_t s, float x, float y) {
        if (doc_) doc_->picView_MouseMove(b, s, x, y);
    };
    h.MouseUp = [this](int16_t b, int16_t s, float x, float y) {
        if (doc_) doc_->picView_MouseUp(b, s, x, y);
    };
    h.DblClick = [this] {
        if (doc_) doc_->picView_DblClick();
    };
    h.KeyDown = [this](int16_t k, int16_t s) {
        if (doc_) doc_->picView_KeyDown(k, s);
    };
    h.KeyUp = [this](int16_t k, int16_t s) {
        if (doc_) doc_->picView_KeyUp(k, s);
    };
}

// A close asked for while a command yields waits for it to return;
// otherwise the window closes at once.
void mdiDocWindow::closeEvent(QCloseEvent* event) {
    if (doc_ && DocManagement::KeepCloseWhileYielding(doc_->Tag)) {
        event->ignore();
        return;
    }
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
