#include "picturebox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "binder/binder.h"

namespace {

binder::Export<int32_t(int32_t, int32_t)> kdtCreate{"libkordraw.so", "kdtCreate"};
binder::Export<int32_t(int32_t, int32_t, int32_t)> kdtResize{"libkordraw.so", "kdtResize"};
binder::Export<int32_t(int32_t)> kdtDestroy{"libkordraw.so", "kdtDestroy"};
binder::Export<uint32_t*(int32_t, int32_t*, int32_t*)> kdtLockPixels{"libkordraw.so", "kdtLockPixels"};
binder::Export<void()> kdtUnlockPixels{"libkordraw.so", "kdtUnlockPixels"};

constexpr int MaxSide = 32768;
constexpr double TwipsPerPixel = 15;

// Calls f(image) with the target's pixels wrapped, held for the call.
template <typename F>
void withPixels(int32_t target, F f) {
    if (!target) return;
    int32_t w = 0, h = 0;
    uint32_t* p = kdtLockPixels(target, &w, &h);
    if (!p) return;
    if (w > 0 && h > 0) {
        QImage image(reinterpret_cast<uchar*>(p), w, h, w * 4, QImage::Format_RGB32);
        f(image);
    }
    kdtUnlockPixels();
}

QPointF device(float X, float Y) { return QPointF(std::floor(X / TwipsPerPixel), std::floor(Y / TwipsPerPixel)); }

QColor vbColor(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);  // the readout follows the cursor without a button held
}

PictureBox::~PictureBox() {
    if (target_) kdtDestroy(target_);
}

QImage PictureBox::picture() const {
    QImage copy;
    withPixels(target_, [&](QImage& image) { copy = image.copy(); });
    return copy;
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    withPixels(target_, [&](QImage& image) { p.drawImage(event->rect(), image, event->rect()); });
}

// The picture grows and shrinks with the client area; new parts are white.
void PictureBox::resizeEvent(QResizeEvent* event) {
    const int w = std::min(event->size().width(), MaxSide), h = std::min(event->size().height(), MaxSide);
    if (!target_)
        target_ = kdtCreate(w, h);
    else
        kdtResize(target_, w, h);
    QWidget::resizeEvent(event);
}

// ---- Drawing ----

void PictureBox::paintOnTarget(int32_t color, const std::function<void(QPainter&)>& draw) {
    withPixels(target_, [&](QImage& image) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        const bool invert = DrawMode == vbInvert;
        if (invert) p.setCompositionMode(QPainter::RasterOp_NotDestination);
        QPen pen(invert ? QColor(Qt::black) : vbColor(color < 0 ? ForeColor : color));
        pen.setWidth(DrawWidth > 1 ? DrawWidth : 0);  // 0: one pixel, every step
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        draw(p);
    });
    update();
}

void PictureBox::PSet(float X, float Y, int32_t Color) {
    paintOnTarget(Color, [&](QPainter& p) { p.drawPoint(device(X, Y)); });
}

void PictureBox::Line(float X1, float Y1, float X2, float Y2, int32_t Color) {
    paintOnTarget(Color, [&](QPainter& p) { p.drawLine(device(X1, Y1), device(X2, Y2)); });
}

void PictureBox::Box(float X1, float Y1, float X2, float Y2, int32_t Color) {
    paintOnTarget(Color, [&](QPainter& p) { p.drawRect(QRectF(device(X1, Y1), device(X2, Y2)).normalized()); });
}

void PictureBox::Circle(float X, float Y, float Radius, int32_t Color) {
    const double r = std::fabs(Radius) / TwipsPerPixel;
    paintOnTarget(Color, [&](QPainter& p) {
        if (r < 0.5)
            p.drawPoint(device(X, Y));
        else
            p.drawEllipse(device(X, Y), r, r);
    });
}

void PictureBox::Print(const QString& text) {
    paintOnTarget(-1, [&](QPainter& p) {
        QFont f = font();
        f.setPointSizeF(FontSize > 0 ? FontSize : 1);
        p.setFont(f);
        const QPointF at = device(CurrentX, CurrentY);
        p.drawText(QRectF(at, QSizeF(1e6, 1e6)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    });
}

// ---- Events ----

int16_t PictureBox::ShiftBits(Qt::KeyboardModifiers m) {
    return int16_t((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                   (m & Qt::AltModifier ? 4 : 0));
}

int16_t PictureBox::ButtonBits(Qt::MouseButtons b) {
    return int16_t((b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0));
}

// Arrows 37..40, the numeric pad's digits 96..105, letters and digits as their
// characters; other keys by the low byte of Qt's code.
int16_t PictureBox::KeyCode(int key, Qt::KeyboardModifiers m) {
    if (m & Qt::KeypadModifier && key >= Qt::Key_0 && key <= Qt::Key_9) return int16_t(96 + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    default: break;
    }
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return int16_t(key);
    return int16_t(key & 0xFF);
}

// position() is in whole logical pixels: the top-left corner of the pixel
// under the pointer, and above scale 1 rounded from the screen pixel. The
// scene position keeps the screen pixel; an event whose scene position is not
// the window's (more than a logical pixel from position()) is read from
// position().
QPointF PictureBox::PointerCentre(const QMouseEvent* e) const {
    QPointF p = mapFrom(window(), e->scenePosition());
    const QPointF whole = e->position();
    if (std::fabs(p.x() - whole.x()) > 1 || std::fabs(p.y() - whole.y()) > 1) p = whole;
    const double half = 0.5 / devicePixelRatioF();
    // At scales such as 1.25 and 1.5 a screen pixel can straddle two logical
    // pixels equally; Qt paints it with the first, so take the centre of its
    // part in that one.
    const auto centre = [half](double v) {
        v += half;
        const double line = std::round(v);
        return std::fabs(v - line) < 1e-6 ? line - half / 2 : v;
    };
    return {centre(p.x()), centre(p.y())};
}

void PictureBox::mousePressEvent(QMouseEvent* e) {
    down_ |= e->button();
    const QPointF at = PointerCentre(e) * TwipsPerPixel;
    if (handlers.MouseDown)
        handlers.MouseDown(ButtonBits(e->button()), ShiftBits(e->modifiers()), float(at.x()), float(at.y()));
}

void PictureBox::mouseMoveEvent(QMouseEvent* e) {
    const QPointF at = PointerCentre(e) * TwipsPerPixel;
    if (handlers.MouseMove)
        handlers.MouseMove(ButtonBits(e->buttons()), ShiftBits(e->modifiers()), float(at.x()), float(at.y()));
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
    // A press that activates the image window lets events run before it is
    // handled here (the window's activation refreshes the display panel), so
    // its release can come first. That release waits, once, for its press:
    // the tools read the press point on the release.
    if (!down_ && !releaseHeld_) {
        releaseHeld_ = true;
        QCoreApplication::postEvent(this, new QMouseEvent(e->type(), e->position(), e->scenePosition(),
                                                          e->globalPosition(), e->button(), e->buttons(),
                                                          e->modifiers()));
        return;
    }
    releaseHeld_ = false;
    down_ &= e->buttons();
    const QPointF at = PointerCentre(e) * TwipsPerPixel;
    if (handlers.MouseUp)
        handlers.MouseUp(ButtonBits(e->button()), ShiftBits(e->modifiers()), float(at.x()), float(at.y()));
}

// Qt sends a double click in place of the second press, as VB does.
void PictureBox::mouseDoubleClickEvent(QMouseEvent* e) {
    down_ |= e->button();
    if (handlers.DblClick) handlers.DblClick();
}

void PictureBox::keyPressEvent(QKeyEvent* e) {
    if (handlers.KeyDown)
        handlers.KeyDown(KeyCode(e->key(), e->modifiers()), ShiftBits(e->modifiers()));
    else
        QWidget::keyPressEvent(e);
}

void PictureBox::keyReleaseEvent(QKeyEvent* e) {
    if (handlers.KeyUp)
        handlers.KeyUp(KeyCode(e->key(), e->modifiers()), ShiftBits(e->modifiers()));
    else
        QWidget::keyReleaseEvent(e);
}
