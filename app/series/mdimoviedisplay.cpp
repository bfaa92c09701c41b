/*
 * Implements the movie display: the constructor whitens the background and routes mouse presses on
 * the picture to OnClick, Form_Load makes a borderless centred child, and Prepare sizes picture
 * and window to the frame.
 */
#include "mdimoviedisplay.h"

#include "binder/binder.h"
#include "settings/placement.h"

namespace {
binder::Export<int32_t(int32_t, uint32_t)> kdtFillFrame{"libkordraw.so", "kdtFill"};
}  // namespace

mdiMovieDisplay::mdiMovieDisplay() {
    setupUi(this);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    picFrame->handlers.MouseDown = [this](int16_t, int16_t, float, float) {
        if (OnClick) OnClick();
    };
}

void mdiMovieDisplay::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::Borderless);
    KOR::CentreInMainClient(this);
}

void mdiMovieDisplay::Prepare(int Width, int Height) {
    QWidget* outer = KOR::OuterWindow(this);
    outer->show();
    show();
    picFrame->setFixedSize(Width, Height);
    resize(Width, Height);
    KOR::FitOuterToClient(this);
    // The picture is filled only when it has a device context.
    if (picFrame->hDC()) kdtFillFrame(picFrame->hDC(), 0xFFFFFFu);
}
