/*
 * Runs the movie panel: a list of frame files is built (Add, Load, Edit), loaded into imaging-kit
 * handles by Process List, played by stepping the play bar and shown in the display window, or
 * written as an AVI. FrameFiles and FrameImages are both 1-based with a placeholder at element 0,
 * and ListMax counts the real entries. Every change to the list turns the transport off until
 * Process List runs again. Moving the play bar is what shows a frame: the timers and buttons only
 * change its value, and PlayBarLocked keeps the handler from showing anything while the bar is
 * reset.
 */
#include "mdimovie.h"

#include <QDir>
#include <QMdiArea>
#include <QStyle>
#include <optional>

#include "document/docmanagement.h"
#include "base/procerror.h"
#include "fileio/filehelpers.h"
#include "fileio/openimages.h"
#include "fileio/savefitsas.h"
#include "imagingkit/imagingkit.h"
#include "series/frmeditimagelist.h"
#include "series/mdimoviedisplay.h"
#include "series/movieavi.h"
#include "settings/toolregistry.h"
#include "base/doevents.h"
#include "base/host.h"
#include "base/mdistat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "settings/shellstate.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

// Title of the tool's message boxes unless a caller passes another.
const QString kMovieTitle = QStringLiteral("KOR for Windows");

// Description|pattern pairs separated by bars, passed to the file selector; FITS files can be
// picked, though Process List refuses a list that starts with one.
const QString kFrameFilter = QStringLiteral(
    "Windows Bitmap Files (*.bmp;*.wmf;*.dib)|*.bmp;*.wmf;*.dib|JPEG Files (*.jpg)|*.jpg|TIFF Files (*.tif)|*.tif|"
    "PCX Files (*.pcx)|*.pcx|Targa Files (*.tga)|*.tga|Kodak Photo CD (*.pcd)|*.pcd|Macintosh PICT (*.pct)|*.pct|"
    "FITS Files (*.fts;*.fit)|*.fts;*.fit|All Supported Formats|"
    "*.bmp;*.cal;*.dcx;*.eps;*.img;*.gif;*.cut;*.ico;*.iff;*.ica;*.jpg;*.lv;*.mac;*.msp;*.pcx;*.psd;*.pcd;*.png;"
    "*.pct;*.xpm;*.ras;*.im;*.im1;*.im8;*.im24;*.im32;*.tga;*.tif;*.tiff;*.wmf;*.wpg;*.xbm;*.bm;*.fts;*.fit|"
    "All Files (*.*)|*.*");

void tellMovie(const QString& text, const QString& title = kMovieTitle) { Ui::get().msgBox(text, Ui::OKOnly, title); }

}  // namespace

mdiMovie::mdiMovie() {
    setupUi(this);
    cmdRewind->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    cmdGo->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    cmdStop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    cmdEnd->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    tmrMovie = new QTimer(this);
    tmrMovie->setObjectName(QStringLiteral("tmrMovie"));
    tmrLoop = new QTimer(this);
    tmrLoop->setObjectName(QStringLiteral("tmrLoop"));
    // tmrLoop's 100 ms is the pause at the end of a looped run before play starts again at frame
    // 1.
    tmrLoop->setInterval(100);
    connect(cmdAdd, &QPushButton::clicked, this, &mdiMovie::cmdAdd_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &mdiMovie::cmdEdit_Click);
    connect(cmdClear, &QPushButton::clicked, this, &mdiMovie::cmdClear_Click);
    connect(cmdLoad, &QPushButton::clicked, this, &mdiMovie::cmdLoad_Click);
    connect(cmdSave, &QPushButton::clicked, this, &mdiMovie::cmdSave_Click);
    connect(cmdProcess, &QPushButton::clicked, this, &mdiMovie::cmdProcess_Click);
    connect(cmdSaveAVI, &QPushButton::clicked, this, &mdiMovie::cmdSaveAVI_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiMovie::cmdCancel_Click);
    connect(cmdGo, &QPushButton::clicked, this, &mdiMovie::cmdGo_Click);
    connect(cmdStop, &QPushButton::clicked, this, &mdiMovie::cmdStop_Click);
    connect(cmdRewind, &QPushButton::clicked, this, &mdiMovie::cmdRewind_Click);
    connect(cmdEnd, &QPushButton::clicked, this, &mdiMovie::cmdEnd_Click);
    connect(tmrMovie, &QTimer::timeout, this, &mdiMovie::tmrMovie_Timer);
    connect(tmrLoop, &QTimer::timeout, this, &mdiMovie::tmrLoop_Timer);
    connect(hsbPlay, &QScrollBar::valueChanged, this, &mdiMovie::hsbPlay_Change);
    connect(hsbSpeed, &QScrollBar::valueChanged, this, &mdiMovie::hsbSpeed_Change);
    connect(chkLoop, &QCheckBox::clicked, this, &mdiMovie::chkLoop_Click);
}

void mdiMovie::Open() {
    // The tool needs every image closed: if AskToCloseAllImages does not agree, the window is not
    // shown.
    if (KOR::AskToCloseAllImages(QStringLiteral("Movie Tool"))) showForm();
}

void mdiMovie::Form_Load() {
    // Element 0 is the empty placeholder, so an empty list is one element with ListMax 0.
    FrameFiles = {QString()};
    // The main window's tool timer stays off while the movie tool is open; Form_Unload turns it
    // back on.
    KOR::SetMainToolTimer(false);
    tmrMovie->stop();
    CurrentFrame = 0;
    PlayBarLocked = false;

    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedNoClose);
    KOR::FitOuterToClient(this);
    KOR::WatchWindowState(this, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; }, {});
    // Takeover hands the main window to this panel; its callback closes the tool through Cancel,
    // the same path as the Close button.
    Takeover.Begin(this, [] {
        if (mdiMovie* w = ifLoaded()) w->cmdCancel_Click();
    });

    // Events run first so the window has its frame before it is measured; it then goes to the
    // bottom-left of the main window's client area.
    KOR::DoEvents();
    if (KOR::Host* main = KOR::host()) {
        QWidget* outer = KOR::OuterWindow(this);
        outer->move(0, main->childArea()->viewport()->height() - outer->frameGeometry().height());
    }
    ShowGo(true);

    FrameImages = {0};
    MaxFrameWidth = MaxFrameHeight = 0;
    EnableTransport(false);
    EnableListButtons(false);
}

void mdiMovie::Form_Unload() {
    tmrMovie->stop();
    tmrLoop->stop();
    // Handles are deleted before the vector is cleared, so no kit image outlives the tool.
    ReleaseFrames();
    FrameImages.clear();
    KOR::EditFileList.clear();
    FrameFiles.clear();
    ListMax = 0;
    ToolManagement::ActiveTool = ToolManagement::ttNone;
    KOR::SetMainToolTimer(true);
}

// ---- Helpers ----

void mdiMovie::EnableTransport(bool Enabled) {
    cmdGo->setEnabled(Enabled);
    hsbPlay->setEnabled(Enabled);
    cmdRewind->setEnabled(Enabled);
    cmdEnd->setEnabled(Enabled);
}

void mdiMovie::EnableListButtons(bool Enabled) {
    for (QPushButton* b : {cmdClear, cmdSave, cmdEdit, cmdProcess, cmdSaveAVI}) b->setEnabled(Enabled);
}

void mdiMovie::EnablePlayingLocks(bool Enabled) {
    for (QPushButton* b : {cmdEdit, cmdAdd, cmdClear, cmdLoad, cmdSave, cmdSaveAVI, cmdProcess}) b->setEnabled(Enabled);
}

void mdiMovie::ShowGo(bool Go) { stkGoStop->setCurrentWidget(Go ? cmdGo : cmdStop); }

void mdiMovie::ReleaseFrames() {
    // Index 0 is the placeholder, never a handle; each slot is zeroed after the delete, so a
    // second release does nothing.
    for (size_t i = 1; i < FrameImages.size(); ++i) {
        if (FrameImages[i] != 0) ImagingKit::IG_image_delete(FrameImages[i]);
        FrameImages[i] = 0;
    }
}

void mdiMovie::ClearList() {
    MaxFrameWidth = MaxFrameHeight = 0;
    // Frame handles are left as they are here; the transport stays off until Process List replaces
    // them.
    FrameFiles = {QString()};
    CurrentFrame = 0;
    ListMax = 0;
    EnableTransport(false);
    EnableListButtons(false);
}

// ---- The list ----

void mdiMovie::cmdAdd_Click() {
    KOR::SetMainToolTimer(false);
    QStringList Files;
    int Count = 0;
    // The main tool timer is off only while the selector is open. The selector gives a folder in
    // Files[0] and names in Files[1..Count]; a single pick in Files[1] is used as it stands.
    const bool chosen = FileIO::SelectImageFiles(QStringLiteral("Select Files for Movie"), Files, Count, kFrameFilter, 9);
    KOR::SetMainToolTimer(true);
    if (!chosen) return;

    // The loaded frames no longer match the list, so they are released and play stays off until
    // Process List.
    ReleaseFrames();
    FrameImages = {0};
    if (Count == 1) {
        // New files are appended to the list already held, not put in its place.
        FrameFiles << Files[1];
    } else {
        for (int k = 1; k <= Count; ++k) FrameFiles << QDir(Files[0]).filePath(Files[k]);
    }
    StringOps::SortTextIgnoreCase(FrameFiles);
    // Element 0 is the placeholder, so three files give ListMax 3.
    ListMax = int(FrameFiles.size()) - 1;
    CurrentFrame = 1;
    EnableTransport(false);
    EnableListButtons(true);
}

void mdiMovie::cmdEdit_Click() {
    QStringList entries = FrameFiles.mid(1);
    frmEditImageList::EditList(entries, QStringLiteral("Edit Movie Frame List"));
    if (ListMax == 0) return;  // "List is empty" was all
    // The edited entries replace 1..ListMax behind a fresh placeholder: five entries edited down
    // to two give ListMax 2.
    FrameFiles = QStringList{QString()} + entries;
    ListMax = int(entries.size());
    CurrentFrame = 1;
    EnableTransport(false);
}

void mdiMovie::cmdClear_Click() { ClearList(); }

void mdiMovie::cmdLoad_Click() {
    try {
        if (FileIO::LoadImageList(FrameFiles)) {
            ListMax = int(FrameFiles.size()) - 1;
            if (ListMax < 1) {
                // A file without a complete line: an empty list, as after Clear List.
                ClearList();
            } else {
                CurrentFrame = 1;
                // The lock keeps hsbPlay_Change from showing frame 1, whose handle has not been
                // loaded from this list.
                PlayBarLocked = true;
                hsbPlay->setValue(1);
                hsbPlay->setMaximum(ListMax);
                PlayBarLocked = false;
                EnableListButtons(true);
            }
        }
        EnableTransport(false);
    } catch (...) {
        // The lock is dropped on a throw, or the play bar would stay dead.
        PlayBarLocked = false;
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiMovie::cmdSave_Click() { FileIO::SaveImageList(FrameFiles, QStringLiteral("movie.lst")); }

// ---- Loading and showing frames ----

void mdiMovie::cmdProcess_Click() {
    try {
        {
            // The hourglass and progress window live only in this block, so both are gone before
            // the play bar moves and a frame is drawn.
            BusyCursor hourglass;
            MaxFrameWidth = MaxFrameHeight = 0;
            ReleaseFrames();
            // One zero slot per entry plus the placeholder: ListMax 4 gives five slots, 1..4
            // filled by LoadFrame.
            FrameImages.assign(size_t(ListMax) + 1, 0);
            KOR::StatusSession status(QStringLiteral("Loading movie images"), float(ListMax),
                                      KOR::StatusSession::Button::Hidden);
            KOR::SetHeightTwips(&mdiStat::get(), 1080);
            KOR::DoEvents();
            // Only the first entry's extension is checked; a list that starts with a FITS file is
            // refused as a whole and no frame is loaded.
            const QString ext = StringOps::ExtensionFromPath(FrameFiles.value(1)).toUpper();
            if (ext == QLatin1String("FIT") || ext == QLatin1String("FTS")) {
                tellMovie(QStringLiteral("Images must be processed and saved as JPEG, BMP or TIFF first."),
                          QStringLiteral("Korvane"));
            } else {
                for (int i = 1; i <= ListMax; ++i) {
                    status.setProgress(float(i));
                    // Loading stops at the first frame that fails; the slots after it stay 0.
                    if (!LoadFrame(i)) break;
                }
            }
        }
        KOR::DoEvents();
        hsbPlay->setValue(1);
        if (ListMax >= 1) hsbPlay->setMaximum(ListMax);
        EnableTransport(true);
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

bool mdiMovie::LoadFrame(int Index) {
    const QString path = FrameFiles[Index];
    try {
        using namespace ImagingKit;
        int32_t handle = 0;
        const int32_t loaded = IG_load_file(path, handle);
        // The kit reports success with a value below 1. The handle is stored on success even if
        // the size check below fails, so ReleaseFrames still frees it.
        if (loaded < 1) FrameImages[size_t(Index)] = handle;
        int32_t width = 0, height = 0, bits = 0;
        if (loaded < 1 && IG_image_is_valid(handle) == 1 && IG_image_dimensions_get(handle, width, height, bits) < 1) {
            // The display is sized for the largest frame in each direction: 640x480 and 800x400
            // give 800x480.
            MaxFrameHeight = std::max(MaxFrameHeight, int(height));
            MaxFrameWidth = std::max(MaxFrameWidth, int(width));
            return true;
        }
        tellMovie(QStringLiteral("An error occurred while reading image file: ") + path);
        return false;
    } catch (...) {
        KOR::ShowErrorUnderTitle(QStringLiteral("KOR for Windows: LoadImage(") + path + QLatin1Char(')'));
        return false;
    }
}

void mdiMovie::ShowFrame(int Index) {
    mdiMovieDisplay& display = mdiMovieDisplay::get();
    // Set on each show, so a click on the picture brings the panel forward as long as the panel is
    // loaded.
    display.OnClick = [] {
        if (mdiMovie* w = ifLoaded()) KOR::BringChildToFront(w);
    };
    display.Prepare(MaxFrameWidth, MaxFrameHeight);
    if (KOR::Host* main = KOR::host()) {
        // Sizes are worked in twips. A frame that fits above the panel goes to the top, else it is
        // centred vertically: client 9000 high, panel 1500 and frame 6000 give 7500 >= 6000 and
        // top 0; a frame 8000 high gives 4500 - 4000 = 500.
        const QSize client = main->childArea()->viewport()->size() * KOR::TwipsPerPixel;
        const int panelHeight = KOR::OuterWindow(this)->frameGeometry().height() * KOR::TwipsPerPixel;
        const int width = MaxFrameWidth * KOR::TwipsPerPixel, height = MaxFrameHeight * KOR::TwipsPerPixel;
        const int top = client.height() - panelHeight >= height ? 0 : client.height() / 2 - height / 2;
        const int left = client.width() / 2 - width / 2;
        KOR::OuterWindow(&display)->move(KOR::TwipsToPixels(left), KOR::TwipsToPixels(top));
    }
    // An index past the handles shows handle 0.
    const int32_t handle = size_t(Index) < FrameImages.size() ? FrameImages[size_t(Index)] : 0;
    // A result of 1 or more is a display error, reported with the file's name.
    if (ImagingKit::IG_display_image(handle, display.picFrame->hDC()) >= 1)
        tellMovie(QStringLiteral("An error occurred while displaying image: ") + FrameFiles.value(Index));
    display.picFrame->update();
}

// ---- Playing ----

void mdiMovie::cmdGo_Click() {
    // Go always plays from frame 1, with the list buttons locked until Stop, Rewind, End or the
    // end of a run without looping.
    ShowGo(false);
    hsbPlay->setValue(1);
    EnablePlayingLocks(false);
    tmrMovie->stop();
    // Speed maps to the tick interval: speed 5 gives 110 - 50 = 60 ms per frame, speed 10 gives 10
    // ms.
    tmrMovie->setInterval(110 - 10 * hsbSpeed->value());
    tmrMovie->start();
}

void mdiMovie::tmrMovie_Timer() {
    // Pending events run first, so a Stop pressed meanwhile is seen through the timer's active
    // flag.
    KOR::DoEvents();
    if (!tmrMovie->isActive()) return;  // stopped while the events ran
    // At ListMax a looped run waits for tmrLoop before starting again; otherwise play ends and the
    // buttons come back.
    if (hsbPlay->value() >= ListMax) {
        tmrMovie->stop();
        if (LoopOn) {
            tmrLoop->start();
        } else {
            ShowGo(true);
            EnablePlayingLocks(true);
        }
    } else {
        hsbPlay->setValue(hsbPlay->value() + 1);
    }
}

void mdiMovie::tmrLoop_Timer() {
    // Used as a one-shot: the pause timer stops itself, rewinds the bar and restarts the frame
    // timer with its interval unchanged.
    tmrLoop->stop();
    hsbPlay->setValue(1);
    tmrMovie->start();
}

void mdiMovie::hsbPlay_Change() {
    if (PlayBarLocked) return;
    CurrentFrame = hsbPlay->value();
    ShowFrame(CurrentFrame);
}

void mdiMovie::hsbSpeed_Change() {
    // Same mapping as Go; a running timer is restarted so the new pace applies at once.
    const int interval = 110 - 10 * hsbSpeed->value();
    if (tmrMovie->isActive()) {
        tmrMovie->stop();
        tmrMovie->setInterval(interval);
        tmrMovie->start();
    } else {
        tmrMovie->setInterval(interval);
    }
}

void mdiMovie::cmdStop_Click() {
    ShowGo(true);
    tmrMovie->stop();
    tmrLoop->stop();
    EnablePlayingLocks(true);
}

void mdiMovie::cmdRewind_Click() {
    ShowGo(true);
    tmrMovie->stop();
    tmrLoop->stop();
    // Rewinding the bar shows frame 1 through the change handler.
    hsbPlay->setValue(1);
    EnablePlayingLocks(true);
}

void mdiMovie::cmdEnd_Click() {
    ShowGo(true);
    tmrMovie->stop();
    tmrLoop->stop();
    // CurrentFrame 0 marks an empty list, so there is no last frame to move to.
    if (CurrentFrame == 0) return;
    EnablePlayingLocks(true);
    hsbPlay->setValue(ListMax);
}

void mdiMovie::chkLoop_Click() { LoopOn = chkLoop->isChecked(); }

// ---- Closing ----

void mdiMovie::cmdCancel_Click() {
    // The main window is given back before the display and this panel close.
    Takeover.End();
    mdiMovieDisplay::unload();
    unload();
}

// ---- AVI ----

void mdiMovie::cmdSaveAVI_Click() {
    if (ListMax == 0) {
        tellMovie(QStringLiteral("List is empty"));
        return;
    }
    // Every exit below turns the main tool timer back on.
    KOR::SetMainToolTimer(false);
    FileIO::EnterImageFolder();
    Ui::SaveRequest req;
    req.title = QStringLiteral("Save AVI As");
    req.filter = QStringLiteral("AVI Movies (*.avi)|*.avi|All Files|*.*");
    req.filterIndex = 1;
    req.initialFolder = QDir::currentPath();
    req.initialName = QStringLiteral("movie.avi");
    // Overwriting is asked about separately by MayOverwrite, after the dialog.
    req.overwritePrompt = false;
    const QString path = Ui::get().saveFile(req).path;
    if (path.isEmpty()) {
        KOR::SetMainToolTimer(true);
        return;
    }
    std::vector<const void*> dibs;
    int32_t status = 0;
    {
        // Optional so the hourglass starts only once the path is accepted and can be dropped
        // before any message box.
        std::optional<BusyCursor> hourglass;
        try {
            if (!FileIO::MayOverwrite(path)) {
                KOR::SetMainToolTimer(true);
                return;
            }
            hourglass.emplace();
            // The DIB list is built from the loaded handles 1..ListMax, so the AVI holds what
            // Process List loaded.
            if (!Movie::BuildDibList(FrameImages, ListMax, dibs)) {
                tellMovie(QStringLiteral("An error occurred while building the DIB list"));
                KOR::SetMainToolTimer(true);
                return;
            }
        } catch (...) {
            hourglass.reset();
            Ui::get().msgBox(QStringLiteral("Error occurred trying to save file, please retry."), Ui::Exclamation);
            KOR::ShowErrorUnderTitle(kMovieTitle);
            KOR::SetMainToolTimer(true);
            return;
        }
        try {
            status = Movie::WriteAvi(path, dibs);
        } catch (...) {
            hourglass.reset();
            KOR::ReportCurrentError(HelpContextID);
            KOR::SetMainToolTimer(true);
            return;
        }
    }
    // The writer replaces the file only when the whole movie is written, so a
    // failure leaves nothing of its own and the old file as it was.
    if (status != 0)
        tellMovie(QStringLiteral("AVI file generation problem, return state =%1, Choose a different Compressor or "
                                 "Compression Quality setting")
                      .arg(status));
    KOR::SetMainToolTimer(true);
}
