// PictureBox: the drawing surface of an image window (picView). It keeps a
// persistent picture, a draw target the size of its client area that the
// library's drawing writes into by handle, and paints that picture; nothing
// is drawn on paint itself, so marks and chunks stay until they are redrawn.
// The target table lives in libkordraw.so, reached through the binder like
// every library.
//
// Drawing state and primitives are those of a picture box: coordinates in
// twips (15 to a screen pixel), DrawMode 6 (invert: every pixel of the figure
// takes the inverse of the colour beneath, so a figure drawn twice is gone) or
// 13 (copy pen in the colour given, or ForeColor), DrawWidth, FontSize and the
// current position for Print. Colours are red-green-blue values, red in the
// low byte.
//
// Mouse and key events go to the handlers the window installs, with VB's
// arguments: positions in twips, Button bits 1 left, 2 right, 4 middle, Shift
// bits 1 Shift, 2 Ctrl, 4 Alt, and VB key codes. A position is the centre of
// the screen pixel under the pointer, at every display scale, so that the
// pixel a tool takes is the one painted there.
#pragma once
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>

class QMouseEvent;
class QPainter;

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

    enum DrawModes : int16_t { vbInvert = 6, vbCopyPen = 13 };
    int16_t DrawMode = vbCopyPen;
    int32_t ForeColor = 0;  // black
    int16_t DrawWidth = 1;
    float FontSize = 8.25f;
    float CurrentX = 0, CurrentY = 0;  // twips: where Print puts the text's top-left corner

    // One pixel; Color -1 takes ForeColor.
    void PSet(float X, float Y, int32_t Color = -1);
    void Line(float X1, float Y1, float X2, float Y2, int32_t Color = -1);
    // An unfilled box with corners at the two points.
    void Box(float X1, float Y1, float X2, float Y2, int32_t Color = -1);
    void Circle(float X, float Y, float Radius, int32_t Color = -1);
    // Text at the current position in ForeColor and FontSize.
    void Print(const QString& text);

    // VB's event handlers, installed by the window.
    struct Handlers {
        std::function<void(int16_t Button, int16_t Shift, float X, float Y)> MouseDown, MouseMove, MouseUp;
        std::function<void()> DblClick;
        std::function<void(int16_t KeyCode, int16_t Shift)> KeyDown, KeyUp;
    };
    Handlers handlers;

    // Qt's modifiers and keys as VB's Shift bits and key codes.
    static int16_t ShiftBits(Qt::KeyboardModifiers modifiers);
    static int16_t ButtonBits(Qt::MouseButtons buttons);
    static int16_t KeyCode(int key, Qt::KeyboardModifiers modifiers);
    // The centre of the screen pixel under the pointer of e, in logical pixels
    // of this picture.
    QPointF PointerCentre(const QMouseEvent* e) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Runs draw with a painter on the target set up for the draw mode and the
    // colour, then schedules a repaint.
    void paintOnTarget(int32_t color, const std::function<void(QPainter&)>& draw);

    int32_t target_ = 0;
    // Buttons pressed on this picture and still down, and whether a release
    // that came before any press has been put back once already.
    Qt::MouseButtons down_;
    bool releaseHeld_ = false;
};
