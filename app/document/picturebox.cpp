#include "picturebox.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "binder/binder.h"

namespace {

binder::Export<int32_t(int32_t, int32_t)> kdtCreate{"libkordraw.so", "kdtCreate"};
binder::Export<int32_t(int32_t, int32_t, int32_t)> kdtResize{"libkordraw.so", "kdtResize"};
binder::Export<int32_t(int32_t)> kdtDestroy{"libkordraw.so", "kdtDestroy"};
binder::Export<uint32_t*(int32_t, int32_t*, int32_t*)> kdtLockPixels{"libkordraw.so", "kdtLockPixels"};
binder::Export<void()> kdtUnlockPixels{"libkordraw.so", "kdtUnlockPixels"};

constexpr int MaxSide = 32768;

// Calls f(image) with the target's pixels wrapped, held for the call.
template <typename F>
void withPixels(int32_t target, F f) {
    if (!target) return;
    int32_t w = 0, h = 0;
    const uint32_t* p = kdtLockPixels(target, &w, &h);
    if (!p) return;
    if (w > 0 && h > 0) f(QImage(reinterpret_cast<const uchar*>(p), w, h, w * 4, QImage::Format_RGB32));
    kdtUnlockPixels();
}

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

PictureBox::~PictureBox() {
    if (target_) kdtDestroy(target_);
}

QImage PictureBox::picture() const {
    QImage copy;
    withPixels(target_, [&](const QImage& image) { copy = image.copy(); });
    return copy;
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    withPixels(target_, [&](const QImage& image) { p.drawImage(event->rect(), image, event->rect()); });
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
