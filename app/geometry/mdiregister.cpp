/*
 * Registers slave images to a master by alignment stars. The master is chosen from the open image
 * frames and the slaves from a multi-image pick, which must all match the master's size. Register
 * starts a run at ListPosition 0 on the master, where one or two stars, depending on AlignMode,
 * become the reference stars on OK. Each later OK finds the stars on the current slave and aligns
 * it, and nextSlave then moves WorkImage along ImageList until the list ends and the window
 * unloads. While AlignSlave works, Aligning blocks the star, OK and Skip actions, and
 * pendingClose_ defers any close until that OK returns. Form_Unload gives back the work image's
 * title and clears this tool's glyphs from every document.
 */
#include "geometry/mdiregister.h"

#include <QCloseEvent>
#include <QSignalBlocker>
#include <cmath>

#include "calculators/boxevents.h"
#include "document/docmanagement.h"
#include "document/frmmultiimageselect.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "settings/datalogger.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "settings/shellstate.h"
#include "ui/ui.h"

namespace {
// This help context is passed with errors reported from Star and OK.
constexpr int HelpContextID = 9700;
// Green marks the stars picked on the work image and the first drawing of the references; Yellow
// is the second drawing of the references in nextSlave.
constexpr int32_t Green = 65280, Yellow = 65535;
const QString kWindowsTitle = QStringLiteral("KOR for Windows");
// The suffix is added to the work image's title for as long as it is being worked on.
const QString kRunSuffix = QStringLiteral(": Select Alignment Stars");

void sayRegister(const QString& text) { Ui::get().msgBox(text, Ui::OKOnly, kWindowsTitle); }

// The message of a handle whose document has gone.
void sayGone(const DocHandle& h) {
    try {
        // require throws KorError for a document that has gone, and its description becomes the
        // message; a live handle shows nothing.
        h.require();
    } catch (const KorError& e) {
        Ui::get().msgBox(QString::fromStdString(e.description()), Ui::Exclamation);
    }
}

// Two handles are the same only when both their slot and their number match.
bool same(const DocHandle& a, const DocHandle& b) { return a.slot() == b.slot() && a.number() == b.number(); }

// Scoped: an OK in progress, with the controls that could change it locked.
class AligningScope {
public:
    // The enabled state of each control is recorded before it is locked, and the destructor puts
    // back exactly that state, even when AlignSlave throws.
    AligningScope(mdiRegister& w) : w_(w), okOn_(w.cmdOK->isEnabled()), skipOn_(w.cmdSkip->isEnabled()) {
        for (size_t i = 0; i < w.cmdStar.size(); ++i) starsOn_[i] = w.cmdStar[i]->isEnabled();
        w_.Aligning = true;
        for (QPushButton* b : w_.cmdStar) b->setEnabled(false);
        w_.cmdOK->setEnabled(false);
        w_.cmdSkip->setEnabled(false);
    }
    ~AligningScope() {
        w_.Aligning = false;
        for (size_t i = 0; i < w_.cmdStar.size(); ++i) w_.cmdStar[i]->setEnabled(starsOn_[i]);
        w_.cmdOK->setEnabled(okOn_);
        w_.cmdSkip->setEnabled(skipOn_);
    }
    AligningScope(const AligningScope&) = delete;
    AligningScope& operator=(const AligningScope&) = delete;

private:
    mdiRegister& w_;
    bool okOn_, skipOn_;
    std::array<bool, 3> starsOn_{};
};

}  // namespace

mdiRegister::mdiRegister() {
    setupUi(this);
    optAlignMode = {optAlignMode_0, optAlignMode_1};
    cmdStar = {cmdStar_0, cmdStar_1, cmdStar_2};
    for (int i = 0; i < 2; ++i)
        connect(optAlignMode[size_t(i)], &QRadioButton::clicked, this, [this, i] { optAlignMode_Click(i); });
    for (int i = 0; i < 3; ++i) connect(cmdStar[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdStar_Click(i); });
    connect(cboSelIm, &QComboBox::activated, this, &mdiRegister::cboSelIm_Click);
    connect(cmdSelectSlave, &QPushButton::clicked, this, &mdiRegister::cmdSelectSlave_Click);
    connect(cmdRegister, &QPushButton::clicked, this, &mdiRegister::cmdRegister_Click);
    connect(hsbRadius, &QScrollBar::valueChanged, this, &mdiRegister::hsbRadius_Change);
    connect(cmdOK, &QPushButton::clicked, this, &mdiRegister::cmdOK_Click);
    connect(cmdSkip, &QPushButton::clicked, this, &mdiRegister::cmdSkip_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiRegister::cmdClose_Click);
    // Both of the box's commit callbacks run txtRadius_Commit.
    Calculators::WatchBox(txtRadius, {{}, [this] { txtRadius_Commit(); }, [this] { txtRadius_Commit(); }});
}

// The box watch is removed when the window is destroyed.
mdiRegister::~mdiRegister() { Calculators::StopWatching(this); }

void mdiRegister::Form_Load() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("Register"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiRegister"), this);
    // Initform runs after the window is registered, so its data-log heading belongs to an open
    // tool.
    Initform();
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
}

void mdiRegister::Form_Activate() { ToolManagement::ToolActivated(ToolManagement::ttRegister); }

void mdiRegister::Form_Unload() {
    // A run closed before its end gives the working image back as it was.
    if (Running) leaveWorkImage();
    Running = false;
    if (DocManagement::DocsExist)
        for (int16_t s = 1; s <= DocManagement::UBoundDocs(); ++s)
            if (mdiDoc* d = DocManagement::DocOrNull(s)) d->Draw_ClearMyGlyphs(ToolManagement::ttRegister);
    StarPicked = {};
    ToolManagement::ToolUnloaded(QStringLiteral("mdiRegister"));
}

void mdiRegister::BringToFront() { KOR::OuterWindow(this)->raise(); }
float mdiRegister::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiRegister::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiRegister::Open() { showForm(); }

void mdiRegister::writeHeader() {
    // The heading is written only when the logger asks for one, so Initform and each new run can
    // both call this.
    if (!DataLogger::HeadingNeeded(ToolManagement::ttRegister)) return;
    DataLogger::DataLog(QStringLiteral("Register Images\r\n"));
    DataLogger::HeadingWritten(ToolManagement::ttRegister, DocManagement::CurrentDoc);
}

void mdiRegister::Initform() {
    cboSelIm->clear();
    for (int16_t s = 1; s <= DocManagement::UBoundDocs(); ++s)
        if (const mdiDoc* d = DocManagement::DocOrNull(s); d && d->ImageType == itImageFrame)
            cboSelIm->addItem(d->Caption(), int(s));
    // Nothing is selected at first, so Select Slave, Register and the align frame stay off until a
    // master is chosen.
    cboSelIm->setCurrentIndex(-1);
    writeHeader();
    cmdSelectSlave->setEnabled(false);
    cmdRegister->setEnabled(false);
    fraAlign->setEnabled(false);
}

void mdiRegister::lockForRun() {
    cboSelIm->setEnabled(!Running);
    // During a run the master, the slaves and Register are all locked; afterwards each one is
    // enabled only when it has what it needs.
    cmdSelectSlave->setEnabled(!Running && MasterImage.alive());
    cmdRegister->setEnabled(!Running && !ImageList.empty());
}

void mdiRegister::cboSelIm_Click(int index) {
    // A cleared combo (-1) or a click during a run leaves the master as it was.
    if (index < 0 || Running) return;
    MasterImage = DocHandle::ofSlot(int16_t(cboSelIm->itemData(index).toInt()));
    cmdSelectSlave->setEnabled(true);
}

void mdiRegister::cmdSelectSlave_Click() {
    if (DocManagement::FirstOpenDoc() == 0) {
        sayRegister(QStringLiteral("No images currently loaded"));
        return;
    }
    // The shared selection list and the prompt are set before the picker opens.
    KOR::SelectedDocs.assign(1, 0);
    KOR::DialogMessage = QStringLiteral("Select Slave Images for Registration");
    // A cancelled pick keeps the previous list and the state of Register.
    if (!frmMultiImageSelect::Pick()) return;
    // A refused selection leaves no list to start a run with.
    ImageList.clear();
    cmdRegister->setEnabled(false);
    const mdiDoc* master = MasterImage.get();
    if (!master) {
        sayGone(MasterImage);
        return;
    }
    // The master is always first, because ListPosition 0 is where the reference stars are set. For
    // example, a 1024x768 master with one 800x600 slave refuses the whole list and leaves Register
    // off.
    std::vector<DocHandle> list{MasterImage};
    for (int16_t slot : KOR::SelectedDocs) {
        const DocHandle h = DocHandle::ofSlot(slot);
        const mdiDoc& d = h.require();
        if (d.ImageWidth != master->ImageWidth || d.ImageHeight != master->ImageHeight) {
            sayRegister(QStringLiteral("Images selected are of different sizes."));
            return;
        }
        list.push_back(h);
    }
    ImageList = std::move(list);
    cmdRegister->setEnabled(true);
}

void mdiRegister::cmdRegister_Click() {
    InitRegistration();
    // The align frame opens only when the run actually started.
    if (Running) fraAlign->setEnabled(true);
}

void mdiRegister::setCircle() {
    if (mdiDoc* d = WorkImage.get()) {
        d->PixelRadius = TrackRadius;
        // TwipRadius is the radius in pixels times Zoom times TwipsPerPixel. With radius 6, Zoom 2
        // and 15 twips per pixel, it is 6*2*15 = 180.
        d->TwipRadius = float(TrackRadius) * d->Zoom * float(KOR::TwipsPerPixel);
    }
}

void mdiRegister::InitRegistration() {
    if (ImageList.empty() || Running) return;
    mdiDoc* d = MasterImage.get();
    if (!d) {
        sayGone(MasterImage);
        return;
    }
    ListPosition = 0;
    // ListLast is the index of the last slave, so a master with three slaves gives 3.
    ListLast = int(ImageList.size()) - 1;
    WorkImage = MasterImage;
    d->ZOrder();
    // A minimized master is displayed again so that stars can be picked on it.
    if (d->Minimized()) d->DisplayImage(false, true, false, 0, 0);
    d->CurrentGlyph = cgApertureCircle;
    d->SetWindowTitle(d->Caption() + kRunSuffix);
    // Every run starts at radius 6 with two stars, and the controls say so.
    TrackRadius = 6;
    {
        // The signals are blocked so that hsbRadius_Change doesn't run before the text and the
        // circle are set below.
        QSignalBlocker block(hsbRadius);
        hsbRadius->setValue(6);
    }
    txtRadius->setText(QStringLiteral("6"));
    // setChecked does not emit clicked, so AlignMode is set directly below.
    optAlignMode[1]->setChecked(true);
    setCircle();
    StarPicked = {};
    cmdStar[0]->setEnabled(true);
    cmdStar[1]->setEnabled(true);
    cmdOK->setEnabled(false);
    cmdSkip->setEnabled(true);
    AlignMode = 2;
    fraAlignMode->setEnabled(true);
    writeHeader();
    // Running is set last and lockForRun then reads it to lock the selection controls.
    Running = true;
    lockForRun();
}

bool mdiRegister::imagesOpen() {
    // If either the work image or the master has gone, the run ends: endRun unloads, or it defers
    // the unload while an alignment is running.
    for (const DocHandle& h : {WorkImage, MasterImage})
        if (!h.alive()) {
            sayGone(h);
            endRun();
            return false;
        }
    return true;
}

void mdiRegister::markStar(mdiDoc& d, float x, float y, const QString& label, int32_t colour) {
    d.Draw_Circle(x, y, TrackRadius, colour, ToolManagement::ttRegister);
    d.Draw_Text(x + TrackRadius, y, label, 10, colour, ToolManagement::ttRegister);
}

void mdiRegister::markRefs(int32_t colour) {
    mdiDoc& d = WorkImage.require();
    markStar(d, Stars.Ref1X, Stars.Ref1Y, QStringLiteral("1"), colour);
    // The second reference is drawn only in two-star mode.
    if (AlignMode == 2) markStar(d, Stars.Ref2X, Stars.Ref2Y, QStringLiteral("2"), colour);
}

void mdiRegister::cmdStar_Click(int Index) {
    try {
        if (!Running || Aligning) return;
        // Index 2 is the Clear button; 0 and 1 pick star 1 and star 2.
        if (Index == 2)
            clearPicks();
        else
            pickStar(Index);
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiRegister::pickStar(int star) {
    if (!imagesOpen()) return;
    mdiDoc& d = WorkImage.require();
    float& x = star == 0 ? Pick1X : Pick2X;
    float& y = star == 0 ? Pick1Y : Pick2Y;
    const float otherX = star == 0 ? Pick2X : Pick1X, otherY = star == 0 ? Pick2Y : Pick1Y;
    // The pick starts from the document's XPixelUp/YPixelUp and is compared with the other slot's
    // stored position, which may come from an earlier pick. A match in x alone or in y alone
    // counts as the same star.
    x = d.XPixelUp;
    y = d.YPixelUp;
    if (x == otherX || y == otherY) {
        sayRegister(QStringLiteral("You have chosen the same star"));
        return;
    }
    // Photometry_Centroid moves x and y onto the star within TrackRadius; when it fails, the slot
    // keeps the uncentred position but is not marked picked.
    if (!d.Photometry_Centroid(TrackRadius, x, y)) {
        sayRegister(QStringLiteral("No star found!, Try again"));
        return;
    }
    // The distance check runs only when the other star of a two-star pick is already set.
    if (AlignMode == 2 && StarPicked[size_t(1 - star)] && Registration::TooClose(x, y, otherX, otherY, TrackRadius)) {
        sayRegister(Registration::TooCloseMessage());
        return;
    }
    StarPicked[size_t(star)] = true;
    cmdStar[size_t(star)]->setEnabled(false);
    d.GlyphExists = false;
    // The chunk is redrawn before the existing glyphs, and the new mark goes on last so it shows
    // over them.
    d.Display_DrawChunk();
    d.Draw_RedrawAllGlyphs();
    markStar(d, x, y, star == 0 ? QStringLiteral("1") : QStringLiteral("2"), Green);
    d.GlyphExists = false;
    // OK opens after star 1 in one-star mode, and otherwise once both stars are picked.
    if (star == 0 ? (AlignMode == 1 || StarPicked[1]) : StarPicked[0]) cmdOK->setEnabled(true);
    const bool onMaster = same(WorkImage, MasterImage);
    // Picks on the master become the reference stars, and picks on a slave become its tracked
    // stars.
    if (star == 0) {
        (onMaster ? Stars.Ref1X : Stars.Track1X) = x;
        (onMaster ? Stars.Ref1Y : Stars.Track1Y) = y;
    } else {
        (onMaster ? Stars.Ref2X : Stars.Track2X) = x;
        (onMaster ? Stars.Ref2Y : Stars.Track2Y) = y;
    }
}

void mdiRegister::clearPicks() {
    if (!imagesOpen()) return;
    mdiDoc& d = WorkImage.require();
    d.GlyphExists = false;
    d.Draw_ClearMyGlyphs(ToolManagement::ttRegister);
    StarPicked = {};
    cmdStar[0]->setEnabled(true);
    // OK is left as it was, which is why ok() checks the distance again.
    cmdStar[1]->setEnabled(true);
}

void mdiRegister::optAlignMode_Click(int Index) {
    const int16_t mode = int16_t(Index + 1);
    // The picks made for the other mode are taken back, marks included: OK
    // waits for this mode's stars.
    if (mode != AlignMode) {
        // Picks made under the other mode are dropped together with their marks.
        StarPicked = {};
        if (mdiDoc* d = WorkImage.get()) {
            d->GlyphExists = false;
            d->Draw_ClearMyGlyphs(ToolManagement::ttRegister);
        }
        cmdStar[0]->setEnabled(true);
        cmdOK->setEnabled(false);
    }
    AlignMode = mode;
    // Star 2 is available only in two-star mode.
    cmdStar[1]->setEnabled(mode == 2);
}

void mdiRegister::hsbRadius_Change() {
    TrackRadius = int16_t(hsbRadius->value());
    // The text follows the slider, and the circle on the work image is resized to match.
    txtRadius->setText(QString::number(TrackRadius));
    setCircle();
}

void mdiRegister::txtRadius_Commit() {
    const double typed = NumberFormat::Val(txtRadius->text());
    // The typed radius is clamped to 2..20 and rounded to the nearest integer. For example, "25"
    // becomes 20, "1" becomes 2 and "7.6" becomes 8; the slider's change then rewrites the box as
    // "8".
    if (typed > 20) txtRadius->setText(QStringLiteral("20"));
    if (typed < 2) txtRadius->setText(QStringLiteral("2"));
    TrackRadius = int16_t(std::nearbyint(NumberFormat::Val(txtRadius->text())));
    hsbRadius->setValue(TrackRadius);
    setCircle();
}

void mdiRegister::cmdOK_Click() {
    try {
        if (!Running || Aligning) return;
        ok();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
    // A close requested while this OK was aligning is carried out once the OK has finished.
    if (pendingClose_) unload();
}

void mdiRegister::ok() {
    if (!imagesOpen()) return;
    // Clear leaves OK enabled, so a star picked again after it may lie on the other.
    if (ListPosition == 0 && AlignMode == 2 && Registration::TooClose(Pick1X, Pick1Y, Pick2X, Pick2Y, TrackRadius)) {
        sayRegister(Registration::TooCloseMessage());
        return;
    }
    fraAlignMode->setEnabled(false);
    // On the master, OK only stores the picks as references; alignment starts with the first
    // slave.
    if (ListPosition == 0) {
        Stars.Ref1X = Pick1X;
        Stars.Ref1Y = Pick1Y;
        Stars.Ref2X = Pick2X;
        Stars.Ref2Y = Pick2Y;
    } else {
        mdiDoc& d = WorkImage.require();
        // A non-empty result names the star that wasn't found, and the slave stays current so it
        // can be picked again.
        if (const QString lost = Registration::FindSlaveStars(d, AlignMode, TrackRadius, StarPicked, Pick1X, Pick1Y,
                                                              Pick2X, Pick2Y, Stars);
            !lost.isEmpty()) {
            sayRegister(lost);
            return;
        }
        bool written = false;
        {
            // The scope locks Star, OK and Skip and sets Aligning only while AlignSlave runs.
            AligningScope scope(*this);
            written = Registration::AlignSlave(WorkImage, AlignMode, TrackRadius, Stars);
        }
        if (!written) sayGone(WorkImage);
    }
    leaveWorkImage();
    // After the last slave the run ends; before it, the next slave is loaded.
    if (ListPosition >= ListLast)
        endRun();
    else
        nextSlave();
}

void mdiRegister::leaveWorkImage() {
    if (mdiDoc* d = WorkImage.get()) {
        // Glyph mode 0 and the plain caption take the document out of the run.
        d->CurrentGlyph = 0;
        d->SetWindowTitle(d->Caption());
    }
}

void mdiRegister::nextSlave() {
    for (;;) {
        // Slaves that have gone are reported and passed over; running past the end finishes the
        // run.
        if (++ListPosition > ListLast) {
            endRun();
            return;
        }
        WorkImage = ImageList[size_t(ListPosition)];
        if (WorkImage.alive()) break;
        sayGone(WorkImage);
    }
    mdiDoc& d = WorkImage.require();
    d.ZOrder();
    // The slave is brought to the front and shown at normal size before the circle and the marks
    // are set.
    d.WindowStateNormal();
    d.CurrentGlyph = cgApertureCircle;
    setCircle();
    d.SetWindowTitle(d.Caption() + kRunSuffix);
    // The references are drawn before and after the redraw of the chunk and glyphs, first in Green
    // and then in Yellow.
    markRefs(Green);
    StarPicked = {};
    cmdStar[0]->setEnabled(true);
    if (AlignMode == 2) cmdStar[1]->setEnabled(true);
    d.Display_DrawChunk();
    d.Draw_RedrawAllGlyphs();
    markRefs(Yellow);
}

void mdiRegister::cmdSkip_Click() {
    if (!Running || Aligning) return;
    if (!imagesOpen()) return;
    leaveWorkImage();
    // Skipping the master ends the run, since no references exist yet; skipping the last slave
    // ends it too.
    if (ListPosition >= ListLast || ListPosition == 0)
        endRun();
    else
        nextSlave();
}

void mdiRegister::endRun() {
    // While an alignment runs, the unload is only recorded and cmdOK_Click carries it out.
    if (Aligning) {
        pendingClose_ = true;
        return;
    }
    unload();
}

void mdiRegister::cmdClose_Click() {
    // The picks are dropped before the window ends the run.
    StarPicked = {};
    endRun();
}

void mdiRegister::closeEvent(QCloseEvent* event) {
    // An OK that is aligning finishes first; the window closes after it.
    if (Aligning) {
        pendingClose_ = true;
        event->ignore();
        return;
    }
    event->accept();
    unload();
}
