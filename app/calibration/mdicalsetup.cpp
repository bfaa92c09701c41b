/*
 * Runs the calibration setup window: the protocol (Basic, Standard or Advanced) decides which tabs
 * and step check boxes are shown, the user chooses bias, dark, flat and flat-dark frames, and the
 * masters are built through masterbuild and saved through masterfiles. The handlers read and write
 * the master store's shared state (the Loaded and Enabled flags, BiasMode, DarkMode, Protocol,
 * CalibrationReady), with -1 as true. Options and check boxes are connected so that setting them
 * from code runs their handlers as a click would, and the Loading flag keeps the bias and dark
 * method handlers quiet while Form_Load sets the window up. Form_Load sizes, places and registers
 * the window and applies the stored protocol.
 */
#include "calibration/mdicalsetup.h"

#include <QCloseEvent>
#include <QStyle>
#include <algorithm>
#include <QSignalBlocker>

#include "calibration/calframes.h"
#include "fileio/mastermenus.h"
#include "calibration/masterbuild.h"
#include "calibration/masterfiles.h"
#include "fileio/masterstore.h"
#include "combine/combineframes.h"
#include "fileio/documenttypes.h"
#include "base/procerror.h"
#include "fileio/filetype.h"
#include "base/numberformat.h"
#include "base/reporterror.h"
#include "base/runlock.h"
#include "base/stringops.h"
#include "ui/ui.h"

using namespace Calibration;

namespace {

// Wide enough for the longest button caption in the desktop font, and for
// the dark scaling constant's caption beside a box that holds its widest
// value.
constexpr double kWidthTwips = 3585;

// The store's flags use -1 for true and 0 for false.
int16_t truth(bool b) { return b ? int16_t(-1) : int16_t(0); }

// A text box in use has the window background, one out of use the grey of
// disabled text.
void setBoxLive(QLineEdit* box, bool on) {
    // A disabled box takes the style's button colour as its base so it reads as out of use.
    box->setEnabled(on);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, on ? box->style()->standardPalette().color(QPalette::Base)
                                  : box->style()->standardPalette().color(QPalette::Button));
    box->setPalette(p);
}

void setLamps(std::initializer_list<StatusLamp*> lamps, StatusLamp::State s) {
    for (StatusLamp* l : lamps) l->setState(s);
}

void enable(std::initializer_list<QWidget*> widgets, bool on) {
    for (QWidget* w : widgets) w->setEnabled(on);
}

// A checked normalised option wins; otherwise the median option decides, so each caller passes the
// option at index 1 as the median one and, for flats, index 2 as the normalised one.
CombineChoice choice(const QRadioButton* median, const QRadioButton* normalized = nullptr) {
    if (normalized && normalized->isChecked()) return CombineChoice::NormalizedMedian;
    return median->isChecked() ? CombineChoice::Median : CombineChoice::Average;
}

// The kind of the first chosen file.
int32_t firstKind(const QStringList& files) { return FileIO::GetImageTypeOfFile(files.value(1)); }

// A save holds the busy flag, so that the keep-on-top timer leaves the dialog alone.
template <typename F>
void busySave(F save) {
    // The busy flag is cleared by the destructor, so a save that raises still releases it.
    ToolManagement::SetBusy();
    struct Clear {
        ~Clear() { ToolManagement::ClearBusy(); }
    } clear;
    save();
}

}  // namespace

mdiCalSetup::mdiCalSetup() {
    setupUi(this);
    // The numbered options are gathered into arrays so one handler can serve a group by index.
    optNumBias = {optNumBias_0, optNumBias_1, optNumBias_2};
    optDarkProcess = {optDarkProcess_0, optDarkProcess_1, optDarkProcess_2};
    optFlatCombine = {optFlatCombine_0, optFlatCombine_1, optFlatCombine_2};
    optBiasCombine = {optBiasCombine_0, optBiasCombine_1};
    optDarkCombine = {optDarkCombine_0, optDarkCombine_1};
    optFlatDarkCombine = {optFlatDarkCombine_0, optFlatDarkCombine_1};
    liDark = {liDark_0, liDark_1};

    // The design state.
    cboProtocol->addItems({QStringLiteral("Basic"), QStringLiteral("Standard"), QStringLiteral("Advanced")});
    // No protocol is selected here, so the Form_Load choice always changes the index and runs
    // cboProtocol_Click, which ignores -1.
    cboProtocol->setCurrentIndex(-1);
    for (const char* t : {"Bias", "Dark", "Flat", "Defect"}) tabCalSetup->addTab(QString::fromLatin1(t));
    enable({chkDarkSub, chkFlatten, chkCorrectDefects, cmdSelectBias, optBiasCombine_0, optBiasCombine_1,
            optDarkProcess_1, optDarkProcess_2, cmdSelectFlatDarks},
           false);
    // These are checked before any handler is connected, so none of them runs now.
    for (QRadioButton* o : {optNumBias_0, optBiasCombine_0, optDarkCombine_0, optDarkProcess_0, optFlatCombine_0,
                            optFlatDarkCombine_0})
        o->setChecked(true);
    setBoxLive(txtBias, false);
    setBoxLive(txtDarkScaleConst, false);
    setLamps({shaDarkSelected, shaMasterDark, shaFlatSelected, shaMasterFlat, shaDefectSelected}, StatusLamp::Missing);
    setLamps({shaBiasSelected, shaMasterBias, shaFlatDarkSelected}, StatusLamp::Unused);

    // Setting an option or a box from code runs its handler, as a click does.
    for (int i = 0; i < 3; ++i) {
        // toggled fires for the option turning off as well as the one turning on, and only the one
        // turning on runs the handler.
        connect(optNumBias[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optNumBias_Click(i);
        });
        connect(optDarkProcess[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optDarkProcess_Click(i);
        });
    }
    connect(cboProtocol, &QComboBox::currentIndexChanged, this, &mdiCalSetup::cboProtocol_Click);
    connect(tabCalSetup, &QTabBar::currentChanged, this, &mdiCalSetup::tabCalSetup_Click);
    connect(chkDarkSub, &QCheckBox::toggled, this, &mdiCalSetup::chkDarkSub_Click);
    connect(chkFlatten, &QCheckBox::toggled, this, &mdiCalSetup::chkFlatten_Click);
    connect(chkSubBias, &QCheckBox::toggled, this, &mdiCalSetup::chkSubBias_Click);
    connect(chkCorrectDefects, &QCheckBox::toggled, this, &mdiCalSetup::chkCorrectDefects_Click);
    connect(chkFlatDark, &QCheckBox::toggled, this, &mdiCalSetup::chkFlatDark_Click);
    const std::pair<QPushButton*, void (mdiCalSetup::*)()> buttons[] = {
        {cmdClose, &mdiCalSetup::cmdClose_Click},
        {cmdSelectBias, &mdiCalSetup::cmdSelectBias_Click},
        {cmdSelectDarks, &mdiCalSetup::cmdSelectDarks_Click},
        {cmdSelectFlats, &mdiCalSetup::cmdSelectFlats_Click},
        {cmdSelectFlatDarks, &mdiCalSetup::cmdSelectFlatDarks_Click},
        {cmdCreateMasterBias, &mdiCalSetup::cmdCreateMasterBias_Click},
        {cmdCreateMasterDark, &mdiCalSetup::cmdCreateMasterDark_Click},
        {cmdCreateMasterFlat, &mdiCalSetup::cmdCreateMasterFlat_Click},
        {cmdSaveMasterBias, &mdiCalSetup::cmdSaveMasterBias_Click},
        {cmdSaveMasterDark, &mdiCalSetup::cmdSaveMasterDark_Click},
        {cmdSaveMasterFlat, &mdiCalSetup::cmdSaveMasterFlat_Click},
        {cmdSelectDefectMap, &mdiCalSetup::cmdSelectDefectMap_Click},
    };
    for (const auto& [button, handler] : buttons) connect(button, &QPushButton::clicked, this, handler);
    // The filter catches focus-out on the two boxes to store their values.
    txtBias->installEventFilter(this);
    txtDarkScaleConst->installEventFilter(this);
}

void mdiCalSetup::Form_Load() {
    // optNumBias_Click and optDarkProcess_Click return at once while this is true, so restoring
    // the protocol below does not clear masters or change modes.
    Loading = true;
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    // The width is fixed at kWidthTwips; the height is kept, converted from pixels to twips.
    KOR::SetSizeTwips(this, kWidthTwips, KOR::OuterWindow(this)->height() * KOR::TwipsPerPixel);
    KOR::CentreInMainClient(this);
    ToolManagement::ToolLoaded(QStringLiteral("mdiCalSetup"), this);
    // One callback reruns Form_Activate, the other clears the active tool.
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    ToolManagement::ActiveTool = ToolManagement::ttCalSetup;

    setTabs({QStringLiteral("Dark")});
    // All frames get the same left edge so whichever is shown sits in the same place.
    for (QGroupBox* f : {fraBias, fraDark, fraFlat, fraDefect}) f->move(KOR::TwipsToPixels(120), f->y());
    showDarkMethods(false);
    bringFrameToFront(fraDark);
    showDivisor();
    // A reset protocol starts the window as Basic.
    if (Protocol == cpReset) Protocol = cpBasic;
    // This runs cboProtocol_Click, which sets the tabs, boxes and frame for the stored protocol.
    cboProtocol->setCurrentIndex(int(Protocol));
    // Process and Save stay off until frames are chosen or a master is built.
    enable({cmdCreateMasterBias, cmdCreateMasterDark, cmdCreateMasterFlat, cmdSaveMasterBias, cmdSaveMasterDark,
            cmdSaveMasterFlat},
           false);
    Loading = false;
}

void mdiCalSetup::Form_Activate() {
    // A minimised window reports no active tool.
    ToolManagement::ToolActivated(KOR::IsMinimised(this) ? ToolManagement::ttNone : ToolManagement::ttCalSetup);
}

void mdiCalSetup::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiCalSetup")); }

void mdiCalSetup::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

// A focus-out stores the box's value; the event still goes on to the base class.
bool mdiCalSetup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == txtBias) txtBias_LostFocus();
        if (watched == txtDarkScaleConst) txtDarkScaleConst_LostFocus();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Frames, tabs and the protocol ----

void mdiCalSetup::bringFrameToFront(QGroupBox* frame) {
    // Exactly one frame is visible at a time.
    for (QGroupBox* f : {fraBias, fraDark, fraFlat, fraDefect}) f->setVisible(f == frame);
    frame->raise();
}

void mdiCalSetup::setTabs(const QStringList& captions) {
    // The blocker stops tabCalSetup_Click while the tabs are rebuilt, so the caller must show the
    // right frame itself.
    QSignalBlocker quiet(tabCalSetup);
    while (tabCalSetup->count() > 0) tabCalSetup->removeTab(0);
    for (const QString& c : captions) tabCalSetup->addTab(c);
    tabCalSetup->setCurrentIndex(0);
}

void mdiCalSetup::showDarkMethods(bool on) {
    for (QRadioButton* o : optDarkProcess) o->setVisible(on);
    for (QFrame* l : liDark) l->setVisible(on);
    txtDarkScaleConst->setVisible(on);
    Label1->setVisible(on);
}

void mdiCalSetup::tabCalSetup_Click() {
    // Tabs are matched by caption because their indexes differ between protocols: "Flat" is tab 1
    // in Standard but tab 2 in Advanced.
    const QString t = tabCalSetup->tabText(tabCalSetup->currentIndex());
    if (t == QLatin1String("Bias")) bringFrameToFront(fraBias);
    else if (t == QLatin1String("Dark")) bringFrameToFront(fraDark);
    else if (t == QLatin1String("Flat")) bringFrameToFront(fraFlat);
    else if (t == QLatin1String("Defect")) bringFrameToFront(fraDefect);
}

void mdiCalSetup::applyDarkBlock() {
    // The dark box is checked only while a master dark is loaded; without one it keeps its checked
    // state but is disabled.
    txtNumDarks->setText(DarkLoaded ? QString::number(DarkCount) : QStringLiteral("0"));
    chkDarkSub->setEnabled(DarkLoaded);
    if (DarkLoaded) chkDarkSub->setChecked(DarkEnabled);
    shaMasterDark->setState(DarkLoaded ? StatusLamp::Present : StatusLamp::Missing);
}

void mdiCalSetup::applyFlatBlock() {
    txtNumFlats->setText(FlatLoaded ? QString::number(FlatCount) : QStringLiteral("0"));
    chkFlatten->setEnabled(FlatLoaded);
    if (FlatLoaded) chkFlatten->setChecked(FlatEnabled);
    shaMasterFlat->setState(FlatLoaded ? StatusLamp::Present : StatusLamp::Missing);
}

void mdiCalSetup::applyDefectBlock() {
    chkCorrectDefects->setEnabled(DefectMapLoaded);
    if (DefectMapLoaded) chkCorrectDefects->setChecked(DefectEnabled);
    shaDefectSelected->setState(DefectMapLoaded ? StatusLamp::Present : StatusLamp::Missing);
}

void mdiCalSetup::restoreBiasOption() {
    // Checking an option here runs optNumBias_Click unless Loading is set or it was already
    // checked.
    switch (BiasMode) {
    case bmNone:
        optNumBias_0->setChecked(true);
        chkSubBias->setChecked(false);
        chkSubBias->setEnabled(false);
        break;
    case bmConstant:
        optNumBias_1->setChecked(true);
        setBoxLive(txtBias, true);
        txtBias->setText(StringOps::SingleToText(BiasConstant));
        chkSubBias->setEnabled(true);
        if (BiasEnabled) chkSubBias->setChecked(true);
        break;
    case bmFrame:
        optNumBias_2->setChecked(true);
        shaMasterBias->setState(BiasLoaded ? StatusLamp::Present : StatusLamp::Missing);
        if (BiasLoaded) txtNumBias->setText(QString::number(BiasCount));
        chkSubBias->setEnabled(BiasLoaded);
        if (BiasLoaded) chkSubBias->setChecked(BiasEnabled);
        break;
    default:
        break;
    }
}

void mdiCalSetup::cboProtocol_Click() {
    // -1 is the empty selection from the constructor.
    if (cboProtocol->currentIndex() < 0) return;
    // The combo's item order is the order of the protocol values, since Form_Load selects by
    // int(Protocol).
    Protocol = cboProtocol->currentIndex();
    const bool advanced = Protocol == cpAdvanced;
    chkDarkSub->setVisible(true);
    chkFlatten->setVisible(Protocol != cpBasic);
    chkSubBias->setVisible(advanced);
    chkCorrectDefects->setVisible(advanced);
    // Basic and Standard use no bias, no defect step and no dark methods, and show only the Dark
    // frame.
    if (!advanced) {
        chkSubBias->setEnabled(false);
        applyDarkBlock();
        if (Protocol == cpStandard) applyFlatBlock();
        else chkFlatten->setEnabled(false);
        chkCorrectDefects->setEnabled(false);
        setTabs(Protocol == cpStandard ? QStringList{QStringLiteral("Dark"), QStringLiteral("Flat")}
                                       : QStringList{QStringLiteral("Dark")});
        showDarkMethods(false);
        bringFrameToFront(fraDark);
        return;
    }
    // The option index is DarkMode - 1, the inverse of optDarkProcess_Click; the range check keeps
    // the index within the three options.
    if (DarkMode >= dkSimpleSubtract && DarkMode <= dkConstScale) optDarkProcess[size_t(DarkMode - 1)]->setChecked(true);
    // The scaled dark methods need a bias: a constant, or a loaded master bias.
    if (BiasMode == bmConstant || (BiasMode == bmFrame && BiasLoaded)) enable({optDarkProcess_1, optDarkProcess_2}, true);
    applyDarkBlock();
    applyFlatBlock();
    applyDefectBlock();
    restoreBiasOption();
    setTabs({QStringLiteral("Bias"), QStringLiteral("Dark"), QStringLiteral("Flat"), QStringLiteral("Defect")});
    showDarkMethods(true);
    bringFrameToFront(fraBias);
}

// ---- Step boxes ----

void mdiCalSetup::chkDarkSub_Click() { DarkEnabled = truth(chkDarkSub->isChecked()); }
void mdiCalSetup::chkSubBias_Click() { BiasEnabled = truth(chkSubBias->isChecked()); }
void mdiCalSetup::chkCorrectDefects_Click() { DefectEnabled = truth(chkCorrectDefects->isChecked()); }

// With flattening on, readiness needs flat, dark and bias; with it off, dark and bias make it
// ready, and otherwise CalibrationReady keeps its value.
void mdiCalSetup::chkFlatten_Click() {
    FlatEnabled = truth(chkFlatten->isChecked());
    if (FlatEnabled) CalibrationReady = truth(FlatLoaded && DarkLoaded && BiasCovered());
    else if (DarkLoaded && BiasCovered()) CalibrationReady = -1;
}

void mdiCalSetup::chkFlatDark_Click() {
    const bool on = chkFlatDark->isChecked();
    enable({cmdSelectFlatDarks, optFlatDarkCombine_0, optFlatDarkCombine_1}, on);
    shaFlatDarkSelected->setState(on ? StatusLamp::Missing : StatusLamp::Unused);
    // Turning the box off drops the choice, so the next flat is built without flat-darks.
    if (!on) FlatDarkSelected = false;
}

// ---- Bias option, bias constant, dark method ----

void mdiCalSetup::optNumBias_Click(int Index) {
    if (Loading) return;
    const bool frame = Index == 2;
    enable({cmdSelectBias, optBiasCombine_0, optBiasCombine_1}, frame);
    setBoxLive(txtBias, Index == 1);
    if (!frame) {
        enable({cmdCreateMasterBias, cmdSaveMasterBias}, false);
        // Leaving frame mode empties the master bias.
        ToolManagement::ClearMasterBias();
    }
    setLamps({shaBiasSelected, shaMasterBias}, frame ? StatusLamp::Missing : StatusLamp::Unused);
    switch (Index) {
    case 0:
        UseBiasConstant = 0;
        // With no bias only simple subtraction is possible, so the scaled methods are forced off.
        DarkMode = dkSimpleSubtract;
        optDarkProcess_0->setChecked(true);
        enable({optDarkProcess_1, optDarkProcess_2}, false);
        chkSubBias->setEnabled(false);
        chkSubBias->setChecked(false);
        BiasMode = bmNone;
        break;
    case 1:
        UseBiasConstant = -1;
        // The parsed constant is clamped to -1e32 .. 1e32.
        BiasConstant = std::clamp(StringOps::TextToSingle(txtBias->text()), -1e32f, 1e32f);
        // The bias list gets one entry naming the constant.
        AddBiasArrayItem(QStringLiteral("(Using Constant of ") + NumberFormat::General(BiasConstant) +
                         QStringLiteral(")"));
        enable({optDarkProcess_1, optDarkProcess_2, chkSubBias}, true);
        chkSubBias->setChecked(true);
        BiasMode = bmConstant;
        break;
    default:
        UseBiasConstant = 0;
        // Bias subtraction is offered only once a master bias is loaded.
        if (BiasLoaded) {
            chkSubBias->setEnabled(true);
            chkSubBias->setChecked(true);
        }
        BiasMode = bmFrame;
        break;
    }
}

void mdiCalSetup::txtBias_LostFocus() {
    // Stores the edited constant without adding a list entry or changing modes.
    BiasConstant = std::clamp(StringOps::TextToSingle(txtBias->text()), -1e32f, 1e32f);
}

void mdiCalSetup::optDarkProcess_Click(int Index) {
    if (Loading) return;
    DarkMode = Index + 1;
    setBoxLive(txtDarkScaleConst, DarkMode == dkConstScale);
    // Any change of method empties the master dark, turns Auto-Calibrate off and marks calibration
    // not ready, so the dark must be built again under the new method.
    ClearMasterDark();
    shaMasterDark->setState(StatusLamp::Missing);
    cmdSaveMasterDark->setEnabled(false);
    Menus::SetAutoCalibrateEnabled(false);
    CalibrationReady = 0;
}

// The box shows the divisor, e.g. a constant of 0.5 shows 2.
void mdiCalSetup::showDivisor() { txtDarkScaleConst->setText(StringOps::SingleToText(1.0f / DarkScaleConstant)); }

// The box names the divisor; the calibration steps multiply by its reciprocal.
void mdiCalSetup::txtDarkScaleConst_LostFocus() {
    const float divisor = StringOps::TextToSingle(txtDarkScaleConst->text());
    // The negated test also refuses NaN, since any comparison with NaN is false.
    if (!(divisor > 0)) {
        Ui::get().msgBox(QStringLiteral("The Dark Scaling Constant must be greater than 0."), Ui::OKOnly,
                         QStringLiteral("Korvane Advisory"));
        showDivisor();
        return;
    }
    DarkScaleConstant = 1.0f / divisor;
}

// ---- Choosing frames ----

void mdiCalSetup::cmdSelectBias_Click() {
    QStringList files;
    int count = 0;
    // On a false return the earlier selection is kept.
    if (!KOR::SelectCalibrationFrames(files, count, itBiasFrame)) return;
    // Only the first file's kind is checked.
    if (Median::IsColorKind(firstKind(files))) {
        Ui::get().msgBox(QStringLiteral("Color files are not suitable for use as bias frames"), Ui::OKOnly,
                         QStringLiteral("Korvane Advisory"));
        // Refused names must not stay behind an enabled Process button.
        BiasFiles.clear();
        BiasCount = 0;
        txtNumBias->setText(QStringLiteral("0"));
        cmdCreateMasterBias->setEnabled(false);
        shaBiasSelected->setState(StatusLamp::Missing);
        return;
    }
    BiasFiles = files;
    BiasCount = count;
    shaBiasSelected->setState(StatusLamp::Present);
    txtNumBias->setText(QString::number(count));
    cmdCreateMasterBias->setEnabled(true);
}

void mdiCalSetup::cmdSelectDarks_Click() {
    // Darks are written straight into the store's list and count.
    if (!KOR::SelectCalibrationFrames(DarkFiles, DarkCount, itDarkFrame)) return;
    shaDarkSelected->setState(StatusLamp::Present);
    txtNumDarks->setText(QString::number(DarkCount));
    cmdCreateMasterDark->setEnabled(true);
    const int32_t kind = firstKind(DarkFiles);
    // Colour darks can only be averaged.
    if (Median::IsColorKind(kind)) {
        optDarkCombine_0->setEnabled(true);
        optDarkCombine_0->setChecked(true);
        optDarkCombine_1->setEnabled(false);
    } else {
        enable({optDarkCombine_0, optDarkCombine_1}, true);
    }
    // Colour and camera-raw darks allow only simple subtraction; grey darks get the scaled methods
    // back only when a master bias is loaded.
    if (Median::IsColorKind(kind) || kind == itBayer) {
        optDarkProcess_0->setChecked(true);
        enable({optDarkProcess_1, optDarkProcess_2}, false);
    } else if (BiasLoaded) {
        enable({optDarkProcess_1, optDarkProcess_2}, true);
    }
}

void mdiCalSetup::cmdSelectFlats_Click() {
    if (!KOR::SelectCalibrationFrames(FlatFiles, FlatCount, itFlatFrame)) return;
    shaFlatSelected->setState(StatusLamp::Present);
    txtNumFlats->setText(QString::number(FlatCount));
    cmdCreateMasterFlat->setEnabled(true);
    const int32_t kind = firstKind(FlatFiles);
    const bool colour = Median::IsColorKind(kind);
    // BuildMasterFlat reads this to normalise per colour site.
    FlatIsRaw = truth(kind == itBayer);
    optFlatCombine_0->setEnabled(true);
    if (colour) optFlatCombine_0->setChecked(true);
    // Colour flats can only be averaged.
    enable({optFlatCombine_1, optFlatCombine_2}, !colour);
}

void mdiCalSetup::cmdSelectFlatDarks_Click() {
    // A cancelled choice drops the flat-darks, so the next flat build leaves them out.
    if (!KOR::SelectCalibrationFrames(FlatDarkFiles, FlatDarkCount, itFlatDarkFrame)) {
        shaFlatDarkSelected->setState(StatusLamp::Missing);
        FlatDarkSelected = false;
        return;
    }
    shaFlatDarkSelected->setState(StatusLamp::Present);
    txtNumFlatDarks->setText(QString::number(FlatDarkCount));
    FlatDarkSelected = true;
    const bool colour = Median::IsColorKind(firstKind(FlatDarkFiles));
    optFlatDarkCombine_0->setEnabled(true);
    if (colour) optFlatDarkCombine_0->setChecked(true);
    // Colour flat-darks can only be averaged.
    optFlatDarkCombine_1->setEnabled(!colour);
}

// ---- Building the masters ----

// One build: its Process button goes off (a new selection brings it back),
// the window takes no input while the builders run, and the master's lamp
// shows the outcome; an error leaves the lamp red and goes to the caller.
bool mdiCalSetup::runBuild(QPushButton* process, StatusLamp* lamp, const std::function<bool()>& build,
                           QPushButton* save, QCheckBox* step) {
    process->setEnabled(false);
    lamp->setState(StatusLamp::Missing);
    // The build empties the master of its kind first: nothing to save until
    // it succeeds, whether it fails or raises an error.
    save->setEnabled(false);
    bool built = false;
    {
        // The lock ends with this scope, so the window takes input again before the lamp and
        // buttons change.
        KOR::RunLock lock({this});
        built = build();
    }
    // On failure the lamp stays red and Save stays off.
    if (!built) return false;
    lamp->setState(StatusLamp::Present);
    save->setEnabled(true);
    step->setEnabled(true);
    // Checking the step box runs its handler, which sets the matching Enabled flag.
    step->setChecked(true);
    return true;
}

void mdiCalSetup::cmdCreateMasterBias_Click() {
    try {
        const auto build = [this] { return BuildMasterBias(BiasFiles, BiasCount, choice(optBiasCombine_1), this); };
        // A new master bias makes the scaled dark methods available.
        if (runBuild(cmdCreateMasterBias, shaMasterBias, build, cmdSaveMasterBias, chkSubBias))
            enable({optDarkProcess_1, optDarkProcess_2}, true);
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiCalSetup::cmdCreateMasterDark_Click() {
    try {
        const auto build = [this] { return BuildMasterDark(DarkFiles, DarkCount, choice(optDarkCombine_1), this); };
        runBuild(cmdCreateMasterDark, shaMasterDark, build, cmdSaveMasterDark, chkDarkSub);
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiCalSetup::cmdCreateMasterFlat_Click() {
    try {
        // The set is made even when no flat-darks are chosen; it is passed only when
        // FlatDarkSelected is true, and the lambda captures it by reference while runBuild calls
        // it before returning.
        const FlatDarkSet darks{FlatDarkFiles, FlatDarkCount, choice(optFlatDarkCombine_1)};
        const auto build = [&] {
            return BuildMasterFlat(FlatFiles, FlatCount, choice(optFlatCombine_1, optFlatCombine_2),
                                   FlatDarkSelected ? &darks : nullptr, this);
        };
        runBuild(cmdCreateMasterFlat, shaMasterFlat, build, cmdSaveMasterFlat, chkFlatten);
    } catch (...) {
        // Flat build errors are shown under the button's procedure name, bias and dark errors
        // through the help-context report.
        KOR::ShowProcedureError("cmdCreateMasterFlat");
    }
}

// Each save holds the busy flag while it runs.
void mdiCalSetup::cmdSaveMasterBias_Click() { busySave(&SaveMasterBias); }
void mdiCalSetup::cmdSaveMasterDark_Click() { busySave(&SaveMasterDark); }
void mdiCalSetup::cmdSaveMasterFlat_Click() { busySave(&SaveMasterFlat); }

void mdiCalSetup::cmdSelectDefectMap_Click() {
    LoadDefectMap();
    // LoadDefectMap keeps a previous map on Cancel, so with a map already loaded the step box is
    // still enabled and checked.
    if (!DefectMapLoaded) return;
    chkCorrectDefects->setEnabled(true);
    chkCorrectDefects->setChecked(true);
    Menus::SetItemEnabled("mnuCalDefect2Image", true);
    shaDefectSelected->setState(StatusLamp::Present);
}
