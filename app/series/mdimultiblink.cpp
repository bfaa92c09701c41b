/*
 * Blinks pairs of images drawn from two file lists, set A and set B: the pair at PairIndex is
 * loaded into the session's two pair documents and shown in turn in its display document, a step
 * per Blink or on tmrBlink. When Register is checked, loading a pair starts a two-stage star pick,
 * two stars on the first image (RegImage 0) and then the same two on the second (RegImage 1),
 * after which GetOffsets and TransformPair align the pair before blinking. Sets holds the lists
 * and pair index, Session the documents, and this window the star coordinates, radius and blink
 * phase. Most steps check again that the pair documents are still open, since events run between
 * them.
 */
#include "mdimultiblink.h"

#include <QCloseEvent>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include "autoprocess/parameterrows.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "document/picturebox.h"
#include "base/procerror.h"
#include "fileio/filehelpers.h"
#include "fileio/openimages.h"
#include "series/frmeditimagelist.h"
#include "settings/datalogger.h"
#include "base/doevents.h"
#include "base/frmmsg.h"
#include "base/numberformat.h"
#include "base/reporterror.h"
#include "ui/ui.h"

namespace {

const QString kBlinkTitle = QStringLiteral("KOR for Windows");

// Page indexes of tabBlink, in the order the work moves through them.
enum Tab { kTabSetA = 0, kTabSetB = 1, kTabRegistration = 2, kTabBlink = 3 };

void tellBlink(const QString& text, const QString& title = kBlinkTitle) { Ui::get().msgBox(text, Ui::OKOnly, title); }

// The modeless "please wait" window of a load or a registration, closed on
// every way out.
class WaitMessage {
public:
    // Events run once so the window is painted before the blocking load or registration starts;
    // the destructor closes it on every return, early or not.
    explicit WaitMessage(const QString& text) {
        frmMsg& m = frmMsg::get();
        m.lblMsg->setText(text);
        KOR::OuterWindow(&m)->show();
        KOR::DoEvents();
    }
    ~WaitMessage() { frmMsg::unload(); }
    WaitMessage(const WaitMessage&) = delete;
    WaitMessage& operator=(const WaitMessage&) = delete;
};

// Shows a document's window and makes it the active one (and so current).
void bringForward(const DocHandle& h) {
    // A dead handle or a document without a window is ignored.
    mdiDoc* d = h.get();
    QMdiSubWindow* w = d ? d->Window() : nullptr;
    if (!w) return;
    w->show();
    if (QMdiArea* area = w->mdiArea()) area->setActiveSubWindow(w);
    w->raise();
}

// Search radius in twips at the document's zoom: Zoom 0.5 and radius 6 give three pixels' worth of
// twips.
float twipRadius(const mdiDoc& d, float radius) { return d.Zoom * radius * float(KOR::TwipsPerPixel); }

}  // namespace

mdiMultiBlink::mdiMultiBlink() {
    setupUi(this);
    cmdAdd = {cmdAdd_0, cmdAdd_1};
    cmdEdit = {cmdEdit_0, cmdEdit_1};
    cmdLoad = {cmdLoad_0, cmdLoad_1};
    cmdSave = {cmdSave_0, cmdSave_1};
    cmdClear = {cmdClear_0, cmdClear_1};
    lblIndex = {lblIndex_0, lblIndex_1};
    txtFile = {txtFile_0, txtFile_1};
    cmdStar = {cmdStar_0, cmdStar_1, cmdStar_2};
    tmrBlink = new QTimer(this);
    tmrBlink->setObjectName(QStringLiteral("tmrBlink"));
    // 500 ms until the interval slider first moves.
    tmrBlink->setInterval(500);
    for (int i = 0; i < 2; ++i) {
        // Each lambda carries its set index, so both rows of buttons share one handler per action.
        connect(cmdAdd[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdAdd_Click(i); });
        connect(cmdEdit[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdEdit_Click(i); });
        connect(cmdLoad[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdLoad_Click(i); });
        connect(cmdSave[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdSave_Click(i); });
        connect(cmdClear[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdClear_Click(i); });
    }
    for (int i = 0; i < 3; ++i)
        connect(cmdStar[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdStar_Click(i); });
    connect(cmdOK, &QPushButton::clicked, this, &mdiMultiBlink::cmdOK_Click);
    connect(cmdBlink, &QPushButton::clicked, this, &mdiMultiBlink::cmdBlink_Click);
    connect(cmdAuto, &QPushButton::clicked, this, &mdiMultiBlink::cmdAuto_Click);
    connect(tmrBlink, &QTimer::timeout, this, &mdiMultiBlink::tmrBlink_Timer);
    connect(hsbBlinkInterval, &QScrollBar::valueChanged, this, &mdiMultiBlink::hsbBlinkInterval_Change);
    connect(hsbRadius, &QScrollBar::valueChanged, this, &mdiMultiBlink::hsbRadius_Change);
    connect(txtRadius, &QLineEdit::returnPressed, this, &mdiMultiBlink::txtRadius_Enter);
    // The filter turns the radius box's focus loss into txtRadius_LostFocus.
    txtRadius->installEventFilter(this);
    // The spin box is mirrored in txtPair, then the chosen pair is loaded.
    connect(updPair, &QSpinBox::valueChanged, this, [this](int v) {
        txtPair->setText(QString::number(v));
        updPair_Change();
    });
    for (QWidget* w : findChildren<QWidget*>()) w->setWhatsThis(QString::number(HelpContextID));
}

void mdiMultiBlink::Form_Load() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("MultiBlink"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiMultiBlink"), this);
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    // Both lists start empty and the session's documents are made before any pair can load.
    Sets = {};
    Session.MakeDocuments();
    // Star picking needs a loaded pair: the buttons wait for one.
    fraStarSelect->setEnabled(false);
    BlinkPhase = false;
    Radius = 6;
    tabBlink->setCurrentIndex(kTabSetA);
}

void mdiMultiBlink::Form_Activate() {
    // A minimised window leaves no tool active.
    ToolManagement::ToolActivated(KOR::IsMinimised(this) ? ToolManagement::ttNone : ToolManagement::ttMultiBlink);
}

void mdiMultiBlink::Form_Unload() {
    tmrBlink->stop();
    Session.CloseDocuments();
    ToolManagement::ToolUnloaded(QStringLiteral("mdiMultiBlink"));
}

void mdiMultiBlink::BringToFront() { KOR::BringChildToFront(this); }

void mdiMultiBlink::Open() {
    ToolManagement::ShowTool(QStringLiteral("mdiMultiBlink"), [] { showForm(); });
}

void mdiMultiBlink::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

bool mdiMultiBlink::eventFilter(QObject* watched, QEvent* event) {
    // The base result is returned, so focus events still reach the box.
    if (watched == txtRadius && event->type() == QEvent::FocusOut) txtRadius_LostFocus();
    return QWidget::eventFilter(watched, event);
}

// ---- The two sets ----

void mdiMultiBlink::showSet(int s) {
    // The count, the set's first entry and pair 1 are shown after any change to a set.
    lblIndex[size_t(s)]->setText(Sets.CountText(s));
    txtFile[size_t(s)]->setPlainText(Sets.Entry(s, 1));
    txtPair->setText(QStringLiteral("1"));
    // A smaller maximum moves the value without loading a pair.
    const QSignalBlocker quiet(updPair);
    // Blocked so a lower maximum clamping the value does not run updPair_Change and load a pair.
    updPair->setMaximum(Sets.PairMax);
}

void mdiMultiBlink::enableBlinking(bool on) {
    cmdAuto->setEnabled(on);
    // Manual stepping stays off while the timer runs.
    cmdBlink->setEnabled(on && !tmrBlink->isActive());
}

void mdiMultiBlink::afterListChange() {
    // With both sets holding files the next pair is loaded at once; blinking is enabled only if
    // the session then holds a pair.
    if (!Sets.BothHaveFiles()) {
        enableBlinking(false);
        return;
    }
    LoadNextPair();
    enableBlinking(Session.PairHeld());
}

void mdiMultiBlink::cmdAdd_Click(int Index) {
    QStringList Files;
    int Count = 0;
    try {
        if (!FileIO::SelectImageFiles(QStringLiteral("Select Images for Blinking"), Files, Count,
                                      FileIO::CameraFormatsFilter(), 9))
            return;
    } catch (...) {
        // A failing selector still gives the tool timer back.
        FileIO::ToolTimer(true);
        return;
    }
    try {
        QStringList paths;
        if (Count == 1) {
            paths << Files[1];
        } else {
            for (int j = 1; j <= Count; ++j) paths << QDir(Files[0]).filePath(Files[j]);
        }
        Sets.Add(Index, paths);
        showSet(Index);
        if (!Sets.BothHaveFiles()) {
            enableBlinking(false);
            // With set A filled the user is led to set B, else back to set A.
            tabBlink->setCurrentIndex(Sets.NumFiles[0] > 0 ? kTabSetB : kTabSetA);
        } else {
            tabBlink->setCurrentIndex(kTabRegistration);
            afterListChange();
        }
        BringToFront();
    } catch (...) {
        KOR::ShowProcedureError("MultiBlink");
        FileIO::ToolTimer(true);
    }
}

void mdiMultiBlink::cmdLoad_Click(int Index) {
    try {
        QStringList files;
        if (!FileIO::LoadImageList(files)) return;
        Sets.Load(Index, files);
        showSet(Index);
        afterListChange();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiMultiBlink::cmdSave_Click(int Index) {
    // Element 0 of the written list is empty, the format used for list files here.
    FileIO::SaveImageList(QStringList{QString()} + Sets.Entries(Index),
                          Index == 0 ? QStringLiteral("FileListA.lst") : QStringLiteral("FileListB.lst"));
}

void mdiMultiBlink::cmdEdit_Click(int Index) {
    try {
        QStringList entries = Sets.Entries(Index);
        frmEditImageList::EditList(entries, QStringLiteral("Edit Image List"));
        if (Sets.NumFiles[size_t(Index)] == 0) return;  // "List is empty" was all
        Sets.Edit(Index, QStringList{QString()} + entries);
        showSet(Index);
        afterListChange();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiMultiBlink::cmdClear_Click(int Index) {
    Sets.Clear(Index);
    lblIndex[size_t(Index)]->setText(Sets.CountText(Index));
    txtFile[size_t(Index)]->setPlainText(QStringLiteral("(none)"));
    // Only the list and buttons are cleared; the loaded pair documents stay as they are.
    cmdBlink->setEnabled(false);
    cmdAuto->setEnabled(false);
}

// ---- Loading a pair ----

void mdiMultiBlink::LoadNextPair() {
    try {
        // When NextPair reports true the end message is shown, and the pair is loaded either way.
        if (Sets.NextPair()) tellBlink(QStringLiteral("End of list reached."), QStringLiteral("KOR for Windows: Multiblink"));
        loadPair();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiMultiBlink::updPair_Change() {
    stopBlinking();
    const int v = updPair->value();
    // Value 0 loads nothing.
    if (v == 0) return;
    // Only a pair both sets hold can be loaded.
    if (v > Sets.ShorterCount()) {
        tellBlink(QStringLiteral("End of list reached."), QStringLiteral("KOR for Windows: Multiblink"));
        return;
    }
    Sets.PairIndex = v;
    try {
        if (!loadPair()) return;
        enableBlinking(Sets.BothHaveFiles() && Session.PairHeld());
        tabBlink->setCurrentIndex(kTabRegistration);
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

bool mdiMultiBlink::loadPair() {
    // Without the session's documents there is nothing to load into.
    if (!Session.MakeDocuments()) return false;
    // The picks belong to the pair being loaded; picking begins only once it is in.
    fraStarSelect->setEnabled(false);
    // The image the user works on, current again when no pair image is shown.
    const DocHandle user = DocHandle::current();
    const int pair = Sets.PairIndex;
    for (int s = 0; s < 2; ++s) txtFile[size_t(s)]->setPlainText(Sets.Entry(s, pair));
    {
        BusyCursor hourglass;
        WaitMessage wait(QStringLiteral("Loading images, please wait..."));
        // A failed load returns here, and the wait window and hourglass close through their
        // destructors.
        if (!Session.LoadPairImage(0, Sets.Entry(0, pair))) {
            tellBlink(QStringLiteral("Unable to load first image in image pair."), QStringLiteral("KORVANE"));
            return false;
        }
        if (!Session.LoadPairImage(1, Sets.Entry(1, pair))) {
            tellBlink(QStringLiteral("Unable to load second image in image pair."), QStringLiteral("KORVANE"));
            return false;
        }
    }
    Session.PrepareDisplay();
    // With Register checked picking starts on the first pair image; otherwise the user's image
    // stays current.
    if (chkRegister->isChecked())
        beginStarPicking();
    else
        keepUserImage(user);
    return true;
}

void mdiMultiBlink::keepUserImage(const DocHandle& user) {
    // The user's image is made current again only if it is still open and in sight.
    if (user.alive() && DocManagement::InSight(user.slot())) {
        user.require().Form_Activate();
        return;
    }
    // No image in sight was current: none is.
    DocManagement::CurrentDoc = 0;
    DocManagement::SetMenusForImageType(itNone);
}

void mdiMultiBlink::beginStarPicking() {
    // Picking starts on the first pair document as the master, RegImage 0.
    bringForward(Session.PairDocs[0]);
    ActiveDoc = Session.PairDocs[0];
    Active = ActiveDoc.slot();
    mdiDoc& d = ActiveDoc.require();
    d.GlyphExists = false;
    RegImage = 0;
    fraStarSelect->setEnabled(true);
    cmdOK->setEnabled(true);
    cmdStar[2]->setEnabled(true);
    DrawAlignmentStars();
    // DrawAlignmentStars enables OK only for the second image, so OK stays off here until both
    // stars are picked.
    cmdOK->setEnabled(false);
    d.CurrentGlyph = cgApertureCircle;
    d.PixelRadius = Radius;
    d.TwipRadius = twipRadius(d, Radius);
}

void mdiMultiBlink::ShowPairImage(int Set) { Session.ShowPairImage(Set); }

void mdiMultiBlink::DrawAlignmentStars() {
    for (int i = 0; i < 2; ++i) {
        cmdStar[size_t(i)]->setVisible(true);
        cmdStar[size_t(i)]->setEnabled(true);
    }
    cmdStar[2]->setVisible(true);
    StarPicked = {false, false};
    mdiDoc& d = ActiveDoc.require();
    d.Display_DrawChunk();
    d.Draw_RedrawAllGlyphs();
    // On the second image the first image's stars are drawn in green as a guide, and OK is enabled
    // at once, keeping those positions as the second image's starting points.
    if (RegImage != 1) return;
    d.GlyphExists = false;
    const std::array<std::array<float, 2>, 2> stars{{{Star1X, Star1Y}, {Star2X, Star2Y}}};
    for (size_t n = 0; n < stars.size(); ++n) {
        const float x = stars[n][0], y = stars[n][1];
        d.Draw_Circle(x, y, Radius, MultiBlink::kGreen, MultiBlink::kTool);
        d.Draw_Text(x + Radius, y, QString::number(n + 1), 10, MultiBlink::kGreen, MultiBlink::kTool);
    }
    cmdOK->setEnabled(true);
}

// ---- Blinking ----

void mdiMultiBlink::stopBlinking() {
    // Auto always goes back to its caption, even when the timer was not running.
    if (tmrBlink->isActive()) {
        tmrBlink->stop();
        cmdBlink->setEnabled(true);
    }
    cmdAuto->setText(QStringLiteral("Auto"));
}

bool mdiMultiBlink::documentsOpen() {
    if (Session.AllOpen()) return true;
    // A closed pair document stops the timer before the message, so no further ticks run.
    stopBlinking();
    tellBlink(QStringLiteral("Image is no longer open"), QStringLiteral("KORVANE"));
    return false;
}

void mdiMultiBlink::blinkStep() {
    // Events run after the display comes forward, and a document may have closed meanwhile, so the
    // check follows. Phase false shows set B and flips to true; the next step shows set A.
    bringForward(Session.DisplayDoc);
    KOR::DoEvents();
    if (!documentsOpen()) return;
    ShowPairImage(BlinkPhase ? 0 : 1);
    BlinkPhase = !BlinkPhase;
}

void mdiMultiBlink::cmdBlink_Click() {
    try {
        // A manual step ends automatic blinking first.
        tmrBlink->stop();
        if (!documentsOpen()) return;
        if (!Session.SameSize()) {
            tellBlink(QStringLiteral("Images are not the same size"));
            return;
        }
        blinkStep();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiMultiBlink::cmdAuto_Click() {
    if (tmrBlink->isActive()) {
        stopBlinking();
        return;
    }
    if (!documentsOpen()) return;
    if (!Session.SameSize()) {
        tellBlink(QStringLiteral("Images are not the same size"));
        return;
    }
    tmrBlink->start();
    cmdAuto->setText(QStringLiteral("Stop"));
    cmdBlink->setEnabled(false);
}

void mdiMultiBlink::tmrBlink_Timer() {
    // A message box runs its own event loop, where further ticks would re-enter; the rollback
    // clears the flag on every return.
    if (inTick_) return;
    const QScopedValueRollback<bool> ticking(inTick_, true);
    if (!documentsOpen()) return;
    if (Session.SameSize())
        blinkStep();
    else
        tellBlink(QStringLiteral("Images are not the same size"));
}

// The slider value is the interval in milliseconds.
void mdiMultiBlink::hsbBlinkInterval_Change() { tmrBlink->setInterval(hsbBlinkInterval->value()); }

// ---- Track radius ----

void mdiMultiBlink::hsbRadius_Change() {
    txtRadius->setText(QString::number(hsbRadius->value()));
    Radius = float(hsbRadius->value());
    // The new radius goes to both pair documents; one with a search circle drawn has it redrawn at
    // the new size around its last click.
    for (const DocHandle& h : Session.PairDocs) {
        mdiDoc* d = h.get();
        if (!d) continue;
        d->PixelRadius = Radius;
        d->TwipRadius = twipRadius(*d, Radius);
        if (!d->GlyphExists) continue;
        // The search circle around the last click, at the new size.
        d->Display_DrawChunk();
        d->Draw_RedrawAllGlyphs();
        if (PictureBox* pic = d->Picture()) {
            float x = 0, y = 0;
            d->XYPixelsToXYTwips(d->XPixelUp, d->YPixelUp, x, y);
            pic->Circle(x, y, d->TwipRadius);
        }
    }
}

void mdiMultiBlink::radiusTyped(float typed) {
    // When LimitedText returns text the box takes it; the radius is then read back from the box
    // and the slider moved to match, whose handler applies it to the pair documents.
    const QString limited = MultiProc::LimitedText(typed, MultiProc::RadiusMin, MultiProc::RadiusMax,
                                                   QStringLiteral("20"), QStringLiteral("2"));
    if (!limited.isEmpty()) txtRadius->setText(limited);
    Radius = float(NumberFormat::Val(txtRadius->text()));
    hsbRadius->setValue(MultiProc::SliderPosition(Radius));
}

void mdiMultiBlink::txtRadius_Enter() { radiusTyped(float(NumberFormat::Val(txtRadius->text()))); }

void mdiMultiBlink::txtRadius_LostFocus() { radiusTyped(float(NumberFormat::Val(txtRadius->text()))); }

// ---- Star picking and registration ----

void mdiMultiBlink::cmdStar_Click(int Index) {
    try {
        if (!documentsOpen()) return;
        // Button 2 clears this tool's marks on both images and restarts picking on the current
        // one.
        if (Index == 2) {
            for (const DocHandle& h : Session.PairDocs) h.require().Draw_ClearMyGlyphs(MultiBlink::kTool);
            DrawAlignmentStars();
            ActiveDoc.require().CurrentGlyph = cgApertureCircle;
            return;
        }
        // Buttons 0 and 1 pick stars 1 and 2.
        pickStar(Index + 1);
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiMultiBlink::pickStar(int n) {
    mdiDoc& d = ActiveDoc.require();
    // The references select the star being picked, so one path serves both.
    float& x = n == 1 ? AStar1X : AStar2X;
    float& y = n == 1 ? AStar1Y : AStar2Y;
    const float otherX = n == 1 ? AStar2X : AStar1X;
    const float otherY = n == 1 ? AStar2Y : AStar1Y;
    x = d.XPixelUp;
    y = d.YPixelUp;
    // Only a confirmed other star can be chosen again: a press before any
    // click on this image then finds no star rather than the same one.
    if (StarPicked[size_t(2 - n)] && x == otherX && y == otherY) {
        tellBlink(QStringLiteral("You have chosen the same star"));
        return;
    }
    d.Photometry_Centroid(Radius, x, y);
    // The centroid refines x and y in place within Radius of the click; failure means no star
    // there.
    if (!d.Photometry_Centroid(Radius, x, y)) {
        tellBlink(QStringLiteral("No star found!, Try again"));
        return;
    }
    // Star n is confirmed and its button disabled, so it is picked once per image unless reset.
    StarPicked[size_t(n - 1)] = true;
    cmdStar[size_t(n - 1)]->setEnabled(false);
    d.GlyphExists = false;
    DataLogger::DataLog(QStringLiteral("Star%1-> X:").arg(n) + NumberFormat::General(x) + QStringLiteral(" Y:") +
                        NumberFormat::General(y));
    d.Draw_Circle(x, y, Radius, MultiBlink::kYellow, MultiBlink::kTool);
    d.Draw_Text(x + Radius, y, QString::number(n), 10, MultiBlink::kYellow, MultiBlink::kTool);
    // With the other star also confirmed OK is enabled and CurrentGlyph 0 stops further search
    // circles.
    if (StarPicked[size_t(2 - n)]) {
        cmdOK->setEnabled(true);
        d.CurrentGlyph = 0;
    }
}

void mdiMultiBlink::cmdOK_Click() {
    if (!documentsOpen()) return;
    fraStarSelect->setEnabled(false);
    cmdOK->setEnabled(false);
    cmdStar[2]->setEnabled(false);
    // RegImage 1 means the second image: its picks go to the slave positions, otherwise to the
    // master.
    if (RegImage == 1) {
        SlaveStar1X = AStar1X, SlaveStar1Y = AStar1Y, SlaveStar2X = AStar2X, SlaveStar2Y = AStar2Y;
    } else {
        Star1X = AStar1X, Star1Y = AStar1Y, Star2X = AStar2X, Star2Y = AStar2Y;
    }
    StarSelectDone();
}

void mdiMultiBlink::StarSelectDone() {
    // After the master's stars the same picking starts on the second pair document.
    if (RegImage == 0) {
        bringForward(Session.PairDocs[1]);
        ActiveDoc = Session.PairDocs[1];
        Active = ActiveDoc.slot();
        mdiDoc& d = ActiveDoc.require();
        d.CurrentGlyph = cgApertureCircle;
        d.GlyphExists = false;
        d.TwipRadius = twipRadius(d, Radius);
        RegImage = 1;
        DrawAlignmentStars();
        fraStarSelect->setEnabled(true);
        cmdOK->setEnabled(true);
        cmdStar[2]->setEnabled(true);
        return;
    }
    // Identity values before GetOffsets fills them.
    float Xtrans = 0, Ytrans = 0, Rotate = 0, ScaleFactor = 1;
    const MultiBlink::StarPair master{Star1X, Star1Y, Star2X, Star2Y};
    if (!GetOffsets(Session.PairDocs[1].slot(), Radius, Star1X, Star1Y, Star2X, Star2Y, SlaveStar1X, SlaveStar1Y,
                    SlaveStar2X, SlaveStar2Y, Xtrans, Ytrans, Rotate, ScaleFactor)) {
        tellBlink(QStringLiteral("Unable to register images."), QStringLiteral("KOR for Windows: MultiBlink"));
        return;
    }
    const MultiBlink::StarPair slave{SlaveStar1X, SlaveStar1Y, SlaveStar2X, SlaveStar2Y};
    const MultiBlink::Offsets o{Xtrans, Ytrans, Rotate, ScaleFactor};
    BusyCursor hourglass;
    WaitMessage wait(QStringLiteral("Registering images, please wait..."));
    // The wait window let events run, so the documents are checked again before transforming.
    if (!documentsOpen()) return;
    if (!Session.TransformPair(MultiBlink::MasterHalf(master, o), MultiBlink::SlaveHalf(slave, o))) {
        tellBlink(QStringLiteral("Unable to register images."), QStringLiteral("KOR for Windows: MultiBlink"));
        return;
    }
    bringForward(Session.DisplayDoc);
    KOR::DoEvents();
    if (!documentsOpen()) return;
    // Set A is shown with phase false, so the first blink step shows set B.
    ShowPairImage(0);
    tabBlink->setCurrentIndex(kTabBlink);
    BlinkPhase = false;
}

bool mdiMultiBlink::GetOffsets(int16_t DocNum, float Radius, float& MStar1X, float& MStar1Y, float& MStar2X,
                               float& MStar2Y, float& SStar1X, float& SStar1Y, float& SStar2X, float& SStar2Y,
                               float& Xtrans, float& Ytrans, float& Rotate, float& ScaleFactor) {
    // The slave positions are written back from whatever MultiBlink::GetOffsets leaves in them,
    // even when it fails; the offsets are copied only on success.
    MultiBlink::StarPair slave{SStar1X, SStar1Y, SStar2X, SStar2Y};
    MultiBlink::Offsets o;
    const bool found = MultiBlink::GetOffsets(DocManagement::Docs(DocNum), Radius,
                                              {MStar1X, MStar1Y, MStar2X, MStar2Y}, slave, o);
    SStar1X = slave.X1, SStar1Y = slave.Y1, SStar2X = slave.X2, SStar2Y = slave.Y2;
    if (!found) return false;
    Xtrans = o.Xtrans, Ytrans = o.Ytrans, Rotate = o.Rotate, ScaleFactor = o.ScaleFactor;
    return true;
}
