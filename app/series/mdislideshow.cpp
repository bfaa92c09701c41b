/*
 * Plays a list of image files as a slide show in a separate slide view, with this window as a
 * control panel docked along the bottom of the main client area. SlideFiles keeps an empty entry
 * at index 0, so slides are numbered 1..ListMax, and CurrentSlide 0 means no list, which makes
 * every playback control do nothing. The list buttons fill SlideFiles; Start, End and the single
 * steps call ShowSlide directly, while Fwd and Back start tmrSlideShow, whose ticks move
 * CurrentSlide and then loop or stop at the ends. ShowSlide chooses a path by extension: camera
 * and FITS files are loaded into KOR::CCDImage, stretched to bytes and drawn by the fp library;
 * raster formats are drawn by the imaging kit; anything else clears the view. FitToScreen sizes
 * the view to the area above the panel, and Cancel restores the minimised mdiView panel and
 * unloads both windows.
 */
#include "mdislideshow.h"

#include <QDir>
#include <QMdiArea>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "binder/binder.h"
#include "document/docmanagement.h"
#include "document/mdiview.h"
#include "fileio/ccdimage.h"
#include "fileio/filehelpers.h"
#include "fileio/filetype.h"
#include "fileio/openimages.h"
#include "imagingkit/imagingkit.h"
#include "series/frmeditimagelist.h"
#include "series/mdislideview.h"
#include "series/seriesfilters.h"
#include "settings/toolregistry.h"
#include "base/doevents.h"
#include "base/host.h"
#include "base/greypalette.h"
#include "settings/placement.h"
#include "settings/shellstate.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

const QString kSlideShowTitle = QStringLiteral("KOR for Windows");

// Each export is resolved by name from libkor32fp.so and called through the signature in its
// template argument, so these types must match the library's functions.
const binder::Export<int32_t(SAFEARRAY**, float, float, float, SAFEARRAY**, float*, float*, float*, float*, float*)>
    fpStats_BigHisto{"libkor32fp.so", "fpStats_BigHisto"};
const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, float, float)> saMapImage2View{"libkor32fp.so",
                                                                                      "saMapImage2View"};
const binder::Export<int32_t(int32_t, SAFEARRAY**, float, float, int16_t)> saDrawCCD{"libkor32fp.so", "saDrawCCD"};

void tellSlideShow(const QString& text) { Ui::get().msgBox(text, Ui::OKOnly, kSlideShowTitle); }

// The main window's client area and the panel's outer height, in twips.
QSize clientTwips() {
    // The viewport's pixel size is scaled to twips, the unit FitSlide works in. With no host the
    // size is empty.
    if (KOR::Host* main = KOR::host()) return main->childArea()->viewport()->size() * KOR::TwipsPerPixel;
    return {};
}

}  // namespace

mdiSlideShow::mdiSlideShow() {
    setupUi(this);
    const auto icon = [this](QPushButton* b, QStyle::StandardPixmap p) { b->setIcon(style()->standardIcon(p)); };
    icon(cmdStart, QStyle::SP_MediaSkipBackward);
    icon(cmdBack1, QStyle::SP_MediaSeekBackward);
    icon(cmdBack, QStyle::SP_ArrowLeft);
    icon(cmdStop, QStyle::SP_MediaStop);
    icon(cmdFwd, QStyle::SP_MediaPlay);
    icon(cmdFwd1, QStyle::SP_MediaSeekForward);
    icon(cmdEnd, QStyle::SP_MediaSkipForward);
    tmrSlideShow = new QTimer(this);
    tmrSlideShow->setObjectName(QStringLiteral("tmrSlideShow"));
    // The interval is set from the scroll bar's starting value here because valueChanged is only
    // connected below and does not fire for the initial value.
    tmrSlideShow->setInterval(IntervalForSpeed(hsbSpeed->value()));
    connect(cmdAdd, &QPushButton::clicked, this, &mdiSlideShow::cmdAdd_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &mdiSlideShow::cmdEdit_Click);
    connect(cmdClear, &QPushButton::clicked, this, &mdiSlideShow::cmdClear_Click);
    connect(cmdLoad, &QPushButton::clicked, this, &mdiSlideShow::cmdLoad_Click);
    connect(cmdSave, &QPushButton::clicked, this, &mdiSlideShow::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiSlideShow::cmdCancel_Click);
    connect(cmdStart, &QPushButton::clicked, this, &mdiSlideShow::cmdStart_Click);
    connect(cmdBack1, &QPushButton::clicked, this, &mdiSlideShow::cmdBack1_Click);
    connect(cmdBack, &QPushButton::clicked, this, &mdiSlideShow::cmdBack_Click);
    connect(cmdStop, &QPushButton::clicked, this, &mdiSlideShow::cmdStop_Click);
    connect(cmdFwd, &QPushButton::clicked, this, &mdiSlideShow::cmdFwd_Click);
    connect(cmdFwd1, &QPushButton::clicked, this, &mdiSlideShow::cmdFwd1_Click);
    connect(cmdEnd, &QPushButton::clicked, this, &mdiSlideShow::cmdEnd_Click);
    connect(hsbSpeed, &QScrollBar::valueChanged, this, &mdiSlideShow::hsbSpeed_Change);
    connect(chkLoop, &QCheckBox::clicked, this, &mdiSlideShow::chkLoop_Click);
    connect(tmrSlideShow, &QTimer::timeout, this, &mdiSlideShow::tmrSlideShow_Timer);
}

void mdiSlideShow::Open() {
    // The tool opens only when the user agrees to close all open images.
    if (KOR::AskToCloseAllImages(QStringLiteral("Slide Show Tool"))) showForm();
}

void mdiSlideShow::Form_Load() {
    setWindowTitle(QString());
    ToolManagement::SlideShowLoaded = true;
    // The empty entry at index 0 keeps the real files at indices 1..ListMax.
    SlideFiles = {QString()};
    CurrentSlide = 0;
    ListMax = 0;

    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedNoClose);
    KOR::FitOuterToClient(this);
    // The callback handed to the window-state watch clears the active tool.
    KOR::WatchWindowState(this, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; }, {});
    // When the takeover is ended from outside, the callback cancels this window if it is still
    // loaded, which runs the same shutdown as the Cancel button.
    Takeover.Begin(this, [] {
        if (mdiSlideShow* w = ifLoaded()) w->cmdCancel_Click();
    });

    KOR::DoEvents();
    if (KOR::Host* main = KOR::host()) {
        QWidget* outer = KOR::OuterWindow(this);
        // The outer window is stretched to the full width of the main client area and keeps its
        // own height. PlaceAtBottom then docks it.
        outer->resize(main->childArea()->viewport()->width(), outer->height());
    }
    PlaceAtBottom();
    // The main tool timer stays off while the slide show runs. Form_Unload switches it back on.
    KOR::SetMainToolTimer(false);
    tmrSlideShow->stop();
}

void mdiSlideShow::Form_Unload() {
    tmrSlideShow->stop();
    KOR::EditFileList.clear();
    SlideFiles.clear();
    ListMax = 0;
    SlideViewBytes = {};
    ToolManagement::SlideShowLoaded = false;
    // ShowSlide minimised the panel's outer window, so it is shown again here.
    if (mdiView* panel = mdiView::ifLoaded()) KOR::OuterWindow(panel)->show();
    ToolManagement::ActiveTool = ToolManagement::ttNone;
    KOR::SetMainToolTimer(true);
}

void mdiSlideShow::PlaceAtBottom() {
    if (KOR::Host* main = KOR::host()) {
        QWidget* outer = KOR::OuterWindow(this);
        // The top is set to the viewport height minus the frame height, so the frame's bottom edge
        // sits on the bottom of the client area.
        outer->move(0, main->childArea()->viewport()->height() - outer->frameGeometry().height());
    }
}

void mdiSlideShow::EnableListButtons(bool Enabled) {
    // Only the list buttons are toggled. The playback buttons stay usable, so a running show can
    // be stopped.
    for (QPushButton* b : {cmdEdit, cmdAdd, cmdClear, cmdLoad, cmdSave}) b->setEnabled(Enabled);
}

// ---- The list ----

void mdiSlideShow::cmdAdd_Click() {
    KOR::SetMainToolTimer(false);
    QStringList Files;
    int Count = 0;
    const bool chosen = FileIO::SelectImageFiles(QStringLiteral("Select Images for Slide Show"), Files, Count,
                                                 Series::SlideFilter(false), Series::AllSupportedFilterIndex);
    KOR::SetMainToolTimer(true);
    if (!chosen) return;
    // A single choice is appended as it is returned. With several choices, Files[0] is taken as
    // the directory and each name from index 1 on is joined to it.
    if (Count == 1) {
        SlideFiles << Files[1];
    } else {
        for (int k = 1; k <= Count; ++k) SlideFiles << QDir(Files[0]).filePath(Files[k]);
    }
    // The empty placeholder sorts before any non-empty text, so it stays at index 0.
    StringOps::SortTextIgnoreCase(SlideFiles);
    ListMax = int(SlideFiles.size()) - 1;
    // CurrentSlide becomes 1, which enables playback from the first slide.
    CurrentSlide = 1;
    lblIndex->setText(QString::number(ListMax));
}

void mdiSlideShow::cmdEdit_Click() {
    // The editor works on the files alone, without the placeholder, and the placeholder is put
    // back in front afterwards.
    QStringList entries = SlideFiles.mid(1);
    frmEditImageList::EditList(entries, QStringLiteral("Edit Image List"));
    if (ListMax == 0) return;  // "List is empty" was all
    SlideFiles = QStringList{QString()} + entries;
    ListMax = int(entries.size());
    CurrentSlide = 1;
}

void mdiSlideShow::cmdClear_Click() {
    SlideFiles = {QString()};
    CurrentSlide = 0;
    ListMax = 0;
}

void mdiSlideShow::cmdLoad_Click() {
    if (!FileIO::LoadImageList(SlideFiles)) return;
    if (SlideFiles.isEmpty()) SlideFiles = {QString()};
    // ListMax is the count of real files, since index 0 holds the placeholder.
    ListMax = int(SlideFiles.size()) - 1;
    // A file without a complete line leaves an empty list, as Clear List does.
    CurrentSlide = ListMax > 0 ? 1 : 0;
}

void mdiSlideShow::cmdSave_Click() { FileIO::SaveImageList(SlideFiles, QStringLiteral("slideshow.lst")); }

// ---- The show ----

void mdiSlideShow::cmdStart_Click() {
    // Start and End do not stop the timer, so a running show carries on from the new position.
    if (CurrentSlide == 0) return;
    CurrentSlide = 1;
    ShowSlide(1);
}

void mdiSlideShow::cmdEnd_Click() {
    if (CurrentSlide == 0) return;
    CurrentSlide = ListMax;
    ShowSlide(CurrentSlide);
}

void mdiSlideShow::cmdBack1_Click() {
    if (CurrentSlide == 0) return;
    // The single steps are clamped to 1..ListMax and also stop a running show.
    CurrentSlide = std::max(CurrentSlide - 1, 1);
    StopShow();
    ShowSlide(CurrentSlide);
}

void mdiSlideShow::cmdFwd1_Click() {
    if (CurrentSlide == 0) return;
    CurrentSlide = std::min(CurrentSlide + 1, ListMax);
    StopShow();
    ShowSlide(CurrentSlide);
}

void mdiSlideShow::Run(bool Forward) {
    if (CurrentSlide == 0) return;
    ShowForward = Forward;
    // The current slide is shown at once, and the timer then shows each following slide one
    // interval apart.
    ShowSlide(CurrentSlide);
    tmrSlideShow->start();
    // The list buttons are disabled while the timer runs, so SlideFiles cannot change under the
    // ticks.
    EnableListButtons(false);
}

void mdiSlideShow::cmdFwd_Click() { Run(true); }
void mdiSlideShow::cmdBack_Click() { Run(false); }

void mdiSlideShow::StopShow() {
    tmrSlideShow->stop();
    EnableListButtons(true);
}

void mdiSlideShow::cmdStop_Click() { StopShow(); }

void mdiSlideShow::hsbSpeed_Change() {
    const int interval = IntervalForSpeed(hsbSpeed->value());
    if (tmrSlideShow->isActive()) {
        // A running timer is restarted with the new interval, so the next slide comes a full new
        // interval after the change.
        tmrSlideShow->stop();
        tmrSlideShow->setInterval(interval);
        tmrSlideShow->start();
    } else {
        tmrSlideShow->setInterval(interval);
    }
}

void mdiSlideShow::chkLoop_Click() { LoopOn = chkLoop->isChecked(); }

void mdiSlideShow::tmrSlideShow_Timer() {
    if (CurrentSlide == 0) return;
    if (ShowForward) {
        // Example with ListMax 3 at slide 3: the tick makes 4, so with Loop ticked slide 1 is
        // shown; otherwise CurrentSlide goes back to 3 and the show stops.
        ++CurrentSlide;
        if (CurrentSlide <= ListMax) {
            ShowSlide(CurrentSlide);
        } else if (LoopOn) {
            CurrentSlide = 1;
            ShowSlide(CurrentSlide);
        } else {
            CurrentSlide = ListMax;
            StopShow();
        }
    } else {
        // Going backwards there is no looping: the show stops on slide 1.
        --CurrentSlide;
        if (CurrentSlide >= 1) {
            ShowSlide(CurrentSlide);
        } else {
            CurrentSlide = 1;
            StopShow();
        }
    }
}

// ---- Showing a slide ----

mdiSlideShow::SlideKind mdiSlideShow::KindOf(const QString& Path) {
    static const QStringList camera = {"P1",  "P2",  "P3",  "PA",  "PB",  "PIX", "FIT", "FTS",
                                       "ST4", "SBI", "08B", "ST5", "ST6", "ST7", "ST8", "STX",
                                       "LNX", "CCD", "MX5", "237", "255", "STV"};
    // ".jpeg" and ".tiff" are the kit's as ".jpg" and ".tif" are.
    static const QStringList raster = {"CAL", "DCX", "EPS", "IMG", "CUT",  "ICO",  "IFF", "ICA", "JPG", "LV",
                                       "MAC", "MSP", "PCX", "PSD", "PCD",  "PCT",  "XPM", "RAST", "RAS", "IM",
                                       "IM1", "IM8", "IM24", "IM32", "TGA", "TIF", "WMF", "WPG", "XBM", "BM",
                                       "JPEG", "TIFF"};
    // The extension is compared in upper case, so the lists match names regardless of their case.
    const QString ext = StringOps::ExtensionFromPath(Path).toUpper();
    // Every name File > Open Image reads as FITS (".fits" among them).
    if (camera.contains(ext) || FileIO::IsFITSKey(FileIO::SuffixKey(Path))) return SlideKind::Camera;
    if (raster.contains(ext)) return SlideKind::Raster;
    return SlideKind::Other;
}

void mdiSlideShow::ShowSlide(int Index) {
    // The mdiView panel is minimised so it does not cover the slide. The control panel is docked
    // at the bottom again.
    if (mdiView* panel = mdiView::ifLoaded()) KOR::OuterWindow(panel)->setWindowState(Qt::WindowMinimized);
    PlaceAtBottom();
    // value() gives an empty path for an index outside the list.
    const QString path = SlideFiles.value(Index);
    switch (KindOf(path)) {
    case SlideKind::Camera: {
        lblTitle->setText(path);
        // A file the reader refuses has been reported and left the record
        // empty: nothing is mapped or drawn.
        if (FileIO::LoadImage(path)) {
            PrepCCDImage();
            FitToScreen();
            KOR::DoEvents();
            // The view is looked up again after DoEvents rather than held across it.
            if (mdiSlideView* view = mdiSlideView::ifLoaded())
                saDrawCCD(view->picView->hDC(), SlideViewBytes.ppsa(), SlideZoom, SlideZoom, KOR::PaletteEntries);
            if (mdiSlideView* view = mdiSlideView::ifLoaded()) view->picView->update();
        }
        // A camera slide's number is set even when loading failed. A raster slide's number changes
        // only when it was drawn.
        lblIndex->setText(QString::number(Index));
        break;
    }
    case SlideKind::Raster:
        lblTitle->setText(path);
        if (ShowRasterSlide(path)) lblIndex->setText(QString::number(Index));
        break;
    case SlideKind::Other:
        // Not drawn: the previous slide must not stand under this one's number.
        lblTitle->setText(path);
        if (mdiSlideView* view = mdiSlideView::ifLoaded()) view->Clear();
        lblIndex->setText(QString::number(Index));
        break;
    }
}

bool mdiSlideShow::ShowRasterSlide(const QString& Path) {
    using namespace ImagingKit;
    int32_t handle = 0;
    const int32_t loaded = IG_load_file(Path, handle);
    int32_t width = 0, height = 0, bits = 0;
    // The kit's calls count as successful when they return less than 1. The image must also be
    // valid and have readable dimensions.
    const bool usable =
        loaded < 1 && IG_image_is_valid(handle) == 1 && IG_image_dimensions_get(handle, width, height, bits) < 1;
    if (!usable) {
        // The handle is freed only when the load itself succeeded.
        if (loaded < 1) IG_image_delete(handle);
        tellSlideShow(QStringLiteral("An error occurred while reading image file: ") + Path);
        return false;
    }
    // The raster's size is written into the shared CCDImage record, because FitToScreen sizes the
    // view from those fields.
    KOR::CCDImage.ImageHeight = int16_t(height);
    KOR::CCDImage.ImageWidth = int16_t(width);
    FitToScreen();
    KOR::DoEvents();
    mdiSlideView& view = mdiSlideView::get();
    // The kit fills the whole picture window, so a slide larger than the
    // area above the panel is drawn at the window's reduced size.
    IG_device_rect_set(handle, {0, 0, view.picView->width() - 1, view.picView->height() - 1});
    const bool drawn = IG_display_image(handle, view.picView->hDC()) < 1;
    // The handle is freed whether or not drawing succeeded.
    IG_image_delete(handle);
    view.picView->update();
    if (!drawn) {
        tellSlideShow(QStringLiteral("An error occurred while displaying image: ") + Path);
        return false;
    }
    return true;
}

mdiSlideShow::SlideFit mdiSlideShow::FitSlide(int ImageWidth, int ImageHeight, int ClientWidth, int ClientHeight,
                                              int PanelHeight) {
    SlideFit f;
    const int w = ImageWidth * KOR::TwipsPerPixel, h = ImageHeight * KOR::TwipsPerPixel;
    const int above = ClientHeight - PanelHeight;
    // The zoom is reduced only when the image plus a 360-twip margin does not fit either the width
    // or the area above the panel. Otherwise it keeps SlideFit's own value.
    if (w + 360 > ClientWidth || h + 360 > above)
        f.Zoom = std::min(float(ClientWidth - 360) / float(w), float(above - 360) / float(h));
    f.Width = int(std::nearbyint(w * double(f.Zoom)));
    f.Height = int(std::nearbyint(h * double(f.Zoom)));
    // The slide is centred in the area above the panel, not in the whole client area.
    f.Top = (above - f.Height) / 2;
    f.Left = (ClientWidth - f.Width) / 2;
    return f;
}

void mdiSlideShow::FitToScreen() {
    const QSize client = clientTwips();
    // The panel's frame height is converted from pixels to twips to match clientTwips.
    const int panelHeight = KOR::OuterWindow(this)->frameGeometry().height() * KOR::TwipsPerPixel;
    const SlideFit f = FitSlide(KOR::CCDImage.ImageWidth, KOR::CCDImage.ImageHeight, client.width(),
                                client.height(), panelHeight);
    // SlideZoom is kept for saDrawCCD, which draws camera slides at the same scale as the view.
    SlideZoom = f.Zoom;
    mdiSlideView& view = mdiSlideView::get();
    // A click on the slide brings this panel forward, so the controls are not buried under the
    // view.
    view.OnClick = [] {
        if (mdiSlideShow* w = ifLoaded()) KOR::BringChildToFront(w);
    };
    view.Prepare(KOR::TwipsToPixels(f.Left), KOR::TwipsToPixels(f.Top), KOR::TwipsToPixels(f.Width),
                 KOR::TwipsToPixels(f.Height));
}

void mdiSlideShow::PrepCCDImage() {
    VBArray<float>& image = KOR::CCDImage.FPDImage;
    // The byte image gets the same bounds as the float image, so the mapper fills it pixel for
    // pixel.
    SlideViewBytes = VBArray<uint8_t>(image.lbound(1), image.ubound(1), image.lbound(2), image.ubound(2));
    VBArray<int32_t> histo(0, 100000);
    float mn = 0, mx = 0, median = 0, lo = 0, hi = 0;
    fpStats_BigHisto(image.ppsa(), 0.1f, 0.01f, 0.995f, histo.ppsa(), &mn, &mx, &median, &lo, &hi);
    // Equal limits would give the mapping an empty range, so they are pushed slightly apart.
    if (lo == hi) {
        lo = float(lo - 0.0001);
        hi = float(hi + 0.0001);
    }
    saMapImage2View(image.ppsa(), SlideViewBytes.ppsa(), lo, hi);
    // The grey palette is selected into the view's device context before camera slides are drawn
    // as bytes.
    Win32_Declarations::SelectGreyPalette(mdiSlideView::get().picView->hDC());
    KOR::DoEvents();
}

// ---- Closing ----

void mdiSlideShow::cmdCancel_Click() {
    tmrSlideShow->stop();
    // The slides minimised the panel and none of them became a document:
    // it comes back whole, waiting for the next image to enable it.
    if (mdiView* panel = mdiView::ifLoaded()) {
        // The panel is restored to its normal state but disabled, until a new image enables it.
        KOR::OuterWindow(panel)->setWindowState(Qt::WindowNoState);
        panel->setEnabled(false);
    }
    // The takeover is ended before the view and this window are unloaded. Unloading this window
    // runs Form_Unload, which clears the list.
    Takeover.End();
    mdiSlideView::unload();
    unload();
}
