/*
 * The RGB and CMY channel-set windows share this class, told apart by kind.cmy and by their
 * balance overrides. The user chooses grey documents in four lists. Once the three colour channels
 * are chosen, registration has the user click one or two stars on a copy of the reference document
 * and then on each slave in turn, and balance hands the chosen set to ChannelSet. Weight, radius
 * and altitude boxes are range-checked on Enter or focus loss. While AligningScope holds Aligning
 * the window is disabled, and a close asked for then waits until OK finishes.
 */
#include "colour/mdichannelset.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPalette>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "settings/toolwindowload.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/panelwidgets.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "settings/typedreaders.h"
#include "settings/datalogger.h"
#include "base/numberformat.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

const char kChannelSetUserInfo[] = "UserInfo";
const QString kChannelSetTitle = QStringLiteral("KOR for Windows");
// (0, 255, 0) and (255, 255, 0) as red + 256 green + 65536 blue
constexpr int32_t PickedStarGreen = 65280, RefStarYellow = 65535;
const char* const kWeightKey[6] = {"RedWeight", "GreenWeight", "BlueWeight", "CyanWeight", "MagentaWeight",
                                   "YellowWeight"};
const char* const kExtinctKey[3] = {"RedExtinct", "GreenExtinct", "BlueExtinct"};

void sayChannelSet(const QString& text) { Ui::get().msgBox(text, Ui::OKOnly, kChannelSetTitle); }
QString weightText(float v) { return NumberFormat::Format(v, QStringLiteral("0.000")); }
void setFrameColour(QGroupBox* frame, const QColor& colour) {
    QPalette p = frame->palette();
    p.setColor(QPalette::WindowText, colour);
    frame->setPalette(p);
}

// The list frames of the colour channels, by window.
struct ChannelLook {
    const char* title;
    const char* word;
    QColor colour;
};
// Titles, frame colours and tooltip words that Form_Load gives the first three lists.
const ChannelLook kRGBLook[3] = {{"Red", "red", {255, 0, 0}}, {"Green", "green", {0, 128, 0}}, {"Blue", "blue", {0, 0, 255}}};
const ChannelLook kCMYLook[3] = {
    {"Cyan", "cyan", {0, 255, 255}}, {"Magenta", "magenta", {255, 0, 255}}, {"Yellow", "yellow", {255, 255, 0}}};
// Frame colours of the six weights, red through yellow; Form_Load colours as many frames as
// weightCount() gives.
const QColor kWeightColour[6] = {{255, 0, 0}, {0, 128, 0}, {0, 0, 255}, {0, 255, 255}, {255, 0, 255}, {255, 255, 0}};

// Scoped: an OK is aligning and the window's controls are off meanwhile.
class AligningScope {
public:
    // Keeps the earlier enabled state so the destructor restores it instead of forcing the window
    // on; Aligning is cleared on every exit, an exception included.
    explicit AligningScope(ChannelSetWindow& w) : w_(w), wasEnabled_(w.isEnabled()) {
        w_.Aligning = true;
        w_.setEnabled(false);
    }
    ~AligningScope() {
        w_.Aligning = false;
        w_.setEnabled(wasEnabled_);
    }
    AligningScope(const AligningScope&) = delete;
    AligningScope& operator=(const AligningScope&) = delete;

private:
    ChannelSetWindow& w_;
    bool wasEnabled_;
};

}  // namespace

ChannelSetWindow::ChannelSetWindow(const Kind& k) : kind(k) {
    setupUi(this);
    setObjectName(QString::fromLatin1(kind.name));
    setWindowTitle(QString::fromLatin1(kind.caption));
    tabProc->setObjectName(kind.cmy ? QStringLiteral("tabProcCMY") : QStringLiteral("tabProcRGB"));
    // The designer's numbered controls gathered into arrays, so that handlers can index them by
    // channel, weight or star.
    cboSource = {cboSource_0, cboSource_1, cboSource_2, cboSource_3};
    fraColor = {fraColor_0, fraColor_1, fraColor_2, fraColor_3};
    fraWeight = {fraWeight_0, fraWeight_1, fraWeight_2, fraWeight_3, fraWeight_4, fraWeight_5};
    txtWeight = {txtWeight_0, txtWeight_1, txtWeight_2, txtWeight_3, txtWeight_4, txtWeight_5};
    txtExtinct = {txtExtinct_0, txtExtinct_1, txtExtinct_2};
    optAlignMode = {optAlignMode_0, optAlignMode_1};
    cmdStar = {cmdStar_0, cmdStar_1, cmdStar_2};
    // The cyan, magenta and yellow weight frames are shown only in the CMY window.
    for (int i = 3; i < 6; ++i) fraWeight[size_t(i)]->setVisible(kind.cmy);
    if (kind.cmy) {
        cmdRegister->setText(QStringLiteral("Register CMY Image Set"));
        cmdRegister->setToolTip(QStringLiteral("Register the CMY image set"));
        cmdBalance->setText(QStringLiteral("Create RGB Image Set"));
        cmdBalance->setToolTip(QStringLiteral("Create a set of RGB channels from the CMY channels, corrected for "
                                              "extinction, set Altitude to 90 degrees to ignore extinction"));
        cmdClose->setToolTip(QStringLiteral("Dismiss thiw window"));
    }

    // Handlers that trap report with the window's help context; what else
    // escapes is reported as from the event loop.
    auto trapped = [this](auto handler, bool own) {
        return [this, handler, own] {
            try {
                handler();
            } catch (...) {
                // own chooses the window's help context; each use below passes false, so those
                // reports go out with context 0.
                KOR::ReportCurrentError(own ? helpContext() : 0);
            }
        };
    };
    for (int i = 0; i < 4; ++i)
        connect(cboSource[size_t(i)], &QComboBox::activated, this, trapped([this, i] { cboSource_Click(i); }, false));
    // cmdRegister, cmdStar, cmdOK and cmdBalance catch inside their handlers and report with the
    // window's help context.
    connect(cmdRegister, &QPushButton::clicked, this, [this] { cmdRegister_Click(); });
    for (int i = 0; i < 3; ++i) connect(cmdStar[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdStar_Click(i); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdSkip, &QPushButton::clicked, this, trapped([this] { cmdSkip_Click(); }, false));
    for (int i = 0; i < 2; ++i)
        connect(optAlignMode[size_t(i)], &QRadioButton::clicked, this, [this, i] { optAlignMode_Click(i); });
    connect(hsbRadius, &QScrollBar::valueChanged, this, trapped([this] { hsbRadius_Change(); }, false));
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdReload, &QPushButton::clicked, this, [this] { cmdReload_Click(); });
    connect(updAltitude, &UpDown::UpClick, this, [this] { updAltitude_Click(true); });
    connect(updAltitude, &UpDown::DownClick, this, [this] { updAltitude_Click(false); });
    connect(cmdSetCoeff, &QPushButton::clicked, this, [this] { cmdSetCoeff_Click(); });
    connect(cmdSaveCoeff, &QPushButton::clicked, this, [this] { cmdSaveCoeff_Click(); });
    connect(cmdDefault, &QPushButton::clicked, this, [this] { cmdDefault_Click(); });
    connect(cmdBalance, &QPushButton::clicked, this, [this] { cmdBalance_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    // The filters let eventFilter run the boxes' checks; the destructor removes them again.
    for (QLineEdit* box : txtWeight) box->installEventFilter(this);
    txtRadius->installEventFilter(this);
    txtAltitude->installEventFilter(this);
}

ChannelSetWindow::~ChannelSetWindow() {
    for (QLineEdit* box : txtWeight) box->removeEventFilter(this);
    txtRadius->removeEventFilter(this);
    txtAltitude->removeEventFilter(this);
}

// Enter and leaving a box run its check.
bool ChannelSetWindow::eventFilter(QObject* watched, QEvent* event) {
    bool run = event->type() == QEvent::FocusOut;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // A key other than Return or Enter clears run, so only focus loss and those two keys
        // validate.
        run = key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    if (run) {
        try {
            if (watched == txtRadius) txtRadius_Validate();
            if (watched == txtAltitude) txtAltitude_Validate();
            for (int i = 0; i < 6; ++i)
                if (watched == txtWeight[size_t(i)]) txtWeight_Validate(i);
        } catch (...) {
            KOR::ReportCurrentError(0);
        }
    }
    // The event is always passed on, so the key or focus change still reaches the box.
    return QWidget::eventFilter(watched, event);
}

// ---- Opening, activation, closing ----

void ChannelSetWindow::Form_Load() {
    LoadToolWindow(this, kind.name, kind.stem, kind.tool);
    tabProc->setCurrentIndex(0);
    const ChannelLook* look = kind.cmy ? kCMYLook : kRGBLook;
    for (size_t i = 0; i < 3; ++i) {
        fraColor[i]->setTitle(QString::fromLatin1(look[i].title));
        setFrameColour(fraColor[i], look[i].colour);
        const QString tip = QStringLiteral("Select which loaded image to use for the %1 channel.")
                                .arg(QLatin1String(look[i].word));
        fraColor[i]->setToolTip(tip);
        cboSource[i]->setToolTip(tip);
    }
    // The luminance list's frame is white and keeps its designer title.
    setFrameColour(fraColor[3], QColor(255, 255, 255));
    const QString luminanceTip = QStringLiteral("Select which loaded image to use for the optional luminance channel.");
    fraColor[3]->setToolTip(luminanceTip);
    cboSource[3]->setToolTip(luminanceTip);

    // Weights and extinction coefficients.
    for (int i = 0; i < weightCount(); ++i) setFrameColour(fraWeight[size_t(i)], kWeightColour[i]);
    const float globals[6] = {KOR::RedWeight,  KOR::GreenWeight,   KOR::BlueWeight,
                              KOR::CyanWeight, KOR::MagentaWeight, KOR::YellowWeight};
    for (int i = 0; i < weightCount(); ++i) txtWeight[size_t(i)]->setText(weightText(globals[i]));
    // Only the CMY window keeps its weights in ChannelWeights; the RGB window reads its boxes and
    // the KOR globals instead.
    if (kind.cmy)
        for (size_t i = 0; i < 6; ++i) ChannelWeights[i] = StringOps::TextToSingle(txtWeight[i]->text());
    KOR::RedExtinct = ToolManagement::GetSettingSingle(kChannelSetUserInfo, "RedExtinct", 0.05f, 0.5f, 0.128f);
    KOR::GreenExtinct = ToolManagement::GetSettingSingle(kChannelSetUserInfo, "GreenExtinct", 0.1f, 0.5f, 0.202f);
    KOR::BlueExtinct = ToolManagement::GetSettingSingle(kChannelSetUserInfo, "BlueExtinct", 0.1f, 0.5f, 0.295f);
    // The boxes show the coefficients just read into the globals; ExtinctionFactors reads the
    // globals, not these boxes.
    txtExtinct[0]->setText(StringOps::SingleToText(KOR::RedExtinct));
    txtExtinct[1]->setText(StringOps::SingleToText(KOR::GreenExtinct));
    txtExtinct[2]->setText(StringOps::SingleToText(KOR::BlueExtinct));
    Initform();
}

void ChannelSetWindow::Initform() {
    fillLists();
    // Every choice is forgotten, so register and balance stay off until red, green and blue are
    // chosen again from the refilled lists.
    ChannelChosen = {};
    cmdRegister->setEnabled(false);
    cmdBalance->setEnabled(false);
    Channel = {};
    White = DocHandle();
    fraAlign->setEnabled(false);
}

void ChannelSetWindow::Form_Activate() {
    // A minimised window reports no active tool.
    if (KOR::IsMinimised(this)) {
        ToolManagement::ToolActivated(ToolManagement::ttNone);
        return;
    }
    ToolManagement::ToolActivated(kind.tool);
    // Only the RGB window refreshes its lists on activation, keeping the choices whose documents
    // are still listed.
    if (!kind.cmy) UpdateListBoxes();
}

void ChannelSetWindow::Form_Unload() {
    clearMarksEverywhere();
    ToolManagement::ToolUnloaded(QString::fromLatin1(kind.name));
}

void ChannelSetWindow::clearMarksEverywhere() {
    // Slots run 1 .. UBoundDocs; empty slots are skipped.
    if (!DocManagement::DocsExist) return;
    for (int16_t s = 1; s <= DocManagement::UBoundDocs(); ++s)
        if (mdiDoc* d = DocManagement::DocOrNull(s)) d->Draw_ClearMyGlyphs(kind.tool);
}

void ChannelSetWindow::cmdClose_Click() {
    // A close during alignment is recorded, and cmdOK_Click carries it out once ok returns.
    if (Aligning) {
        pendingClose_ = true;
        return;
    }
    UnloadTool();
}

void ChannelSetWindow::closeEvent(QCloseEvent* event) {
    // An OK that is aligning finishes first; the window closes after it.
    if (Aligning) {
        pendingClose_ = true;
        // Ignored, so the window stays open until then.
        event->ignore();
        return;
    }
    event->accept();
    UnloadTool();
}

// ---- Channel lists ----

void ChannelSetWindow::fillLists() {
    const std::vector<int16_t> open = DocManagement::GreyscaleSlots();
    for (QComboBox* box : cboSource) {
        // Signals are blocked while the list is rebuilt, so clearing and refilling run no handler.
        const QSignalBlocker quiet(box);
        box->clear();
        // Each item carries its slot as data, which UpdateListBoxes later finds with findData;
        // index -1 leaves the box with no choice.
        for (int16_t slot : open) box->addItem(DocManagement::Docs(slot).Caption(), int(slot));
        box->setCurrentIndex(-1);
    }
}

void ChannelSetWindow::UpdateListBoxes() {
    // A choice whose document has closed or left the list is dropped and turns both commands off;
    // one still listed is reselected and run again through cboSource_Click.
    std::array<DocHandle, 4> kept;
    for (size_t i = 0; i < 4; ++i)
        if (ChannelChosen[i]) kept[i] = ChannelDoc[i];
    fillLists();
    for (int i = 0; i < 4; ++i) {
        if (!ChannelChosen[size_t(i)]) continue;
        const DocHandle& h = kept[size_t(i)];
        // A closed handle finds no item.
        const int index = h.alive() ? cboSource[size_t(i)]->findData(int(h.slot())) : -1;
        if (index < 0) {
            ChannelChosen[size_t(i)] = false;
            cmdRegister->setEnabled(false);
            cmdBalance->setEnabled(false);
            continue;
        }
        cboSource[size_t(i)]->setCurrentIndex(index);
        cboSource_Click(i);
    }
}

void ChannelSetWindow::cboSource_Click(int Index) {
    QComboBox* box = cboSource[size_t(Index)];
    // -1: nothing chosen, as in an empty list.
    if (box->currentIndex() < 0) return;
    ChannelDoc[size_t(Index)] = DocHandle::ofSlot(int16_t(box->currentData().toInt()));
    ChannelChosen[size_t(Index)] = true;
    // The luminance list is optional. Nothing here turns the commands off again.
    if (ChannelChosen[0] && ChannelChosen[1] && ChannelChosen[2]) {
        cmdRegister->setEnabled(true);
        cmdBalance->setEnabled(true);
    }
    choose(Index);
}

// The channel variables from the lists' choices.
void ChannelSetWindow::choose(int) {
    // White is empty without a luminance choice; Channel and White always hold the lists' latest
    // choices.
    White = ChannelChosen[3] ? ChannelDoc[3] : DocHandle();
    for (size_t i = 0; i < 3; ++i) Channel[i] = ChannelDoc[i];
}

// ---- Registration ----

void ChannelSetWindow::cmdRegister_Click() {
    if (Aligning) return;
    try {
        choose(0);
        InitRegistration();
        fraAlign->setEnabled(true);
    } catch (...) {
        KOR::ReportCurrentError(helpContext());
    }
}

void ChannelSetWindow::setAperture(mdiDoc& d) {
    d.PixelRadius = Radius;
    // The screen radius follows the zoom: Radius 6 at zoom 2 with TwipsPerPixel 15 gives 180.
    d.TwipRadius = float(Radius) * d.Zoom * float(KOR::TwipsPerPixel);
}

void ChannelSetWindow::InitRegistration() {
    // With a luminance, it is the reference and all three colours are slaves (LastSlave 2);
    // without one, red is the reference and green and blue are slaves (LastSlave 1).
    if (ChannelChosen[3]) {
        RefDoc = White;
        SlaveDocs = {Channel[0], Channel[1], Channel[2]};
        LastSlave = 2;
    } else {
        RefDoc = Channel[0];
        SlaveDocs = {Channel[1], Channel[2], DocHandle()};
        LastSlave = 1;
    }
    mdiDoc& ref = RefDoc.require();
    if (ChannelChosen[3] && ref.Minimized()) ref.DisplayImage(false, true, false, 0, 0);
    // -1 marks the reference stage: stars are picked on the copy, not on a slave.
    AlignStep = -1;
    for (const DocHandle& h : Channel)
        if (mdiDoc* d = h.get(); d && d->Minimized()) d->DisplayImage(false, true, false, 0, 0);

    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, itImageFrame);
    mdiDoc* copy = DocManagement::DocOrNull(slot);
    if (!copy) return;  // the table has shown why
    DocManagement::InitNewDocument(slot, ref.ImageWidth, ref.ImageHeight, 0);
    // Stars are picked on a copy of the reference, which ok closes after storing them, so the
    // reference document itself gets no marks.
    DocManagement::CopyDocument(RefDoc.slot(), slot);
    WorkDoc = DocHandle::ofSlot(slot);
    copy->CurrentGlyph = cgApertureCircle;
    copy->DisplayImage(true, false, false, 0, 0);
    copy->SetCaption(QStringLiteral("Select Alignment Stars"));
    // No click counts on a document until it is shown for picking.
    copy->XPixelUp = copy->YPixelUp = -1;

    // Each registration starts at radius 6 in two-star mode with no star picked.
    Radius = 6;
    setAperture(*copy);
    StarPicked = {};
    cmdStar[0]->setEnabled(true);
    cmdStar[1]->setEnabled(true);
    cmdOK->setEnabled(false);
    cmdSkip->setEnabled(true);
    AlignMode = 2;
    fraAlignMode->setEnabled(true);
    // No window place has been saved yet, so the first slave opens where it already stands.
    hasWorkPlace_ = false;

    if (DataLogger::HeadingNeeded(kind.tool)) {
        DataLogger::DataLog(QStringLiteral("Register Color Channels\r\n"));
        DataLogger::HeadingWritten(kind.tool, DocManagement::CurrentDoc);
    }
}

void ChannelSetWindow::markStar(mdiDoc& d, float x, float y, const QString& label, int32_t colour) {
    d.Draw_Circle(x, y, Radius, colour, kind.tool);
    // The label is drawn Radius pixels to the right of the star's centre.
    d.Draw_Text(x + Radius, y, label, 10, colour, kind.tool);
}

void ChannelSetWindow::cmdStar_Click(int Index) {
    if (Aligning) return;
    try {
        if (Index == 2)
            clearPicks();
        else
            pickStar(Index);
    } catch (...) {
        KOR::ReportCurrentError(helpContext());
    }
}

void ChannelSetWindow::pickStar(int star) {
    mdiDoc& d = WorkDoc.require();
    // -1 means no click since the document was readied for picking.
    if (d.XPixelUp == -1 || d.YPixelUp == -1) {
        sayChannelSet(QStringLiteral("No star selected, you must select a star first."));
        return;
    }
    // x and y refer to the chosen star's own fields, so the click is stored even when it is
    // refused below.
    float& x = star == 0 ? Star1X : Star2X;
    float& y = star == 0 ? Star1Y : Star2Y;
    const float otherX = star == 0 ? Star2X : Star1X, otherY = star == 0 ? Star2Y : Star1Y;
    x = d.XPixelUp;
    y = d.YPixelUp;
    // Refused when either raw coordinate equals the other star's stored one.
    if (x == otherX || y == otherY) {
        sayChannelSet(QStringLiteral("You have chosen the same star"));
        return;
    }
    float cx = x, cy = y;
    // On success cx and cy hold the centred position; on failure the stored click stays in the
    // star's fields.
    if (!d.Photometry_Centroid(Radius, cx, cy)) {
        sayChannelSet(QStringLiteral("No star found!, Try again"));
        return;
    }
    x = cx;
    y = cy;
    // A click beside the star already picked finds that same star.
    if (StarPicked[size_t(1 - star)] && std::hypot(double(x - otherX), double(y - otherY)) <= Radius) {
        sayChannelSet(QStringLiteral("You have chosen the same star"));
        return;
    }
    StarPicked[size_t(star)] = true;
    cmdStar[size_t(star)]->setEnabled(false);
    d.GlyphExists = false;
    d.DisplayImage(false, false, false, 0, 0);
    markStar(d, x, y, star == 0 ? QStringLiteral("1") : QStringLiteral("2"), PickedStarGreen);
    d.GlyphExists = false;
    // In one-star mode star 1 alone enables OK, otherwise both stars are needed. Only the
    // reference stage enables OK here; afterwards it stays on.
    const bool ready = star == 0 ? (AlignMode == 1 || StarPicked[1]) : StarPicked[0];
    if (AlignStep == -1 && ready) cmdOK->setEnabled(true);
}

// Clears the marks and both picks but keeps the stored coordinates and OK's state.
void ChannelSetWindow::clearPicks() {
    mdiDoc& d = WorkDoc.require();
    d.GlyphExists = false;
    d.Draw_ClearMyGlyphs(kind.tool);
    StarPicked = {};
    cmdStar[0]->setEnabled(true);
    cmdStar[1]->setEnabled(true);
}

void ChannelSetWindow::cmdOK_Click() {
    if (Aligning) return;
    try {
        ok();
    } catch (...) {
        KOR::ReportCurrentError(helpContext());
    }
    // A close deferred during alignment happens here, after any error has been reported.
    if (pendingClose_) UnloadTool();
}

void ChannelSetWindow::ok() {
    mdiDoc& d = WorkDoc.require();
    fraAlignMode->setEnabled(false);
    // Reference stage: the picks become the reference positions, the copy's window place is kept,
    // the copy closes and the first slave comes up.
    if (AlignStep == -1) {
        Stars.Ref1X = Star1X;
        Stars.Ref1Y = Star1Y;
        Stars.Ref2X = Star2X;
        Stars.Ref2Y = Star2Y;
        if (QMdiSubWindow* w = d.Window()) {
            workPlace_ = w->pos();
            hasWorkPlace_ = true;
        }
        DocManagement::CloseToolDoc(WorkDoc.slot());
        AlignStep = 0;
        showWorkDoc();
        return;
    }
    d.CurrentGlyph = 0;
    // On a non-empty message the slave stays up with AlignStep unchanged, for another try.
    if (const QString lost = Registration::FindSlaveStars(d, AlignMode, Radius, StarPicked, Star1X, Star1Y, Star2X,
                                                          Star2Y, Stars);
        !lost.isEmpty()) {
        sayChannelSet(lost);
        return;
    }
    bool written = false;
    {
        // The scope disables the window and holds Aligning only while AlignSlave runs.
        AligningScope scope(*this);
        written = Registration::AlignSlave(WorkDoc, AlignMode, Radius, Stars);
    }
    if (!written) WorkDoc.require();  // closed while the aligner let events run: its message
    // AlignStep runs 0 .. LastSlave: after the last slave the marks go and the frame closes;
    // otherwise the next slave takes this window's place.
    if (AlignStep >= LastSlave) {
        clearMarksEverywhere();
        fraAlign->setEnabled(false);
        return;
    }
    if (QMdiSubWindow* w = d.Window()) {
        workPlace_ = w->pos();
        hasWorkPlace_ = true;
    }
    ++AlignStep;
    showWorkDoc();
}

void ChannelSetWindow::showWorkDoc() {
    // AlignStep indexes SlaveDocs; the third entry is empty without a luminance, and LastSlave
    // stops before it.
    WorkDoc = SlaveDocs[size_t(AlignStep)];
    mdiDoc& d = WorkDoc.require();
    d.ZOrder();
    d.WindowStateNormal();
    // The slave window moves to the previous work window's place, so each picking window appears
    // in the same spot.
    if (QMdiSubWindow* w = d.Window(); w && hasWorkPlace_) w->move(workPlace_);
    d.CurrentGlyph = cgApertureCircle;
    setAperture(d);
    d.XPixelUp = d.YPixelUp = -1;
    StarPicked = {};
    cmdStar[0]->setEnabled(true);
    if (AlignMode == 2) cmdStar[1]->setEnabled(true);
    d.DisplayImage(false, false, false, 0, 0);
    // Yellow marks show the reference stars' positions on the slave.
    markStar(d, Stars.Ref1X, Stars.Ref1Y, QStringLiteral("1"), RefStarYellow);
    if (AlignMode == 2) markStar(d, Stars.Ref2X, Stars.Ref2Y, QStringLiteral("2"), RefStarYellow);
}

void ChannelSetWindow::cmdSkip_Click() {
    if (Aligning) return;
    clearMarksEverywhere();
    // Only the reference copy is closed; the slaves are the user's documents.
    if (AlignStep == -1 && WorkDoc.alive()) DocManagement::CloseToolDoc(WorkDoc.slot());
    fraAlign->setEnabled(false);
}

void ChannelSetWindow::optAlignMode_Click(int Index) {
    // Option 0 is one-star mode (1) and option 1 is two-star mode (2); a change of mode forgets
    // the picks.
    const int16_t mode = int16_t(Index + 1);
    if (mode != AlignMode) {
        AlignMode = mode;
        StarPicked = {};
    }
    // The star 2 button is on only in two-star mode.
    cmdStar[1]->setEnabled(AlignMode == 2);
}

void ChannelSetWindow::hsbRadius_Change() {
    txtRadius->setText(QString::number(hsbRadius->value()));
    Radius = int16_t(hsbRadius->value());
    // The aperture follows the bar only while the alignment frame is on.
    if (fraAlign->isEnabled())
        if (mdiDoc* d = WorkDoc.get()) setAperture(*d);
}

void ChannelSetWindow::txtRadius_Validate() {
    // The RGB window parses with Val and the CMY window with TextToSingle; 25 becomes 20 and 1
    // becomes 2, shown in the RGB window as 20.0 and 02.0.
    const double v = kind.cmy ? double(StringOps::TextToSingle(txtRadius->text())) : NumberFormat::Val(txtRadius->text());
    if (v > 20) txtRadius->setText(kind.cmy ? QStringLiteral("20") : NumberFormat::Format(20.0, QStringLiteral("00.0")));
    if (v < 2) txtRadius->setText(kind.cmy ? QStringLiteral("2") : NumberFormat::Format(2.0, QStringLiteral("00.0")));
    // Radius comes from the box's final text, rounded; moving the bar then runs hsbRadius_Change
    // when its value differs.
    Radius = int16_t(std::nearbyint(double(StringOps::TextToSingle(txtRadius->text()))));
    hsbRadius->setValue(Radius);
}

// ---- Weights, altitude and extinction ----

void ChannelSetWindow::txtWeight_Validate(int Index) {
    // Boxes beyond weightCount() are not checked.
    if (Index >= weightCount()) return;
    QLineEdit* box = txtWeight[size_t(Index)];
    const float v = StringOps::TextToSingle(box->text());
    // Clamped to 0 .. 1 and then rewritten with three decimals: 1.25 becomes 1.000 and 0.5 becomes
    // 0.500.
    if (v > 1) box->setText(NumberFormat::BoxText(QStringLiteral("1.000")));
    if (v < 0) box->setText(NumberFormat::BoxText(QStringLiteral("0.000")));
    box->setText(weightText(StringOps::TextToSingle(box->text())));
    // RGB weights stay in the boxes until Save or balance copies them into the globals.
    if (kind.cmy) ChannelWeights[size_t(Index)] = StringOps::TextToSingle(box->text());
}

void ChannelSetWindow::cmdSave_Click() {
    const auto store = [](int i, float v) {
        // Stored with a dot as the decimal point: 0.5 as 0.5 and 0.1234 as 0.123.
        Settings::SaveSetting(kChannelSetUserInfo, kWeightKey[i],
                              NumberFormat::Format(v, QStringLiteral("0.0##"), NumberFormat::DecimalPoint::Dot));
    };
    // The CMY window stores the six ChannelWeights as last validated; the RGB window first copies
    // its three boxes into the globals.
    if (kind.cmy) {
        for (int i = 0; i < 6; ++i) store(i, ChannelWeights[size_t(i)]);
        return;
    }
    float* globals[3] = {&KOR::RedWeight, &KOR::GreenWeight, &KOR::BlueWeight};
    for (int i = 0; i < 3; ++i) {
        *globals[i] = StringOps::TextToSingle(txtWeight[size_t(i)]->text());
        store(i, *globals[i]);
    }
}

void ChannelSetWindow::cmdReload_Click() {
    for (int i = 0; i < weightCount(); ++i) {
        // Each value goes where its window reads weights at balance: ChannelWeights for CMY, the
        // globals for RGB.
        const float v = ToolManagement::GetSettingSingle(kChannelSetUserInfo, kWeightKey[i], 0.1f, 10, 1);
        if (kind.cmy)
            ChannelWeights[size_t(i)] = v;
        else
            *(i == 0 ? &KOR::RedWeight : i == 1 ? &KOR::GreenWeight : &KOR::BlueWeight) = v;
        txtWeight[size_t(i)]->setText(weightText(v));
    }
}

void ChannelSetWindow::txtAltitude_Validate() {
    const float v = StringOps::TextToSingle(txtAltitude->text());
    // Only an out-of-range value is replaced, by its bound: 95 becomes 90; 45.5 is left as typed.
    if (v > 90)
        txtAltitude->setText(kind.cmy ? QStringLiteral("90") : NumberFormat::Format(90.0, QStringLiteral("00.0")));
    else if (v < 1)
        txtAltitude->setText(kind.cmy ? QStringLiteral("1") : NumberFormat::Format(1.0, QStringLiteral("00.0")));
}

void ChannelSetWindow::updAltitude_Click(bool up) {
    // The arrows step the box by whole degrees within 1..90.
    double v = std::nearbyint(double(StringOps::TextToSingle(txtAltitude->text())));
    // 45.6 with Up rounds to 46 and steps to 47; 90 with Up stays 90.
    v = std::clamp(v + (up ? 1 : -1), 1.0, 90.0);
    txtAltitude->setText(QString::number(int(v)));
}

ChannelSet::Three ChannelSetWindow::ExtinctionFactors() const {
    // Altitude comes from the box and the coefficients from the globals, so typed coefficients
    // count only after Set or Save.
    return ChannelSet::ExtinctionFactors(NumberFormat::UserVal(txtAltitude->text()), KOR::RedExtinct, KOR::GreenExtinct,
                                         KOR::BlueExtinct);
}

void ChannelSetWindow::cmdSetCoeff_Click() {
    // In the CMY window Set does nothing; there only Save Coefficients updates the globals.
    if (kind.cmy) return;
    KOR::RedExtinct = float(NumberFormat::UserVal(txtExtinct[0]->text()));
    KOR::GreenExtinct = float(NumberFormat::UserVal(txtExtinct[1]->text()));
    KOR::BlueExtinct = float(NumberFormat::UserVal(txtExtinct[2]->text()));
}

void ChannelSetWindow::cmdSaveCoeff_Click() {
    float* k[3] = {&KOR::RedExtinct, &KOR::GreenExtinct, &KOR::BlueExtinct};
    for (size_t i = 0; i < 3; ++i) {
        *k[i] = float(NumberFormat::UserVal(txtExtinct[i]->text()));
        // The box text is saved exactly as typed.
        Settings::SaveSetting(kChannelSetUserInfo, kExtinctKey[i], txtExtinct[i]->text());
    }
    sayChannelSet(QStringLiteral("Extinction coefficients updated in Registry"));
}

void ChannelSetWindow::cmdDefault_Click() {
    // Only the boxes change; Set or Save makes the values take effect.
    const double defaults[3] = {0.128, 0.202, 0.295};
    for (size_t i = 0; i < 3; ++i) txtExtinct[i]->setText(NumberFormat::Format(defaults[i], QStringLiteral("0.000")));
}

void ChannelSetWindow::cmdBalance_Click() {
    if (Aligning) return;
    try {
        balance();
    } catch (...) {
        KOR::ReportCurrentError(helpContext());
    }
}

// ---- The two windows ----

mdiRegRGB::mdiRegRGB()
    : ChannelSetWindow({ToolManagement::ttRegRGB, "mdiRegRGB", "RegRGB", "Process RGB Image Set", false}) {}

void mdiRegRGB::Open() { showForm(); }

mdiCMY2RGB::mdiCMY2RGB()
    : ChannelSetWindow({ToolManagement::ttCMY2RGB, "mdiCMY2RGB", "CMY2RGB", "Process CMY Image Set", true}) {}

void mdiCMY2RGB::Open() { showForm(); }

// "Correct Balance": the boxes' weights become the program-wide ones.
void mdiRegRGB::balance() {
    const ChannelSet::Three F = ExtinctionFactors();
    // The globals are written before CorrectBalance runs, so they keep these values even when it
    // refuses.
    KOR::RedWeight = StringOps::TextToSingle(txtWeight[0]->text());
    KOR::GreenWeight = StringOps::TextToSingle(txtWeight[1]->text());
    KOR::BlueWeight = StringOps::TextToSingle(txtWeight[2]->text());
    // The window closes only on Made; a size or weight refusal leaves it open.
    if (ChannelSet::CorrectBalance({ChannelDoc[0], ChannelDoc[1], ChannelDoc[2]},
                                   {KOR::RedWeight, KOR::GreenWeight, KOR::BlueWeight}, F) == ChannelSet::Outcome::Made)
        UnloadTool();
}

ChannelSet::Outcome mdiCMY2RGB::CMY2RGB(float RedWeight, float GreenWeight, float BlueWeight, float CyanWeight,
                                        float MagentaWeight, float YellowWeight, float Ar, float Ag, float Ab) {
    // Channel and White come from choose, so they match the lists' latest choices.
    return ChannelSet::CMY2RGB({Channel[0], Channel[1], Channel[2]}, White, ChannelChosen[3],
                               {RedWeight, GreenWeight, BlueWeight, CyanWeight, MagentaWeight, YellowWeight},
                               {Ar, Ag, Ab});
}

// "Create RGB Image Set": the window goes afterwards, also when the sizes
// were refused; refused weights leave it open to mend them.
void mdiCMY2RGB::balance() {
    const ChannelSet::Three F = ExtinctionFactors();
    const ChannelSet::Six& w = ChannelWeights;
    if (CMY2RGB(w[0], w[1], w[2], w[3], w[4], w[5], F[0], F[1], F[2]) != ChannelSet::Outcome::ZeroWeight)
        UnloadTool();
}
