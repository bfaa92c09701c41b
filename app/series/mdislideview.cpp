/*
 * Builds the slide show's borderless picture window on a black background and passes picture
 * clicks to OnClick. Prepare sizes the picture, fits the outer window around it, places it, shows
 * it and blackens it.
 */
#include "mdislideview.h"

#include "binder/binder.h"
#include "settings/placement.h"

namespace {
binder::Export<int32_t(int32_t, uint32_t)> kdtFillView{"libkordraw.so", "kdtFill"};
}  // namespace

mdiSlideView::mdiSlideView() {
    setupUi(this);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    // The click's position and buttons are ignored, and an empty OnClick makes the click do
    // nothing.
    picView->handlers.MouseDown = [this](int16_t, int16_t, float, float) {
        if (OnClick) OnClick();
    };
}

void mdiSlideView::Form_Load() { KOR::MakeChildWindow(this, KOR::ChildStyle::Borderless); }

void mdiSlideView::Prepare(int Left, int Top, int Width, int Height) {
    QWidget* outer = KOR::OuterWindow(this);
    // Width and height are clamped to at least 1, so a zero or negative fit still leaves a 1 x 1
    // picture.
    picView->setFixedSize(std::max(Width, 1), std::max(Height, 1));
    resize(picView->size());
    KOR::FitOuterToClient(this);
    outer->move(Left, Top);
    outer->show();
    show();
    Clear();
}

void mdiSlideView::Clear() {
    if (picView->hDC()) kdtFillView(picView->hDC(), 0x000000u);
    picView->update();
}
