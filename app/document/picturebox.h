// PictureBox: the drawing surface of an image window (picView). It keeps a
// persistent picture, a draw target the size of its client area that the
// library's drawing writes into by handle, and paints that picture; nothing
// is drawn on paint itself, so marks and chunks stay until they are redrawn.
// The target table lives in libkordraw.so, reached through the binder like
// every library.
#pragma once
#include <QImage>
#include <QWidget>
#include <cstdint>

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    // The handle drawing routines take in place of a device context; 0 while
    // the picture has no target.
    int32_t hDC() const { return target_; }
    // A copy of the persistent picture.
    QImage picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int32_t target_ = 0;
};
