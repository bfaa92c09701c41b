// PictureBox: the drawing surface of an image window (picView). It keeps a
// persistent picture, a draw target the size of its client area that the
// library's drawing writes into by handle, and paints that picture; nothing
// is drawn on paint itself, so marks and chunks stay until they are redrawn.
#pragma once
#include <QImage>
#include <QWidget>
#include <cstdint>

#include "drawtarget/drawtarget.h"

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // The handle drawing routines take in place of a device context.
    int32_t hDC() const { return target_.handle(); }
    // A copy of the persistent picture.
    QImage picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    drawtarget::Target target_;
};
