// The window of an image document: the picture picView that the display
// draws and the mouse and keys reach, the two scroll bars and the corner
// filler between them. It holds no image data; closing it ends its document.
#pragma once
#include <QWidget>

#include "ui_mdidocwindow.h"

class mdiDoc;

class mdiDocWindow : public QWidget, public Forms::Ui_mdiDocWindow {
    Q_OBJECT
public:
    explicit mdiDocWindow(mdiDoc* doc, QWidget* parent = nullptr);
    mdiDoc* document() const { return doc_; }
    // The document is going away without this window's close.
    void detach() { doc_ = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    mdiDoc* doc_;
};
