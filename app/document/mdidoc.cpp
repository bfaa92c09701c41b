// The document's life: creation defaults, activation, close, caption and window.
#include "mdidoc.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "displaypanel.h"
#include "fileio/clsfitsheader.h"
#include "docmanagement.h"
#include "mdidocwindow.h"
#include "base/procerror.h"
#include "settings/toolregistry.h"

namespace {
// Screen pixels per twip: the program places windows by twips at 15 to a pixel.
constexpr int TwipsPerPixel = 15;
}  // namespace

mdiDoc::mdiDoc() = default;

mdiDoc::~mdiDoc() {
    if (window_) {
        if (auto* w = qobject_cast<mdiDocWindow*>(window_->widget())) w->detach();
        window_->deleteLater();
    }
}

void mdiDoc::showMemberError(const char* member) { KOR::ShowProcedureError(member); }

void mdiDoc::Form_Load() {
    FITSHeader_ = std::make_unique<clsFITSHeader>();
    createWindow();
    Resizing_ = false;
    NeverSized_ = true;  // the first display sizes the window
    DisplayPanel::get().GetCurrentDisplayValues();

    FileRoot = QStringLiteral("*");
    PixelX = PixelY = PixelVal = 0;
    Bitpix = 16;
    Xmax = Ymax = 1;
    ImageWidth = ImageHeight = 2;
    FPDImage_.redim2(0, 1, 0, 1);
    ViewArray_.redim2(0, Xmax, 0, Ymax);
    SatImage_.redim2(0, 0, 0, 0);
    HueImage_.redim2(0, 0, 0, 0);
    PixelHeight = PixelWidth = 1;
    ImageType = itImageFrame;
    PixelSizeSet = PixelSizeGuessed = false;
    PVlimit = 65535;
    MinFPD = 0;
    MaxFPD = 255;
    Negative = false;  // a new document is never negative until its first display
    ImageModified = HistoryChange = false;
    FITSObject = QStringLiteral("Name of object");
    FITSDate = QStringLiteral("Date of observation (MM/DD/YY)");
    FITSTime = QStringLiteral("Time of observation (HH:MM:SS)");
    FITSTelescope = QStringLiteral("Telescope used");
    FITSInstrument = QStringLiteral("CCD Camera");
    FITSObserver = QStringLiteral("Name of observer");
    FITSObservat = QStringLiteral("Location of observation");
    FITSExposure = QStringLiteral("Duration of exposure (Sec)");
    FITSComment = QStringLiteral("Comments");
    HistoryArray_ = QStringList{QString()};
    CommentArray_ = QStringList{QString(80, QLatin1Char(' '))};
    OtherArray_ = QStringList{QString(80, QLatin1Char(' '))};
    DocManagement::DocsExist = true;
    AstrometrySet = false;
    GlyphExists = false;
    Activating_ = false;
}

void mdiDoc::Form_Activate() {
    if (Activating_) return;
    Activating_ = true;
    if (Tag != DocManagement::CurrentDoc) DocManagement::CurrentDoc = Tag;
    DocManagement::SetMenusForImageType(ImageType);
    if (ToolManagement::ActiveTool == ToolManagement::ttColorCalculator) CurrentGlyph = 9;  // cross pointer
    if (const int32_t mode = ToolManagement::MouseModeOf(ToolManagement::ActiveTool)) CurrentGlyph = mode;
    // The panel's redraw lets events run; one may close this window.
    std::weak_ptr<int> alive = life_;
    DisplayPanel::get().UpdateView();
    if (alive.expired()) return;
    Activating_ = false;
}

void mdiDoc::Form_Unload() {
    auto step = [](auto&& f) {
        try {
            f();
        } catch (...) {
        }
    };
    step([&] { DocManagement::DocSlots.at(size_t(Tag)).Free = true; });
    step([&] {
        FPDImage_.erase();
        SatImage_.erase();
        HueImage_.erase();
        RealImage_.erase();
        ImaginaryImage_.erase();
        ViewArray_.erase();
        BigHisto_.fill(0);
        HistoryArray_.clear();
        FITSHeader_.reset();
    });
    int16_t n = 0;
    step([&] { n = DocManagement::CurrentAfterClose(Tag); });
    if (n != 0) {
        step([&] { DocManagement::CurrentDoc = n; });
        step([] { DisplayPanel::get().UpdateDocList(); });
        step([] { DocManagement::SetMenusForImageType(itImageFrame); });
    } else {
        KOR::ImageLoaded = false;
        // Documents a window keeps hidden stay in the table, none of them current.
        if (DocManagement::FirstOpenDoc() != 0)
            DocManagement::CurrentDoc = 0;
        else
            DocManagement::DocsExist = false;
        step([] { DocManagement::SetMenusForImageType(itNone); });
        step([] { ToolManagement::UnloadAllTools(); });
        step([] { DisplayPanel::get().UpdateNoDocsLeft(); });
    }
}

void mdiDoc::UpdateDisplaySettings() {
    DisplayPanel::get().GetCurrentDisplayValues();
    TwipRadius = PixelRadius * Zoom * float(TwipsPerPixel);
}

void mdiDoc::SetCaption(const QString& text) {
    caption_ = text;
    if (Tag >= 1 && size_t(Tag) < DocManagement::DocSlots.size()) DocManagement::DocSlots[size_t(Tag)].Caption = text;
    SetWindowTitle(text);
    if (Tag >= 1 && DocManagement::DocOrNull(Tag) == this) DisplayPanel::get().RenameListedDoc(Tag, text);
}

void mdiDoc::SetWindowTitle(const QString& text) {
    title_ = text;
    if (window_) window_->setWindowTitle(text);
}

QMdiSubWindow* mdiDoc::Window() const { return window_.data(); }
int mdiDoc::WindowWidth() const { return window_ ? window_->width() : 0; }
int mdiDoc::WindowHeight() const { return window_ ? window_->height() : 0; }
void mdiDoc::SetWindowSize(int width, int height) {
    if (window_) window_->resize(width, height);
}

// The window, when the program has a screen: 120 twips from the top and
// 120 twips right of the display panel (or of the area's edge when the panel
// fills it across), empty until the first display sizes it.
// The table shows it once the document is numbered, so its activation sees a
// whole document.
void mdiDoc::createWindow() {
    QMdiArea* area = DocManagement::WindowHost();
    if (!area) return;
    auto* widget = new mdiDocWindow(this);
    QMdiSubWindow* sub = area->addSubWindow(widget);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(QStringLiteral("Display"));
    window_ = sub;
    const int gap = 120 / TwipsPerPixel;
    // A panel stretched across the whole area (a horizontal tiling) leaves
    // no room at its right: the window would open out of sight and reach.
    int left = DisplayPanel::get().PanelWidth() + gap;
    if (left >= area->viewport()->width() - gap) left = gap;
    sub->move(left, gap);
    widget->hsbScroll->hide();
    widget->vsbScroll->hide();
}
