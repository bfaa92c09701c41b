// The document's window: sizing to the image or the free client area, the
// scroll bars, the resize handler, drawing the visible chunk and the whole
// view, and the saved window state. The arithmetic is DisplayLayout's; these
// members read the window's sizes and apply the result. Without a window
// they size and draw nothing.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "binder/binder.h"
#include "displaylayout.h"
#include "displaypanel.h"
#include "docmanagement.h"
#include "mdidoc.h"
#include "mdidocwindow.h"
#include "picturebox.h"
#include "base/procerror.h"
#include "settings/toolregistry.h"
#include "base/arrayops.h"
#include "base/doevents.h"
#include "base/greypalette.h"
#include "settings/placement.h"
#include "settings/shellstate.h"
#include "ui/ui.h"

namespace {

binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, int32_t, int32_t, int32_t, int32_t, int32_t)> saCopyChunk{
    "libkor32fp.so", "saCopyChunk"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, int32_t,
                       int32_t, int32_t, int32_t, int32_t)>
    saCopyColorChunk{"libkor32fp.so", "saCopyColorChunk"};
binder::Export<int32_t(int32_t, SAFEARRAY**, float, float, int16_t)> saDrawCCD{"libkor32fp.so", "saDrawCCD"};
binder::Export<int32_t(int32_t, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, float, float)> saDrawColor{"libkor32fp.so",
                                                                                                 "saDrawColor"};

// Byte 32 of the grey palette, a dark grey, where the chunk leaves the image.
constexpr int32_t ChunkFill = 32;

constexpr double TwipsPerPx = KOR::TwipsPerPixel;
int px(double twips) { return std::max(0, KOR::TwipsToPixels(twips)); }
QRect pxRect(const DisplayLayout::Rect& r) { return QRect(px(r.left), px(r.top), px(r.width), px(r.height)); }

mdiDocWindow* formOf(QMdiSubWindow* sub) { return sub ? qobject_cast<mdiDocWindow*>(sub->widget()) : nullptr; }

void setBar(QScrollBar* bar, const DisplayLayout::Rect& r, const DisplayLayout::ScrollBar& s) {
    bar->setGeometry(pxRect(r));
    bar->setRange(s.min, s.max);
    bar->setPageStep(s.largeChange);
    bar->setSingleStep(s.smallChange);
    bar->setValue(s.value);
    bar->setEnabled(true);
    bar->show();
}

// The window goes back to its normal state before it is sized.
void showNormal(QMdiSubWindow* sub) {
    if (sub->isMinimized() || sub->isMaximized()) sub->showNormal();
}

}  // namespace

void mdiDoc::ZOrder() {
    if (QMdiSubWindow* w = window_.data()) {
        // Bringing a window to the front activates it; the active one stays as it is.
        if (QMdiArea* area = w->mdiArea(); area && area->activeSubWindow() != w) area->setActiveSubWindow(w);
        w->raise();
    } else if (Tag != DocManagement::CurrentDoc) {
        Form_Activate();
    }
}

bool mdiDoc::Minimized() const { return window_ && window_->isMinimized(); }

void mdiDoc::WindowStateNormal() {
    if (window_ && window_->isMinimized()) window_->showNormal();
}

PictureBox* mdiDoc::Picture() const {
    mdiDocWindow* form = formOf(window_.data());
    return form ? form->picView : nullptr;
}

bool mdiDoc::readLayout(DisplayLayout::Image& image, DisplayLayout::Frame& f) const {
    QMdiSubWindow* sub = window_.data();
    mdiDocWindow* form = formOf(sub);
    QMdiArea* area = DocManagement::WindowHost();
    if (!form || !area) return false;
    image = {Xmax, Ymax, Zoom, PixelWidth, PixelHeight, CenterX, CenterY};
    // The frame and title bar around the form: the subwindow's margins.
    const QMargins m = sub->contentsMargins();
    f.tppx = f.tppy = TwipsPerPx;
    f.formBorderAcross = (m.left() + m.right()) * TwipsPerPx;
    f.formBorderDown = (m.top() + m.bottom()) * TwipsPerPx;
    const QRect inner = form->picView->contentsRect();
    f.picBorderAcross = (form->picView->width() - inner.width()) * TwipsPerPx;
    f.picBorderDown = (form->picView->height() - inner.height()) * TwipsPerPx;
    f.clientWidth = area->viewport()->width() * TwipsPerPx;
    f.clientHeight = area->viewport()->height() * TwipsPerPx;
    f.panelWidth = DisplayPanel::get().PanelWidth() * TwipsPerPx;
    f.left = sub->x() * TwipsPerPx;
    f.width = sub->width() * TwipsPerPx;
    f.height = sub->height() * TwipsPerPx;
    // The subwindow's own least width: its title bar's buttons and the start
    // of the caption.
    f.minWidth = sub->minimumSizeHint().width() * TwipsPerPx;
    return true;
}

void mdiDoc::applyLayout(const DisplayLayout::Layout& l) {
    QMdiSubWindow* sub = window_.data();
    mdiDocWindow* form = formOf(sub);
    AspectRatio = l.AspectRatio;
    Zoom = l.Zoom;
    ChunkWidth = l.ChunkWidth;
    ChunkHeight = l.ChunkHeight;
    CenterX = l.CenterX;
    CenterY = l.CenterY;
    StartOffsetX = l.StartOffsetX;
    EndOffsetX = l.EndOffsetX;
    StartOffsetY = l.StartOffsetY;
    EndOffsetY = l.EndOffsetY;

    const QSize outer(px(l.width), px(l.height));
    if (sub->size() != outer) sub->resize(outer);
    form->picView->setGeometry(0, 0, px(l.pictureWidth), px(l.pictureHeight));
    if (l.scrollBars) {
        setBar(form->vsbScroll, l.vBar, l.v);
        setBar(form->hsbScroll, l.hBar, l.h);
        form->filler->setGeometry(pxRect(l.filler));
        form->filler->show();
        form->filler->raise();
    } else {
        for (QScrollBar* bar : {form->hsbScroll, form->vsbScroll}) {
            bar->hide();
            bar->setEnabled(false);
        }
        form->filler->hide();
    }
}

bool mdiDoc::runLayout(DisplayLayout::Layout (*rule)(const DisplayLayout::Image&, const DisplayLayout::Frame&)) {
    AspectRatio = DisplayLayout::AspectRatioOf(PixelWidth, PixelHeight);
    if (!window_) return false;
    Resizing_ = true;
    showNormal(window_);
    DisplayLayout::Image image;
    DisplayLayout::Frame frame;
    if (readLayout(image, frame)) {
        const DisplayLayout::Layout l = rule(image, frame);
        if (rule == &DisplayLayout::SizeToFullScreen) {
            Zoom = l.Zoom;
            DisplayPanel::get().UpdateView();  // the panel shows the zoom it chose
        }
        applyLayout(l);
    }
    Resizing_ = false;
    NeverSized_ = false;
    return true;
}

void mdiDoc::Display_SizeDisplay() { runLayout(&DisplayLayout::SizeDisplay); }
void mdiDoc::Display_FitChunkToWindow() { runLayout(&DisplayLayout::FitChunkToWindow); }

void mdiDoc::Display_SizeToFullScreen() {
    if (!runLayout(&DisplayLayout::SizeToFullScreen)) return;
    if (!drawChunk()) return;
    Draw_RedrawMyGlyphs(ToolManagement::ActiveTool);
}

// Only the chunk moves; the view bytes and the levels stay.
void mdiDoc::hsbScroll_Change() {
    mdiDocWindow* form = formOf(window_.data());
    if (Resizing_ || !form) return;
    CenterX = int16_t(form->hsbScroll->value());
    if (!drawChunk()) return;
    Draw_RedrawMyGlyphs(ToolManagement::ActiveTool);
}

void mdiDoc::vsbScroll_Change() {
    mdiDocWindow* form = formOf(window_.data());
    if (Resizing_ || !form) return;
    CenterY = int16_t(form->vsbScroll->value());
    if (!drawChunk()) return;
    Draw_RedrawMyGlyphs(ToolManagement::ActiveTool);
}

// The user (or the window system) resized the window: the chunk and the bars
// follow the new size, the centre stays. Resizes during loading and sizing,
// and of a minimised or maximised window, change nothing.
void mdiDoc::Form_Resize() {
    QMdiSubWindow* sub = window_.data();
    if (!sub || AspectRatio == 0 || Resizing_ || NeverSized_ || InFormLoad_) return;
    if (sub->isMinimized() || sub->isMaximized()) return;
    Resizing_ = true;
    Display_FitChunkToWindow();
    SaveFormState();
    Resizing_ = false;
    std::weak_ptr<int> alive = life_;
    KOR::DoEvents();
    if (alive.expired()) return;
    if (!drawChunk()) return;
    Draw_RedrawMyGlyphs(ToolManagement::ActiveTool);
}

void mdiDoc::Display_DrawChunk() { drawChunk(); }

bool mdiDoc::drawChunk() {
    DisplayLayout::ChunkRange(CenterX, ChunkWidth, StartOffsetX, EndOffsetX);
    DisplayLayout::ChunkRange(CenterY, ChunkHeight, StartOffsetY, EndOffsetY);
    PictureBox* pic = Picture();
    if (!pic) return true;
    const int32_t hdc = pic->hDC();
    int32_t status = 0;
    try {
        Win32_Declarations::SelectGreyPalette(hdc);
        // Events queued now see the new view and offsets; one may close the window.
        std::weak_ptr<int> alive = life_;
        KOR::DoEvents();
        if (alive.expired()) return false;
        if (ChunkWidth < 1 || ChunkHeight < 1) return true;

        float sx = 1, sy = 1;
        DisplayScales(sx, sy);
        const int32_t cw = ChunkWidth - 1, ch = ChunkHeight - 1;
        if (ImageType != itColor) {
            VBArray<uint8_t> chunk(0, cw, 0, ch);
            saCopyChunk(ViewArray_.ppsa(), chunk.ppsa(), StartOffsetX, EndOffsetX, StartOffsetY, EndOffsetY,
                        ChunkFill);
            status = saDrawCCD(hdc, chunk.ppsa(), sy, sx, KOR::PaletteEntries);
        } else {
            VBArray<uint8_t> r(0, cw, 0, ch), g(0, cw, 0, ch), b(0, cw, 0, ch);
            saCopyColorChunk(RedArray_.ppsa(), GrnArray_.ppsa(), BluArray_.ppsa(), r.ppsa(), g.ppsa(), b.ppsa(),
                             StartOffsetX, EndOffsetX, StartOffsetY, EndOffsetY, ChunkFill);
            if (Zoom >= 1) {
                status = saDrawColor(hdc, r.ppsa(), g.ppsa(), b.ppsa(), sy, sx);
            } else {
                // Reduced by whole steps that fit the window, so the drawing
                // never shrinks three planes; both steps agree for square pixels.
                const int stepX = std::max(1, int(std::nearbyint(1.0 / double(sx))));
                const int stepY = std::max(1, int(std::nearbyint(1.0 / double(sy))));
                VBArray<uint8_t> dr, dg, db;
                ArrayOps::DecimateBytes(r, dr, stepX, stepY);
                ArrayOps::DecimateBytes(g, dg, stepX, stepY);
                ArrayOps::DecimateBytes(b, db, stepX, stepY);
                status = saDrawColor(hdc, dr.ppsa(), dg.ppsa(), db.ppsa(), 1.0f, 1.0f);
            }
        }
        if (status != 0)
            Ui::get().msgBox(QStringLiteral("Display_DrawChunk: Result<>0."), Ui::OKOnly,
                             QStringLiteral("Korvane error message."));
        pic->update();
    } catch (...) {
        Ui::get().msgBox(QStringLiteral("Doc().Display_DrawChunk result = ") + QString::number(status), Ui::OKOnly,
                         QStringLiteral("Korvane Advisory"));
        KOR::ShowProcedureError("Display_DrawChunk");
    }
    return true;
}

// The library's status is not examined.
void mdiDoc::PaintCCDImage() {
    PictureBox* pic = Picture();
    if (!pic) return;
    Win32_Declarations::SelectGreyPalette(pic->hDC());
    float sx = 1, sy = 1;
    DisplayScales(sx, sy);
    saDrawCCD(pic->hDC(), ViewArray_.ppsa(), sy, sx, KOR::PaletteEntries);
    pic->update();
}

// Screen pixels, so a maximised window on a large screen is kept whole.
void mdiDoc::SaveFormState() {
    mdiDocWindow* form = formOf(window_.data());
    if (!form) return;
    SavedHeight_ = window_->height();
    SavedWidth_ = window_->width();
    SavedHScrollVisible_ = !form->hsbScroll->isHidden();
    SavedVScrollVisible_ = !form->vsbScroll->isHidden();
}

void mdiDoc::RestoreFormState() {
    mdiDocWindow* form = formOf(window_.data());
    if (!form) return;
    window_->resize(SavedWidth_, SavedHeight_);
    form->hsbScroll->setVisible(SavedHScrollVisible_);
    form->vsbScroll->setVisible(SavedVScrollVisible_);
}
