/*
 * Builds one colour working document from three greyscale documents chosen for red, green and
 * blue, plus up to two optional luminance documents. buildControls lays out fixed-geometry widgets
 * and connectControls routes their signals to the handlers. Form_Load then runs Initform, which
 * fills the source lists, applies defaults and recalls stored settings. Choosing a source records
 * a DocHandle in Source and a flag in SourceChosen. Every build goes through BuildColorImage,
 * which copies Source into Image, runs sourcesStillOpen and then buildSteps. buildSteps fills four
 * float planes, picks colour and luminance endpoints by G2V, Automatic or Manual rules, and passes
 * the working document through combining, scaling, smoothing, saturation, gamma, shaping, clipping
 * and display.
 */
#include "colour/mdijoincolorstool.h"

#include <QCloseEvent>
#include <QEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <functional>

#include "binder/binder.h"
#include "settings/toolwindowload.h"
#include "colour/colorops.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "settings/settingsstore.h"
#include "settings/toolparameters.h"
#include "settings/typedreaders.h"
#include "base/arrayops.h"
#include "base/busy.h"
#include "base/doevents.h"
#include "base/mdistat.h"
#include "base/numberformat.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

// Functions resolved by name through binder::Export. They take the work planes as SAFEARRAY**
// through VBArray::ppsa(). buildSteps calls fpMerge with weights 1 - Merge and Merge for the two
// luminance planes and 0 for WorkL.
binder::Export<int32_t(float, SAFEARRAY**, float, SAFEARRAY**, float, SAFEARRAY**)> fpMerge{"libkor32fp.so",
                                                                                          "fpMerge"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpAddArrays{"libkor32fp.so", "fpAddArrays"};
binder::Export<int32_t(SAFEARRAY**, float)> fpMultConst{"libkor32fp.so", "fpMultConst"};
// Called with a count of 10, a plane, a float that receives the sky level, and the sky fraction
// from the automatic sliders.
binder::Export<int32_t(SAFEARRAY**, int32_t, float*, float)> fpGetSky{"libkor32fp.so", "fpGetSky"};

// Help context given to ReportCurrentError by the handlers that catch their own exceptions.
// Handlers wrapped by untrapped report with context 0 instead.
constexpr int kJoinColorsHelp = ToolManagement::ttJoinColorsTool;
// Title of the message box that reports a deleted source in sourcesStillOpen. Endpoint picking in
// txtEndPoint_DblClick uses kPickTitle instead.
const QString kToolTitle = QStringLiteral("KOR for Windows: Join Colors Tool");
const QString kPickTitle = QStringLiteral("Korvane: Join Colors Tool");
const QString kJoinUserInfo = QStringLiteral("UserInfo");
// Indexed by source slot 0 to 4, so both luminance slots report with the same text.
const char* const kDeleted[5] = {"Red color channel deleted!", "Green color channel deleted!",
                                 "Blue color channel deleted!", "Luminance channel deleted!",
                                 "Luminance channel deleted!"};
// Indexed by Method, in the same order as the opbColorEndpoints radio buttons: 0 G2V, 1 Automatic,
// 2 Manual.
const char* const kModes[3] = {"G2V", "Auto", "Manual"};

// Every float shown in or read from a box passes through these StringOps conversions.
QString text(float v) { return StringOps::SingleToText(v); }
float value(const QLineEdit* box) { return StringOps::TextToSingle(box->text()); }
// The same 0.1 to 10 range that txtEndPoint_Validate enforces on the ratio boxes. For example, a
// computed ratio of 25 becomes 10 and 0.02 becomes 0.1.
float clampRatio(float r) { return std::clamp(r, 0.1f, 10.0f); }

// Runs a handler and reports any exception with help context 0, so that no exception leaves the Qt
// slot that called it.
template <typename F>
void untrapped(F f) {
    try {
        f();
    } catch (...) {
        KOR::ReportCurrentError(0);
    }
}

// The widget factories give each widget a parent, so Qt deletes it together with its frame or
// page. Placement is absolute, by the given rectangle.
QGroupBox* frame(QWidget* parent, const QString& title, QRect r) {
    auto* g = new QGroupBox(title, parent);
    g->setGeometry(r);
    return g;
}
QLabel* label(QWidget* parent, const QString& t, QRect r) {
    auto* l = new QLabel(t, parent);
    l->setGeometry(r);
    return l;
}
QLineEdit* box(QWidget* parent, QRect r) {
    auto* b = new QLineEdit(parent);
    b->setGeometry(r);
    return b;
}
QPushButton* button(QWidget* parent, const QString& t, QRect r) {
    auto* b = new QPushButton(t, parent);
    b->setGeometry(r);
    return b;
}
// The range is set before the value, so the starting value is not clamped to QSlider's default
// range of 0 to 99.
QSlider* slider(QWidget* parent, int lo, int hi, int large, int tick, int v, QRect r) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(lo, hi);
    s->setSingleStep(1);
    s->setPageStep(large);
    s->setTickInterval(tick);
    s->setTickPosition(QSlider::TicksBelow);
    s->setValue(v);
    s->setGeometry(r);
    return s;
}
// The style sheet colours only the QGroupBox title, not the widgets inside the frame.
void colour(QWidget* w, const char* c) { w->setStyleSheet(QStringLiteral("QGroupBox { color: %1 }").arg(c)); }

// Double-clicks of a line edit, which has no signal for them.
class DoubleClicks : public QObject {
public:
    DoubleClicks(QObject* parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}
    // Returning true consumes the double-click, so the line edit does not also handle it. Every
    // other event passes through.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonDblClick) {
            f_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> f_;
};
// The filter is a child of the line edit, so it is deleted together with the edit.
void onDoubleClick(QLineEdit* b, std::function<void()> f) { b->installEventFilter(new DoubleClicks(b, std::move(f))); }

// The one build of this window's instance, released on every way out.
class BuildScope {
public:
    // Sets the flag on entry. The destructor clears the busy cursor and the flag, so every return
    // or exception out of BuildColorImage releases both.
    explicit BuildScope(bool& busy) : busy_(busy) { busy_ = true; }
    ~BuildScope() {
        Ui::get().setBusy(false);
        busy_ = false;
    }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

private:
    // Refers to the window's BuildBusy, which must outlive the scope.
    bool& busy_;
};

}  // namespace

// buildControls must run before connectControls, because the connections need the widget pointers
// it creates. Loading and defaults wait for Form_Load.
mdiJoinColorsTool::mdiJoinColorsTool() {
    setObjectName(QStringLiteral("mdiJoinColorsTool"));
    setWindowTitle(QStringLiteral("Join Colors Tool"));
    buildControls();
    connectControls();
}

void mdiJoinColorsTool::buildControls() {
    setFixedSize(520, 560);
    sstJoinColorsTool = new QTabWidget(this);
    sstJoinColorsTool->setGeometry(4, 4, 512, 360);

    // "Master Controls"
    auto* master = new QWidget;
    for (int i = 0; i < 5; ++i) {
        // The frames fill a two-column grid: i % 2 picks the column and i / 2 the row. For
        // example, i = 3 lands at (256, 62), and the settings frame below takes the sixth cell at
        // (256, 120).
        fraColor[size_t(i)] = frame(master, QString(), QRect(8 + (i % 2) * 248, 4 + (i / 2) * 58, 240, 54));
        cboSource[size_t(i)] = new QComboBox(fraColor[size_t(i)]);
        cboSource[size_t(i)]->setGeometry(8, 22, 224, 24);
    }
    QGroupBox* fraSettings = frame(master, QStringLiteral(" Settings "), QRect(256, 120, 240, 54));
    cmdSaveSettings = button(fraSettings, QStringLiteral("Save"), QRect(8, 22, 70, 24));
    cmdRecallSettings = button(fraSettings, QStringLiteral("Recall"), QRect(84, 22, 70, 24));
    cmdDefaultSettings = button(fraSettings, QStringLiteral("Reset"), QRect(160, 22, 70, 24));
    QGroupBox* fraOutput = frame(master, QStringLiteral("Output Range "), QRect(8, 182, 240, 76));
    optOutput[0] = new QRadioButton(QStringLiteral("0 to 255 (24-bit Color)"), fraOutput);
    optOutput[0]->setGeometry(8, 22, 224, 22);
    optOutput[1] = new QRadioButton(QStringLiteral("0 to 65535 (48-bit Color)"), fraOutput);
    optOutput[1]->setGeometry(8, 46, 224, 22);
    QGroupBox* fraMethod = frame(master, QStringLiteral("Join Colors Method"), QRect(256, 182, 240, 100));
    const char* methods[3] = {"G2V Balanced", "Automatic Color", "Manual Settings"};
    for (int i = 0; i < 3; ++i) {
        // The button index equals the Method value and the kModes index.
        opbColorEndpoints[size_t(i)] = new QRadioButton(QString::fromLatin1(methods[i]), fraMethod);
        opbColorEndpoints[size_t(i)]->setGeometry(8, 22 + 24 * i, 224, 22);
    }
    cmdNewColorImage = button(master, QStringLiteral("Make New Working Image"), QRect(8, 266, 240, 28));
    cmdNewColorImage->setToolTip(QStringLiteral("Create a new color image using the current settings"));
    sstJoinColorsTool->addTab(master, QStringLiteral("Master Controls"));

    // "Automatic"
    auto* automatic = new QWidget;
    QGroupBox* fraLum = frame(automatic, QStringLiteral(" Automatic Luminance "), QRect(8, 8, 488, 140));
    QGroupBox* fraChr = frame(automatic, QStringLiteral(" Automatic Chrominance "), QRect(8, 156, 488, 140));
    // Slider pairs 0 and 1 sit in the luminance frame and 2 and 3 in the chrominance frame. They
    // feed LumSkyFraction, LumImageFraction, ColorSkyFraction and ColorImageFraction in that
    // order, each over 0 to 50 starting at 25.
    for (int i = 0; i < 4; ++i) {
        QGroupBox* f = i < 2 ? fraLum : fraChr;
        const int y = 22 + (i % 2) * 58;
        lblAuto[size_t(i)] = label(f, QString(), QRect(8, y, 470, 20));
        slrAuto[size_t(i)] = slider(f, 0, 50, 5, 5, 25, QRect(8, y + 20, 470, 30));
    }
    sstJoinColorsTool->addTab(automatic, QStringLiteral("Automatic"));

    // "G2V"
    auto* g2v = new QWidget;
    cmdSetG2VMode = button(g2v, QStringLiteral("Set G2V as Join Colors Method"), QRect(8, 8, 488, 28));
    QGroupBox* fraAngle = frame(g2v, QStringLiteral("Object Elevation "), QRect(8, 44, 488, 54));
    label(fraAngle, QStringLiteral("Angle [degrees]:"), QRect(8, 24, 160, 20));
    txtG2VAngle = box(fraAngle, QRect(176, 22, 100, 24));
    QGroupBox* fraExt = frame(g2v, QStringLiteral(" Atmospheric Extinction "), QRect(8, 106, 240, 200));
    QGroupBox* fraFlux = frame(g2v, QStringLiteral(" G2V Fluxes"), QRect(256, 106, 240, 200));
    const char* kNames[3] = {"Red Coefficient:", "Green Coefficient:", "Blue Coefficient:"};
    const char* fNames[3] = {"Red G2V Flux:", "Green G2V Flux:", "Blue G2V Flux:"};
    // Pointers to the members, so that one loop can both create and store the six boxes.
    QLineEdit** kBoxes[3] = {&txtRedK, &txtGrnK, &txtBluK};
    QLineEdit** fBoxes[3] = {&txtRedFlux, &txtGrnFlux, &txtBluFlux};
    for (int i = 0; i < 3; ++i) {
        label(fraExt, QString::fromLatin1(kNames[i]), QRect(8, 24 + 30 * i, 130, 20));
        *kBoxes[i] = box(fraExt, QRect(140, 22 + 30 * i, 90, 24));
        label(fraFlux, QString::fromLatin1(fNames[i]), QRect(8, 24 + 30 * i, 130, 20));
        *fBoxes[i] = box(fraFlux, QRect(140, 22 + 30 * i, 90, 24));
    }
    cmdKSave = button(fraExt, QStringLiteral("Save"), QRect(8, 120, 70, 26));
    cmdKRecall = button(fraExt, QStringLiteral("Recall"), QRect(84, 120, 70, 26));
    cmdKReset = button(fraExt, QStringLiteral("Reset"), QRect(160, 120, 70, 26));
    sstJoinColorsTool->addTab(g2v, QStringLiteral("G2V"));

    // "Adjusters"
    auto* adjusters = new QWidget;
    // n places the frame in a two-column grid with 72-pixel rows. The slider's raw value is scaled
    // in sldAdjuster_Change: saturation and gamma by 1/100, smoothing by 1/10. For example, the
    // gamma range 40 to 250 gives 0.4 to 2.5.
    auto adjuster = [&](const QString& title, int lo, int hi, int large, int v, int n, QSlider*& s, QLabel*& l) {
        QGroupBox* f = frame(adjusters, title, QRect(8 + (n % 2) * 248, 4 + (n / 2) * 72, 240, 68));
        s = slider(f, lo, hi, large, 10, v, QRect(8, 22, 160, 30));
        l = label(f, QString(), QRect(172, 26, 64, 20));
        return f;
    };
    adjuster(QStringLiteral("Color Saturation"), 0, 200, 10, 100, 0, sldSat, lblSat)
        ->setToolTip(QStringLiteral("Set the overall color strength."));
    adjuster(QStringLiteral("Color Smoothing Radius"), 0, 100, 10, 0, 1, sldSmoo, lblSmoo);
    adjuster(QStringLiteral("Gamma"), 40, 250, 10, 100, 2, sldGamma, lblGamma)
        ->setToolTip(QStringLiteral("Set the low-level brightness boost."));
    fraMerge = adjuster(QStringLiteral("Merge Luminance #2"), 0, 100, 10, 40, 3, sldMerge, lblMerge);
    fraMerge->setToolTip(QStringLiteral("Set the strength of the luminance channel."));
    label(fraMerge, QStringLiteral("Increase Lum #2  ->"), QRect(8, 50, 160, 16));
    adjuster(QStringLiteral(" Highlight Saturation (Stars)"), 0, 100, 5, 10, 4, sldHighlightSaturation,
             lblHighlightSaturation);
    adjuster(QStringLiteral("Shadow Saturation (Sky)"), 0, 100, 5, 0, 5, sldShadowSaturation, lblShadowSaturation);
    // Three captions of this length do not share one row of the page.
    QGroupBox* fraDiag = frame(adjusters, QStringLiteral(" Diagnostic Images "), QRect(8, 222, 488, 92));
    cmdLuminanceOnly = button(fraDiag, QStringLiteral("Display Luminance Image"), QRect(8, 22, 232, 28));
    cmdSaturation = button(fraDiag, QStringLiteral("Display Saturation Image"), QRect(248, 22, 232, 28));
    cmdChromaOnly = button(fraDiag, QStringLiteral("Display Chrominance Image"), QRect(8, 54, 232, 28));
    cmdChromaOnly->setToolTip(
        QStringLiteral("Show only the chrominance values in the image using the current settings"));
    sstJoinColorsTool->addTab(adjusters, QStringLiteral("Adjusters"));

    // "Manual"
    auto* manual = new QWidget;
    QGroupBox* fraBalance = frame(manual, QStringLiteral(" Color Balance Buttons "), QRect(8, 4, 488, 100));
    // The index decides what cmdRGB_Click does. Indices 0 to 2 raise the red, green and blue
    // ratios, 3 to 5 lower them, 6 and 7 move the luminance black point, and 8 and 9 move the
    // white point.
    const char* captions[10] = {"+R", "+G", "+B", "-R", "-G", "-B", "+S", "-S", "-L", "+L"};
    for (int i = 0; i < 10; ++i)
        cmdRGB[size_t(i)] =
            button(fraBalance, QString::fromLatin1(captions[i]), QRect(8 + (i % 5) * 48, 20 + (i / 5) * 30, 44, 26));
    label(fraBalance, QStringLiteral("-   Speed  +"), QRect(260, 20, 200, 20));
    slrSpeed = slider(fraBalance, 0, 20, 2, 5, 10, QRect(260, 44, 220, 30));
    fraByNumbers = frame(manual, QStringLiteral(" By-The-Numbers Color "), QRect(8, 108, 488, 210));
    fraByNumbers->setToolTip(QStringLiteral("Manually tweak the color and brightness of the image"));
    // txtEndPoint layout: even indices 0, 2 and 4 hold the red, green and blue sky levels; odd
    // indices 1, 3 and 5 hold their ratios; 6 holds the luminance black point and 7 the white
    // point.
    const char* epNames[8] = {"R Sky", "R Bright", "G Sky", "G Bright", "B Sky", "B Bright", "Black", "White"};
    const char* epColours[8] = {"red", "red", "green", "green", "blue", "blue", "palette(text)", "white"};
    const char* epChannels[4] = {"red", "green", "blue", "luminance"};
    for (int i = 0; i < 8; ++i) {
        QGroupBox* f = frame(fraByNumbers, QString::fromLatin1(epNames[i]),
                             QRect(8 + (i % 4) * 118, 20 + (i / 4) * 90, 112, 84));
        colour(f, epColours[i]);
        txtEndPoint[size_t(i)] = box(f, QRect(8, 24, 96, 24));
        txtEndPoint[size_t(i)]->setObjectName(QStringLiteral("txtEndPoint_%1").arg(i));
        // Indices 6 and 7 map through min(i / 2, 3) to the luminance channel, with 6 as "lower"
        // and 7 as "upper".
        txtEndPoint[size_t(i)]->setToolTip(QStringLiteral("Set %1 pixel value of %2 channel stretch range")
                                               .arg(i % 2 == 0 && i < 6 ? "lower" : i < 6 ? "upper"
                                                                            : i == 6     ? "lower"
                                                                                         : "upper")
                                               .arg(epChannels[std::min(i / 2, 3)]));
    }
    sstJoinColorsTool->addTab(manual, QStringLiteral("Manual"));

    // Outside the tabs.
    QGroupBox* fraRoll = frame(this, QStringLiteral("Saturation Rolloffs and Cutoffs"), QRect(4, 368, 512, 80));
    // Starts disabled in Initform until red, green and blue are all chosen. Its state is mirrored
    // into RollChecked by chkNoiseRed_Click.
    chkNoiseRed = new QCheckBox(QStringLiteral("Apply Rolloffs and Cutoffs"), fraRoll);
    chkNoiseRed->setGeometry(8, 20, 300, 20);
    const char* rollNames[4] = {"Low Cutoff", "Low Rolloff", "High Rolloff", "High Cutoff"};
    for (int i = 0; i < 4; ++i) {
        label(fraRoll, QString::fromLatin1(rollNames[i]), QRect(8 + 124 * i, 42, 116, 14));
        txtRoll[size_t(i)] = box(fraRoll, QRect(8 + 124 * i, 56, 116, 20));
    }
    QGroupBox* fraName = frame(this, QStringLiteral("Name for New Color Image"), QRect(4, 452, 512, 52));
    txtName = box(fraName, QRect(8, 22, 496, 24));
    txtName->setText(QStringLiteral("New Color Image"));
    cmdRefreshColorImage = button(this, QStringLiteral("Make Color Image"), QRect(4, 510, 250, 30));
    lblJoinColorMode = label(this, QString(), QRect(262, 516, 120, 20));
    cmdClose = button(this, QStringLiteral("Close"), QRect(392, 510, 124, 30));
    cmdClose->setToolTip(QStringLiteral("Dismiss this window"));
}

void mdiJoinColorsTool::connectControls() {
    for (int i = 0; i < 5; ++i)
        connect(cboSource[size_t(i)], &QComboBox::activated, this, [this, i] { cboSource_Click(i); });
    for (int i = 0; i < 3; ++i)
        connect(opbColorEndpoints[size_t(i)], &QRadioButton::clicked, this, [this, i] { opbColorEndpoints_Click(i); });
    for (int i = 0; i < 2; ++i)
        connect(optOutput[size_t(i)], &QRadioButton::clicked, this, [this, i] { optOutput_Click(i); });
    connect(chkNoiseRed, &QCheckBox::clicked, this, [this] { chkNoiseRed_Click(); });
    // Handlers that catch nothing themselves run through untrapped.
    connect(cmdRefreshColorImage, &QPushButton::clicked, this,
            [this] { untrapped([this] { cmdRefreshColorImage_Click(); }); });
    connect(cmdNewColorImage, &QPushButton::clicked, this, [this] { cmdNewColorImage_Click(); });
    connect(cmdLuminanceOnly, &QPushButton::clicked, this, [this] { cmdDiagnostic_Click(1); });
    connect(cmdChromaOnly, &QPushButton::clicked, this, [this] { cmdDiagnostic_Click(2); });
    connect(cmdSaturation, &QPushButton::clicked, this, [this] { cmdDiagnostic_Click(3); });
    connect(cmdSaveSettings, &QPushButton::clicked, this, [this] { untrapped([this] { cmdSaveSettings_Click(); }); });
    connect(cmdRecallSettings, &QPushButton::clicked, this,
            [this] { untrapped([this] { cmdRecallSettings_Click(); }); });
    connect(cmdDefaultSettings, &QPushButton::clicked, this, [this] { cmdDefaultSettings_Click(); });
    // setChecked does not emit clicked, so the handler is called directly to record Method and the
    // mode label.
    connect(cmdSetG2VMode, &QPushButton::clicked, this, [this] {
        opbColorEndpoints[0]->setChecked(true);
        opbColorEndpoints_Click(0);
    });
    connect(cmdKSave, &QPushButton::clicked, this, [this] { untrapped([this] { cmdKSave_Click(); }); });
    connect(cmdKRecall, &QPushButton::clicked, this, [this] { untrapped([this] { cmdKRecall_Click(); }); });
    connect(cmdKReset, &QPushButton::clicked, this, [this] { untrapped([this] { cmdKReset_Click(); }); });
    // valueChanged also fires on programmatic setValue. That is why SetDefaultValues and
    // cmdRecallSettings_Click block these sliders while setting them.
    for (QSlider* s : {sldSat, sldSmoo, sldGamma, sldMerge, sldHighlightSaturation, sldShadowSaturation})
        connect(s, &QSlider::valueChanged, this, [this] { sldAdjuster_Change(); });
    for (int i = 0; i < 4; ++i)
        connect(slrAuto[size_t(i)], &QSlider::valueChanged, this, [this, i] { slrAuto_Change(i); });
    connect(slrSpeed, &QSlider::valueChanged, this, [this] { slrSpeed_Change(); });
    for (int i = 0; i < 8; ++i) {
        QLineEdit* b = txtEndPoint[size_t(i)];
        // editingFinished fires on Return as well as on focus loss. On Return the box still has
        // focus, so only the returnPressed path runs, which both validates and rebuilds.
        connect(b, &QLineEdit::editingFinished, this, [this, i] {
            if (!txtEndPoint[size_t(i)]->hasFocus()) txtEndPoint_Validate(i);
        });
        // 13 is the Return key code that txtEndPoint_KeyPress checks for.
        connect(b, &QLineEdit::returnPressed, this, [this, i] { untrapped([this, i] { txtEndPoint_KeyPress(i, 13); }); });
        onDoubleClick(b, [this, i] { untrapped([this, i] { txtEndPoint_DblClick(i); }); });
    }
    for (int i = 0; i < 10; ++i)
        connect(cmdRGB[size_t(i)], &QPushButton::clicked, this, [this, i] { untrapped([this, i] { cmdRGB_Click(i); }); });
    for (int i = 0; i < 4; ++i) {
        connect(txtRoll[size_t(i)], &QLineEdit::editingFinished, this, [this, i] { txtRoll_Validate(i); });
        onDoubleClick(txtRoll[size_t(i)], [this, i] { txtRoll_DblClick(i); });
    }
    connect(cmdClose, &QPushButton::clicked, this, [this] { UnloadTool(); });
}

// ---- Lifecycle ----

void mdiJoinColorsTool::Form_Load() {
    // The window is shown before Initform fills it.
    LoadToolWindow(this, "mdiJoinColorsTool", "JoinColorsTool", ToolManagement::ttJoinColorsTool);
    show();
    Initform();
}

void mdiJoinColorsTool::Form_Activate() {
    // A minimised window reports no active tool.
    ToolManagement::ToolActivated(KOR::IsMinimised(this) ? ToolManagement::ttNone
                                                          : ToolManagement::ttJoinColorsTool);
    // Documents may have been opened or closed while another window was active, so the lists are
    // rebuilt on every activation.
    UpdateListBoxes();
}

void mdiJoinColorsTool::Form_Unload() {
    // Drops the source handles and choices, so a closed tool keeps no reference to the documents.
    Source = {};
    SourceChosen = {};
    ToolManagement::ToolUnloaded(QStringLiteral("mdiJoinColorsTool"));
}

void mdiJoinColorsTool::closeEvent(QCloseEvent* event) {
    event->accept();
    UnloadTool();
}

// Each item's data is the document slot number. The index is set to -1 so that no box shows a
// choice until the user picks one. The blocker keeps clear, addItem and the index change from
// emitting signals.
void mdiJoinColorsTool::fillLists() {
    for (QComboBox* b : cboSource) {
        QSignalBlocker quiet(b);
        b->clear();
        for (int16_t slot : DocManagement::GreyscaleSlots()) b->addItem(DocManagement::Docs(slot).Caption(), int(slot));
        b->setCurrentIndex(-1);
    }
}

// Runs SetDefaultValues first and cmdRecallSettings_Click last, so stored settings override the
// built-in defaults.
void mdiJoinColorsTool::Initform() {
    sstJoinColorsTool->setCurrentIndex(0);
    const char* captions[5] = {"Red", "Green", "Blue", "Luminance Image (optional)", "Luminance Image #2 (optional)"};
    const char* colours[5] = {"red", "green", "blue", "white", "white"};
    const char* tips[5] = {"Select image for red channel.", "Select image for green channel.",
                           "Select image for blue channel.", "Select luminance image.",
                           "Select auxiliary luminance image."};
    for (size_t i = 0; i < 5; ++i) {
        fraColor[i]->setTitle(QString::fromLatin1(captions[i]));
        colour(fraColor[i], colours[i]);
        fraColor[i]->setToolTip(QString::fromLatin1(tips[i]));
        cboSource[i]->setToolTip(QString::fromLatin1(tips[i]));
    }
    fillLists();
    SourceChosen = {};
    BalanceStep = 10;
    cmdRefreshColorImage->setText(QStringLiteral("Make Color Image"));
    enableBuild(false);
    cmdSaturation->setEnabled(false);
    for (QPushButton* b : cmdRGB) b->setEnabled(false);
    for (int i = 0; i < 8; ++i) {
        // Sky boxes (0, 2, 4) and black (6) start at 0. Ratio boxes (1, 3, 5) and white (7) start
        // at 1.
        txtEndPoint[size_t(i)]->setText(text(i % 2 == 0 && i < 6 ? 0.0f : i == 6 ? 0.0f : 1.0f));
        txtEndPoint[size_t(i)]->setEnabled(false);
    }
    fraMerge->hide();
    txtName->setEnabled(false);
    chkNoiseRed->setEnabled(false);
    // With an empty handle, the next build creates a fresh working document.
    WorkDoc = DocHandle();
    SetDefaultValues();
    cmdRecallSettings_Click();
}

void mdiJoinColorsTool::enableBuild(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{cmdRefreshColorImage, cmdNewColorImage, cmdChromaOnly,
                                                      cmdLuminanceOnly, fraByNumbers})
        w->setEnabled(on);
}

// Restores built-in values for the method, rolloffs, fluxes, extinction coefficients, elevation
// angle, output range and every slider.
void mdiJoinColorsTool::SetDefaultValues() {
    opbColorEndpoints[1]->setChecked(true);
    opbColorEndpoints_Click(1);
    RollChecked = false;
    chkNoiseRed->setChecked(false);
    for (QLineEdit* b : txtRoll) b->setEnabled(false);
    RedRat = GrnRat = BluRat = 1;
    RedFlux = GrnFlux = BluFlux = 1;
    RedK = 0.128f;
    GrnK = 0.202f;
    BluK = 0.294f;
    txtRedFlux->setText(text(RedFlux));
    txtGrnFlux->setText(text(GrnFlux));
    txtBluFlux->setText(text(BluFlux));
    txtRedK->setText(text(RedK));
    txtGrnK->setText(text(GrnK));
    txtBluK->setText(text(BluK));
    txtG2VAngle->setText(text(60));
    optOutput[0]->setChecked(true);
    OutputMin = 0;
    OutputMax = 255;
    // setSlider triggers slrAuto_Change only when the value actually changes. The loop after it
    // refreshes all four labels even when a slider already sat at 25.
    for (QSlider* s : slrAuto) setSlider(s, 25);
    for (int i = 0; i < 4; ++i) slrAuto_Change(i);
    Gam = 1;
    Sat = 1;
    Smoo = 0;
    Merge = 0.4f;
    HighlightSaturation = 10;
    ShadowSaturation = 0;
    {
        // Blocked, so the six slider changes produce a single sldAdjuster_Change call afterwards.
        QSignalBlocker a(sldGamma), b(sldSat), c(sldSmoo), d(sldMerge), e(sldHighlightSaturation),
            f(sldShadowSaturation);
        sldGamma->setValue(100);
        sldSat->setValue(100);
        sldSmoo->setValue(0);
        sldMerge->setValue(40);
        sldHighlightSaturation->setValue(10);
        sldShadowSaturation->setValue(0);
    }
    sldAdjuster_Change();
    // Rolloffs are fractions of OutputMax. showRolls multiplies them out, for example 0.06 × 255 =
    // 15.3.
    LoCutOff = 0.06f;
    LoRollOff = 0.1f;
    HiRollOff = 0.9f;
    HiCutOff = 1.1f;
    showRolls();
    // The automatic sliders' change selected "Automatic Color" already.
    opbColorEndpoints[1]->setChecked(true);
    opbColorEndpoints_Click(1);
}

void mdiJoinColorsTool::setSlider(QSlider* s, int v) { s->setValue(std::clamp(v, s->minimum(), s->maximum())); }

void mdiJoinColorsTool::UpdateListBoxes() {
    // Slot numbers of the chosen boxes are captured before fillLists clears the lists.
    std::array<int16_t, 5> kept{};
    for (size_t i = 0; i < 5; ++i)
        if (SourceChosen[i]) kept[i] = int16_t(cboSource[i]->currentData().toInt());
    fillLists();
    for (size_t i = 0; i < 5; ++i) {
        if (!SourceChosen[i]) continue;
        // A source whose document has closed loses its choice, and building is disabled until red,
        // green and blue are chosen again.
        if (!Source[i].alive()) {
            SourceChosen[i] = false;
            enableBuild(false);
            continue;
        }
        const int at = cboSource[i]->findData(int(kept[i]));
        if (at < 0) continue;
        cboSource[i]->setCurrentIndex(at);
        // Reselecting the item does not emit activated, so the handler is called to restore Source
        // and the enabled controls.
        cboSource_Click(int(i));
    }
}

void mdiJoinColorsTool::cboSource_Click(int Index) {
    QComboBox* b = cboSource[size_t(Index)];
    // An empty box (index -1) records nothing.
    if (b->currentIndex() < 0) return;
    Source[size_t(Index)] = DocHandle::ofSlot(int16_t(b->currentData().toInt()));
    SourceChosen[size_t(Index)] = true;
    // Build controls are enabled only once red, green and blue are all chosen; this handler never
    // disables them.
    if (SourceChosen[0] && SourceChosen[1] && SourceChosen[2]) {
        enableBuild(true);
        cmdSaturation->setEnabled(true);
        txtName->setEnabled(true);
        chkNoiseRed->setEnabled(true);
        for (QLineEdit* e : txtEndPoint) e->setEnabled(true);
        for (QPushButton* c : cmdRGB) c->setEnabled(true);
    }
    // The merge adjuster is shown only when all five sources are chosen, so both luminance images
    // are present.
    fraMerge->setVisible(std::all_of(SourceChosen.begin(), SourceChosen.end(), [](bool c) { return c; }));
}

void mdiJoinColorsTool::opbColorEndpoints_Click(int Index) {
    Method = int16_t(Index);
    lblJoinColorMode->setText(QString::fromLatin1(kModes[Index]));
}

void mdiJoinColorsTool::optOutput_Click(int Index) {
    OutputMin = 0;
    // OutputMin is always reset to 0. Only the displayed rolloffs change, because the stored
    // fractions stay the same. For example, a LoCutOff of 0.06 shows 15.3 at 255 and 3932.1 at
    // 65535.
    OutputMax = Index == 0 ? 255.0f : 65535.0f;
    showRolls();
}

void mdiJoinColorsTool::chkNoiseRed_Click() {
    RollChecked = chkNoiseRed->isChecked();
    for (QLineEdit* b : txtRoll) b->setEnabled(RollChecked);
}

// Returns a reference, so the validate and double-click handlers write straight into the member.
// Any index of 3 or more maps to HiCutOff.
float& mdiJoinColorsTool::rollValue(int Index) {
    switch (Index) {
        case 0: return LoCutOff;
        case 1: return LoRollOff;
        case 2: return HiRollOff;
        default: return HiCutOff;
    }
}

void mdiJoinColorsTool::showRolls() {
    for (int i = 0; i < 4; ++i) txtRoll[size_t(i)]->setText(text(rollValue(i) * OutputMax));
}

namespace {
float clampRoll(int Index, float f) {
    // Fraction limits per index: the low cutoff allows -0.5 to 1, both rolloffs 0 to 1, and the
    // high cutoff 0 to 1.5. For example, typing 300 at OutputMax 255 keeps 1.176 for the high
    // cutoff but clamps to 1 (shown as 255) for the high rolloff.
    constexpr float lo[4] = {-0.5f, 0, 0, 0}, hi[4] = {1, 1, 1, 1.5f};
    return std::clamp(f, lo[Index], hi[Index]);
}
}  // namespace

void mdiJoinColorsTool::txtRoll_Validate(int Index) {
    // The typed pixel value is turned into a fraction of OutputMax, clamped, and shown again in
    // pixel units.
    rollValue(Index) = clampRoll(Index, value(txtRoll[size_t(Index)]) / OutputMax);
    txtRoll[size_t(Index)]->setText(text(rollValue(Index) * OutputMax));
}

void mdiJoinColorsTool::txtRoll_DblClick(int Index) {
    const mdiDoc* work = WorkDoc.get();
    if (!work) return;  // nothing was double-clicked in a working image yet
    // Takes the pixel value last double-clicked in the working image as the new limit.
    rollValue(Index) = clampRoll(Index, work->DblClickPV / OutputMax);
    txtRoll[size_t(Index)]->setText(text(rollValue(Index) * OutputMax));
}

// Converts raw slider positions into the build values. For example, a smoothing slider at 25 gives
// 2.5 and a gamma slider at 40 gives 0.4. The two saturation sliders stay whole percentages.
void mdiJoinColorsTool::sldAdjuster_Change() {
    Sat = float(sldSat->value()) / 100.0f;
    lblSat->setText(text(Sat));
    Smoo = float(sldSmoo->value()) / 10.0f;
    lblSmoo->setText(text(Smoo));
    Gam = float(sldGamma->value()) / 100.0f;
    lblGamma->setText(text(Gam));
    Merge = float(sldMerge->value()) / 100.0f;
    lblMerge->setText(text(Merge));
    HighlightSaturation = float(sldHighlightSaturation->value());
    lblHighlightSaturation->setText(NumberFormat::Format(HighlightSaturation, QStringLiteral("#0")) + "%");
    ShadowSaturation = float(sldShadowSaturation->value());
    lblShadowSaturation->setText(NumberFormat::Format(ShadowSaturation, QStringLiteral("#0")) + "%");
}

// ---- Settings ----

void mdiJoinColorsTool::cmdSaveSettings_Click() {
    // Copies the current members and raw automatic and saturation slider positions into the shared
    // parameter block, then persists it. Fluxes and extinction coefficients are not part of this
    // block.
    ToolManagement::JoinColorsToolParameters& p = ToolManagement::Parameters.JoinColorsTool;
    p.Method = Method;
    p.Gam = Gam;
    p.Sat = Sat;
    p.Merge = Merge;
    p.Smoo = Smoo;
    p.LoRollOff = LoRollOff;
    p.HiRollOff = HiRollOff;
    p.LoCutOff = LoCutOff;
    p.HiCutOff = HiCutOff;
    p.slrAutoLumSkyLevel = slrAuto[0]->value();
    p.slrAutoLumImageLevel = slrAuto[1]->value();
    p.slrAutoColorSkyLevel = slrAuto[2]->value();
    p.slrAutoColorImageLevel = slrAuto[3]->value();
    p.sldHighlightSaturation = sldHighlightSaturation->value();
    p.sldShadowSaturation = sldShadowSaturation->value();
    p.RollChecked = RollChecked;
    p.OutputMin = OutputMin;
    p.OutputMax = OutputMax;
    ToolManagement::SaveSettingToolParameters(ToolManagement::ttJoinColorsTool);
}

void mdiJoinColorsTool::cmdRecallSettings_Click() {
    ToolManagement::JoinColorsToolParameters& p = ToolManagement::Parameters.JoinColorsTool;
    // The block must be filled from storage before its fields are copied.
    ToolManagement::GetSettingToolParameters(ToolManagement::ttJoinColorsTool);
    Method = p.Method;
    Gam = p.Gam;
    Sat = p.Sat;
    Merge = p.Merge;
    Smoo = p.Smoo;
    LoRollOff = p.LoRollOff;
    HiRollOff = p.HiRollOff;
    LoCutOff = p.LoCutOff;
    HiCutOff = p.HiCutOff;
    RollChecked = p.RollChecked;
    OutputMin = p.OutputMin;
    OutputMax = p.OutputMax;
    setSlider(slrAuto[0], p.slrAutoLumSkyLevel);
    setSlider(slrAuto[1], p.slrAutoLumImageLevel);
    setSlider(slrAuto[2], p.slrAutoColorSkyLevel);
    setSlider(slrAuto[3], p.slrAutoColorImageLevel);
    {
        QSignalBlocker a(sldGamma), b(sldSat), c(sldSmoo), d(sldMerge), e(sldHighlightSaturation),
            f(sldShadowSaturation);
        // A stored gamma beyond the slider's reach takes the slider's nearest end.
        setSlider(sldGamma, int(std::lround(Gam * 100)));
        setSlider(sldSat, int(std::lround(Sat * 100)));
        setSlider(sldSmoo, int(std::lround(Smoo * 10)));
        setSlider(sldMerge, int(std::lround(Merge * 100)));
        setSlider(sldHighlightSaturation, p.sldHighlightSaturation);
        setSlider(sldShadowSaturation, p.sldShadowSaturation);
    }
    sldAdjuster_Change();
    // optOutput_Click forces OutputMin to 0 and OutputMax to 65535, so the stored OutputMin is
    // saved and restored around it. Any stored maximum other than 255 ends up as 65535; for
    // example, 4095 becomes 65535.
    const float outMin = OutputMin;
    if (OutputMax == 255) {
        optOutput[0]->setChecked(true);
    } else {
        optOutput[1]->setChecked(true);
        optOutput_Click(1);
    }
    OutputMin = outMin;
    // A stored Method outside 0 to 2 leaves the radio buttons and label as they were.
    if (Method >= 0 && Method <= 2) {
        opbColorEndpoints[size_t(Method)]->setChecked(true);
        opbColorEndpoints_Click(Method);
    }
    // setChecked does not emit clicked, so the handler is called to sync RollChecked and the
    // rolloff boxes.
    chkNoiseRed->setChecked(RollChecked);
    chkNoiseRed_Click();
    showRolls();
    // Fluxes come from separate per-user settings rather than from the parameter block.
    RedFlux = ToolManagement::GetSettingSingle(kJoinUserInfo, QStringLiteral("RedWeight"), 0.1f, 10, 1);
    GrnFlux = ToolManagement::GetSettingSingle(kJoinUserInfo, QStringLiteral("GreenWeight"), 0.1f, 10, 1);
    BluFlux = ToolManagement::GetSettingSingle(kJoinUserInfo, QStringLiteral("BlueWeight"), 0.1f, 10, 1);
    txtRedFlux->setText(text(RedFlux));
    txtGrnFlux->setText(text(GrnFlux));
    txtBluFlux->setText(text(BluFlux));
}

void mdiJoinColorsTool::cmdKSave_Click() {
    // The box texts are stored as typed. RedK, GrnK and BluK are refreshed from the boxes only
    // when a G2V build reads them.
    Settings::SaveSetting(kJoinUserInfo, QStringLiteral("RedExtinct"), txtRedK->text());
    Settings::SaveSetting(kJoinUserInfo, QStringLiteral("GreenExtinct"), txtGrnK->text());
    Settings::SaveSetting(kJoinUserInfo, QStringLiteral("BlueExtinct"), txtBluK->text());
}

void mdiJoinColorsTool::cmdKRecall_Click() {
    // These boxes take QString::number formatting, not the text() helper used elsewhere.
    txtRedK->setText(QString::number(
        double(ToolManagement::GetSettingSingle(kJoinUserInfo, QStringLiteral("RedExtinct"), 0.05f, 0.5f, 0.128f))));
    txtGrnK->setText(QString::number(
        double(ToolManagement::GetSettingSingle(kJoinUserInfo, QStringLiteral("GreenExtinct"), 0.05f, 0.5f, 0.202f))));
    txtBluK->setText(QString::number(
        double(ToolManagement::GetSettingSingle(kJoinUserInfo, QStringLiteral("BlueExtinct"), 0.05f, 0.5f, 0.294f))));
}

void mdiJoinColorsTool::cmdKReset_Click() {
    RedK = 0.128f;
    GrnK = 0.202f;
    BluK = 0.294f;
    txtRedK->setText(text(RedK));
    txtGrnK->setText(text(GrnK));
    txtBluK->setText(text(BluK));
    txtG2VAngle->setText(text(60));
    // The extinction coefficients and angle return to built-in numbers, but the fluxes are
    // reloaded from stored settings.
    RedFlux = ToolManagement::GetSettingSingle(kJoinUserInfo, QStringLiteral("RedWeight"), 0.1f, 10, 1);
    GrnFlux = ToolManagement::GetSettingSingle(kJoinUserInfo, QStringLiteral("GreenWeight"), 0.1f, 10, 1);
    BluFlux = ToolManagement::GetSettingSingle(kJoinUserInfo, QStringLiteral("BlueWeight"), 0.1f, 10, 1);
    txtRedFlux->setText(text(RedFlux));
    txtGrnFlux->setText(text(GrnFlux));
    txtBluFlux->setText(text(BluFlux));
    // All three fluxes reading 1 is taken to mean none were stored, and the user is told so.
    if (RedFlux == 1 && GrnFlux == 1 && BluFlux == 1)
        Ui::get().msgBox(QStringLiteral("G2V fluxes not saved to Registry."), Ui::OKOnly,
                         QStringLiteral("Korvane advisiory."));
}

// ---- Build buttons ----

void mdiJoinColorsTool::cmdRefreshColorImage_Click() {
    // Building from the Automatic tab (index 1) switches the method to Automatic first.
    if (sstJoinColorsTool->currentIndex() == 1) {
        opbColorEndpoints[1]->setChecked(true);
        opbColorEndpoints_Click(1);
    }
    BuildColorImage();
}

void mdiJoinColorsTool::cmdNewColorImage_Click() {
    try {
        // Ignored while a build is running, which can happen because the build yields to the event
        // loop.
        if (BuildBusy) return;
        Image = Source;
        // The sources' checks come first; a refused build makes no image.
        if (!sourcesStillOpen()) return;
        // Image[0] is live here, because sourcesStillOpen has just checked every chosen slot.
        SourceXmax = float(Image[0].get()->Xmax);
        SourceYmax = float(Image[0].get()->Ymax);
        // BuildColorImage repeats the source checks and fills the new document.
        MakeWorkingImage();
        BuildColorImage();
    } catch (...) {
        KOR::ReportCurrentError(kJoinColorsHelp);
    }
}

void mdiJoinColorsTool::cmdDiagnostic_Click(int16_t Mode) {
    try {
        // The mode is cleared on both the normal and the failing path, so later builds display
        // normally. Mode 1 shows luminance, mode 2 chrominance and mode 3 saturation.
        DiagnosticMode = Mode;
        BuildColorImage();
    } catch (...) {
        DiagnosticMode = 0;
        KOR::ReportCurrentError(kJoinColorsHelp);
        return;
    }
    DiagnosticMode = 0;
}

// ---- Build ----

bool mdiJoinColorsTool::sourcesStillOpen() {
    // Checks run in order: closed documents, missing red, green or blue, mismatched sizes, then
    // zero G2V fluxes. The first failure stops with a message. Slot 0 marks a box never chosen.
    for (size_t i = 0; i < 5; ++i) {
        if (Image[i].slot() != 0 && !Image[i].alive()) {
            // The busy cursor is cleared before the modal message appears.
            Ui::get().setBusy(false);
            Ui::get().msgBox(QString::fromLatin1(kDeleted[i]), Ui::OKOnly, kToolTitle);
            return false;
        }
    }
    if (!SourceChosen[0] || !SourceChosen[1] || !SourceChosen[2]) {
        ColorOps::Advise(QStringLiteral("You must specify the RGB images..."));
        return false;
    }
    const mdiDoc& red = *Image[0].get();
    for (size_t i = 1; i < 5; ++i) {
        // Red, green and blue are always compared against red's size; a luminance slot is compared
        // only when chosen.
        if (i >= 3 && !SourceChosen[i]) continue;
        const mdiDoc* d = Image[i].get();
        if (d && (d->Xmax != red.Xmax || d->Ymax != red.Ymax)) {
            ColorOps::Advise(QStringLiteral("Images must be the same size..."));
            return false;
        }
    }
    // A flux of 0 would divide by zero in the G2V ratios.
    if (opbColorEndpoints[0]->isChecked() &&
        (value(txtRedFlux) == 0 || value(txtGrnFlux) == 0 || value(txtBluFlux) == 0)) {
        ColorOps::Advise(QStringLiteral("A G2V flux of 0 cannot be used."));
        return false;
    }
    return true;
}

void mdiJoinColorsTool::MakeWorkingImage() {
    // CreateNewInstance writes the new slot number into slot.
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, itColor);
    if (!DocManagement::DocOrNull(slot)) return;  // the table has shown why
    // Xmax and Ymax are the highest indices, so the size is one more; for example, an Xmax of 1023
    // gives a width of 1024. The int16_t casts limit the size to 32767.
    DocManagement::InitNewDocument(slot, int16_t(SourceXmax + 1), int16_t(SourceYmax + 1), 0);
    if (Image[0].alive()) DocManagement::CopyDocAttributes(Image[0].slot(), slot);
    DocManagement::Docs(slot).ImageType = itColor;
    WorkDoc = DocHandle::ofSlot(slot);
    // The caption change tells the user that later builds reuse this document.
    cmdRefreshColorImage->setText(QStringLiteral("Refresh Current Color Image"));
}

void mdiJoinColorsTool::BuildColorImage() {
    // Re-entry guard: the DoEvents calls inside a build can deliver another build click.
    if (BuildBusy) return;
    BuildScope scope(BuildBusy);
    Image = Source;
    if (!sourcesStillOpen()) return;
    SourceXmax = float(Image[0].get()->Xmax);
    SourceYmax = float(Image[0].get()->Ymax);
    // Reads the sizes again here, because this path can be reached without cmdNewColorImage_Click.
    buildSteps();
}

void mdiJoinColorsTool::buildSteps() {
    const int w = int(SourceXmax), h = int(SourceYmax);
    // The work planes live only for this build, whichever way it ends.
    struct Planes {
        mdiJoinColorsTool& t;
        // Declared before the planes are allocated, so its destructor empties all four planes on
        // every exit, including returns and exceptions.
        ~Planes() { t.WorkR = t.WorkG = t.WorkB = t.WorkL = VBArray<float>(); }
    } planes{*this};
    WorkR = VBArray<float>(0, w, 0, h);
    WorkG = VBArray<float>(0, w, 0, h);
    WorkB = VBArray<float>(0, w, 0, h);
    WorkL = VBArray<float>(0, w, 0, h);
    Ui::get().setBusy(true);
    // Ten steps to match the progress values 0 to 10 set below.
    KOR::StatusSession status(QStringLiteral("Build Color Image..."), 10, KOR::StatusSession::Button::Hidden);
    status.setProgress(0);
    KOR::DoEvents();
    status.setCaption(QStringLiteral("Create new color image..."));

    // Creates a working document when none exists or the last one was closed.
    if (!WorkDoc.alive()) MakeWorkingImage();
    mdiDoc* work = WorkDoc.get();
    if (!work) return;
    work->ImageType = itColor;

    status.setProgress(1);
    status.setCaption(QStringLiteral("Fill JoinColorsTool arrays..."));
    // Rereads the sliders directly and clamps the values to the ranges the document operations
    // receive.
    Gam = std::clamp(float(sldGamma->value()) / 100.0f, 0.25f, 4.0f);
    Sat = std::clamp(float(sldSat->value()) / 100.0f, 0.0f, 2.0f);
    Smoo = std::clamp(float(sldSmoo->value()) / 10.0f, 0.0f, 10.0f);
    Merge = std::clamp(float(sldMerge->value()) / 100.0f, 0.0f, 1.0f);
    // A saturation slider at 10 gives (100 - 10) × 0.25 / 100 = 0.225. At 100 it gives 0, and when
    // both sliders are at 100 the shaping step is skipped.
    const float HP = float(100 - sldHighlightSaturation->value()) * 0.25f / 100.0f;
    const float SP = float(100 - sldShadowSaturation->value()) * 0.25f / 100.0f;

    const bool lum = SourceChosen[3], lum2 = SourceChosen[4];
    // WorkR and WorkG serve as scratch for the two luminance images before the colour planes
    // overwrite them below, so this block must come first. With Merge at 0, only luminance #1 is
    // used.
    if (lum && lum2 && Merge != 0) {
        Image[3].get()->GetWholeImage(WorkR);
        Image[4].get()->GetWholeImage(WorkG);
        fpMerge(1 - Merge, WorkR.ppsa(), Merge, WorkG.ppsa(), 0, WorkL.ppsa());
    } else if (lum) {
        Image[3].get()->GetWholeImage(WorkL);
    } else if (lum2) {
        // Luminance #2 alone serves as the luminance.
        Image[4].get()->GetWholeImage(WorkL);
    }
    Image[0].get()->GetWholeImage(WorkR);
    Image[1].get()->GetWholeImage(WorkG);
    Image[2].get()->GetWholeImage(WorkB);
    // With no luminance source, WorkL becomes the mean of the three colour planes; for example,
    // 30, 60 and 90 give 60.
    if (!lum && !lum2) {
        fpAddArrays(WorkL.ppsa(), WorkR.ppsa());
        fpAddArrays(WorkL.ppsa(), WorkG.ppsa());
        fpAddArrays(WorkL.ppsa(), WorkB.ppsa());
        fpMultConst(WorkL.ppsa(), float(1.0f / 3.0f));
    }

    // The caption is the document number in brackets followed by the trimmed name.
    work->SetCaption(QStringLiteral("[%1] %2").arg(work->Number).arg(txtName->text().trimmed()));

    status.setProgress(2);
    status.setCaption(QStringLiteral("Evaluate sky and image parameters..."));
    // G2V and Automatic both take luminance endpoints from the histogram, while Manual reads the
    // black and white boxes. If no method is checked, the endpoints from the previous build stay.
    if (opbColorEndpoints[0]->isChecked()) {
        ColorChannelEndpoints_G2V();
        LuminanceChannelEndpoints_Auto();
    } else if (opbColorEndpoints[1]->isChecked()) {
        ColorChannelEndpoints_Auto();
        LuminanceChannelEndpoints_Auto();
    } else if (opbColorEndpoints[2]->isChecked()) {
        ColorChannelEndpoints_Manual();
        LuminanceChannelEndpoints_Manual();
    }
    KOR::DoEvents();
    // The yield may have closed the working image.
    work = WorkDoc.get();
    if (!work) return;

    status.setProgress(3);
    status.setCaption(QStringLiteral("Adding color to image..."));
    // Applies the sky offsets and per-channel ratios found above while combining the colour
    // planes.
    work->Color_CombineRGBImages_to_LumHueSat(WorkR, WorkG, WorkB, RedSky, GrnSky, BluSky, RedRat, GrnRat, BluRat);

    status.setProgress(4);
    status.setCaption(QStringLiteral("Adding luminance to image..."));
    work->PutWholeImage(WorkL);
    float p1 = 0;
    // Stretches the luminance from LumBlack to LumWhite onto the chosen output range.
    work->BrightnessScaling(LumBlack, LumWhite, OutputMin, OutputMax, 1, false, false, p1, 0);

    status.setProgress(5);
    status.setCaption(QStringLiteral("Smoothing color..."));
    if (Smoo > 0) work->Color_ColorSmoothing(Smoo);

    status.setProgress(6);
    status.setCaption(QStringLiteral("Altering color saturation..."));
    if (Sat != 1) work->Color_ColorSaturation(Sat);

    status.setProgress(7);
    status.setCaption(QStringLiteral("Gamma scaling luminance..."));
    if (Gam != 1) {
        float g = Gam;
        work->BrightnessScaling(OutputMin, OutputMax, OutputMin, OutputMax, 2, true, false, g, 0);
    }

    status.setProgress(8);
    status.setCaption(QStringLiteral("Saturation shaping..."));
    if (HP > 0 || SP > 0) work->Color_ColorSaturationShaper(OutputMin, OutputMax, HP, SP);
    // The stored fractions are scaled to pixel values, for example 0.06 × 255 = 15.3. Note the
    // argument order: low cutoff, low rolloff, high cutoff, high rolloff.
    if (RollChecked)
        work->Color_ColorRolloff(LoCutOff * OutputMax, LoRollOff * OutputMax, HiCutOff * OutputMax,
                                 HiRollOff * OutputMax);

    status.setProgress(9);
    // Clips luminance to the output range before display.
    work->Luminance_Clip(OutputMin, OutputMax);
    status.setCaption(QStringLiteral("Displaying the image..."));
    work->UpdateDisplaySettings();

    switch (DiagnosticMode) {
        case 1:
            work->ImageType = itImageFrame;
            work->DisplayImage(true, false, true, OutputMin, OutputMax);
            break;
        case 2:
            work->Color_ShowChrominanceOnly(OutputMax);
            work->DisplayImage(true, false, true, OutputMin, OutputMax);
            break;
        // The saturation image goes through WorkR into the document's float image and is shown
        // over 0 to 1 rather than the output range.
        case 3:
            work->CopyFromSatImage(WorkR);
            work->CopyToFPDImage(WorkR);
            work->ImageType = itImageFrame;
            work->DisplayImage(true, false, true, 0, 1);
            break;
        default: work->DisplayImage(true, false, true, OutputMin, OutputMax); break;
    }
    status.setProgress(10);
}

// ---- End points ----

float mdiJoinColorsTool::LumSkyFraction() const { return float(0.5 - 0.01 * slrAuto[0]->value()); }
// 1 - 0.0001 × 1.1694^v: v = 0 gives 0.9999, v = 25 gives about 0.995, and v = 50 gives about
// 0.75.
float mdiJoinColorsTool::LumImageFraction() const {
    return float(1.0 - 0.0001 * std::pow(1.1694, double(slrAuto[1]->value())));
}
float mdiJoinColorsTool::ColorSkyFraction() const { return float(0.5 - 0.01 * slrAuto[2]->value()); }
// Uses 50 - v, so the direction is reversed: slider 50 gives 0.9999 and slider 0 gives about 0.75.
float mdiJoinColorsTool::ColorImageFraction() const {
    return float(1.0 - 0.0001 * std::pow(1.1694, double(50 - slrAuto[3]->value())));
}

void mdiJoinColorsTool::slrAuto_Change(int Index) {
    const char* titles[4] = {"Sky Blackness: ", "Image Brightness: ", "Sky Saturation: ", "Histogram HiPoint: "};
    // Every fraction is computed, but only the moved slider's label is updated, to four decimals.
    const float f[4] = {LumSkyFraction(), LumImageFraction(), ColorSkyFraction(), ColorImageFraction()};
    lblAuto[size_t(Index)]->setText(QString::fromLatin1(titles[Index]) +
                                    NumberFormat::Format(f[Index], QStringLiteral("0.0000")));
    // Any automatic slider change selects the Automatic method.
    opbColorEndpoints[1]->setChecked(true);
    opbColorEndpoints_Click(1);
}

// The odd boxes receive the ratios, not the bright levels. DoEvents lets the boxes repaint during
// the build.
void mdiJoinColorsTool::showColorEndpoints() {
    txtEndPoint[0]->setText(text(RedSky));
    txtEndPoint[2]->setText(text(GrnSky));
    txtEndPoint[4]->setText(text(BluSky));
    txtEndPoint[1]->setText(NumberFormat::Format(RedRat, QStringLiteral("0.0000")));
    txtEndPoint[3]->setText(NumberFormat::Format(GrnRat, QStringLiteral("0.0000")));
    txtEndPoint[5]->setText(NumberFormat::Format(BluRat, QStringLiteral("0.0000")));
    KOR::DoEvents();
}

void mdiJoinColorsTool::ColorChannelEndpoints_Auto() {
    const float skyFraction = ColorSkyFraction(), imageFraction = ColorImageFraction();
    // Sky levels come from the work planes, while bright levels come from each source document's
    // statistics.
    fpGetSky(WorkR.ppsa(), 10, &RedSky, skyFraction);
    fpGetSky(WorkG.ppsa(), 10, &GrnSky, skyFraction);
    fpGetSky(WorkB.ppsa(), 10, &BluSky, skyFraction);
    float black = 0;
    Image[0].get()->ImageStatistics_GetNewBlackAndWhite(skyFraction, imageFraction, black, RedBright);
    Image[1].get()->ImageStatistics_GetNewBlackAndWhite(skyFraction, imageFraction, black, GrnBright);
    Image[2].get()->ImageStatistics_GetNewBlackAndWhite(skyFraction, imageFraction, black, BluBright);
    // Keeps each bright level at least 10 above its sky level, so the divisions below never use a
    // span under 10.
    if (RedBright - RedSky < 10) RedBright = RedSky + 10;
    if (GrnBright - GrnSky < 10) GrnBright = GrnSky + 10;
    if (BluBright - BluSky < 10) BluBright = BluSky + 10;
    // The widest channel span gets ratio 1 and narrower spans are scaled up to it. For example,
    // spans of 100, 200 and 400 give red 4, green 2 and blue 1, while a span of 10 against 400
    // gives 40, which is clamped to 10.
    const float r = std::max({RedBright - RedSky, GrnBright - GrnSky, BluBright - BluSky});
    RedRat = clampRatio(r / (RedBright - RedSky));
    GrnRat = clampRatio(r / (GrnBright - GrnSky));
    BluRat = clampRatio(r / (BluBright - BluSky));
    showColorEndpoints();
}

void mdiJoinColorsTool::ColorChannelEndpoints_G2V() {
    const float skyFraction = ColorSkyFraction();
    fpGetSky(WorkR.ppsa(), 10, &RedSky, skyFraction);
    fpGetSky(WorkG.ppsa(), 10, &GrnSky, skyFraction);
    fpGetSky(WorkB.ppsa(), 10, &BluSky, skyFraction);
    RedFlux = value(txtRedFlux);
    GrnFlux = value(txtGrnFlux);
    BluFlux = value(txtBluFlux);
    // z is the zenith angle, 90 minus the elevation, held to 0 to 89.
    float z = 90 - value(txtG2VAngle);
    if (z > 89) z = 89;
    if (z < 0) z = 0;
    // Secant of z minus one. For example, an elevation of 60 gives z = 30 and X ≈ 0.1547.
    const float X = float(1.0 / std::cos(double(z) * 3.14159265358979 / 180.0) - 1.0);
    RedK = value(txtRedK);
    GrnK = value(txtGrnK);
    BluK = value(txtBluK);
    // 10^(0.4 × X × K) divided by the flux. With X = 0.1547, K = 0.128 and a flux of 1, the red
    // ratio is about 1.018.
    RedRat = clampRatio(float(std::pow(10.0, 0.4 * double(X) * double(RedK)) / double(RedFlux)));
    GrnRat = clampRatio(float(std::pow(10.0, 0.4 * double(X) * double(GrnK)) / double(GrnFlux)));
    BluRat = clampRatio(float(std::pow(10.0, 0.4 * double(X) * double(BluK)) / double(BluFlux)));
    showColorEndpoints();
}

void mdiJoinColorsTool::ColorChannelEndpoints_Manual() {
    RedSky = value(txtEndPoint[0]);
    RedBright = value(txtEndPoint[1]);
    GrnSky = value(txtEndPoint[2]);
    GrnBright = value(txtEndPoint[3]);
    BluSky = value(txtEndPoint[4]);
    BluBright = value(txtEndPoint[5]);
    // The bright boxes hold the ratios directly, limited to 0.1 to 10. RedBright and the other
    // bright members keep the raw box value.
    RedRat = clampRatio(RedBright);
    GrnRat = clampRatio(GrnBright);
    BluRat = clampRatio(BluBright);
    showColorEndpoints();
}

void mdiJoinColorsTool::LuminanceChannelEndpoints_Auto() {
    // Black and white points come from WorkL's histogram at the fractions set by the luminance
    // sliders.
    ArrayOps::HistogramEndpoints(WorkL, LumBlack, LumWhite, LumSkyFraction(), LumImageFraction());
    txtEndPoint[6]->setText(text(LumBlack));
    txtEndPoint[7]->setText(text(LumWhite));
}

void mdiJoinColorsTool::LuminanceChannelEndpoints_Manual() {
    LumBlack = value(txtEndPoint[6]);
    LumWhite = value(txtEndPoint[7]);
}

// ---- Manual adjustments ----

void mdiJoinColorsTool::txtEndPoint_DblClick(int Index) {
    const mdiDoc* work = WorkDoc.get();
    if (!work) return;  // no working image, no picked pixel
    // Halves to even, as the document rounds the same click.
    const auto X = int16_t(std::nearbyint(work->DblClickX)), Y = int16_t(std::nearbyint(work->DblClickY));
    int source = -1;
    // Sky boxes 0, 2 and 4 map to sources 0, 1 and 2. Boxes 6 and 7 read luminance source 3 and
    // require red, green, blue and luminance all chosen. Ratio boxes ignore double-clicks.
    if (Index == 0 || Index == 2 || Index == 4) {
        source = Index / 2;
    } else if (Index == 6 || Index == 7) {
        if (!(SourceChosen[0] && SourceChosen[1] && SourceChosen[2] && SourceChosen[3])) return;
        source = 3;
    } else {
        return;
    }
    const mdiDoc* d = Source[size_t(source)].get();
    if (!d) {
        Ui::get().msgBox(source == 3 ? QStringLiteral("Luminance image deleted!") : QString::fromLatin1(kDeleted[source]),
                         Ui::OKOnly, kPickTitle);
        return;
    }
    txtEndPoint[size_t(Index)]->setText(text(d->GetFPDPixel(X, Y)));
    txtEndPoint_Validate(Index);
}

// Only the text is corrected; members are updated when a build reads the boxes. Ratio boxes are
// held to 0.1 to 10. Other boxes are capped at 1e16, and values below -1e16 are replaced by 0.
void mdiJoinColorsTool::txtEndPoint_Validate(int Index) {
    QLineEdit* b = txtEndPoint[size_t(Index)];
    const float v = value(b);
    if (Index == 1 || Index == 3 || Index == 5) {
        if (v > 10) b->setText(text(10));
        else if (v < 0.1f) b->setText(text(0.1f));
    } else {
        if (v > 1e16f) b->setText(text(1e16f));
        else if (v < -1e16f) b->setText(text(0));
    }
}

void mdiJoinColorsTool::txtEndPoint_KeyPress(int Index, int KeyAscii) {
    if (KeyAscii != 13) return;
    txtEndPoint_Validate(Index);
    // Return rebuilds in Manual mode with the validated box values.
    ApplyManualBalance();
}

void mdiJoinColorsTool::slrSpeed_Change() {
    // The step divisor is 22 minus the slider value. The default 10 gives 12, and 20 gives 2. The
    // top three divisors are widened, so slider values 2, 1 and 0 give 32, 50 and 100. A smaller
    // divisor means larger changes.
    float s = float(22 - slrSpeed->value());
    if (s < 2) s = 2;
    if (s == 20) s = 32;
    else if (s == 21) s = 50;
    else if (s == 22) s = 100;
    BalanceStep = s;
}

void mdiJoinColorsTool::cmdRGB_Click(int Index) {
    // The ratio factor is 1 + 1/s; for example, s = 12 gives about 1.083 per click.
    const float s = BalanceStep, f = 1 + 1 / s;
    const float black = value(txtEndPoint[6]), white = value(txtEndPoint[7]);
    switch (Index) {
        case 0: RedRat = value(txtEndPoint[1]) * f; txtEndPoint[1]->setText(text(RedRat)); break;
        case 1: GrnRat = value(txtEndPoint[3]) * f; txtEndPoint[3]->setText(text(GrnRat)); break;
        case 2: BluRat = value(txtEndPoint[5]) * f; txtEndPoint[5]->setText(text(BluRat)); break;
        case 3: RedRat = value(txtEndPoint[1]) / f; txtEndPoint[1]->setText(text(RedRat)); break;
        case 4: GrnRat = value(txtEndPoint[3]) / f; txtEndPoint[3]->setText(text(GrnRat)); break;
        case 5: BluRat = value(txtEndPoint[5]) / f; txtEndPoint[5]->setText(text(BluRat)); break;
        case 6:
        case 7:
            // Moves black by the span divided by s, never below 0. For example, black 100, white
            // 1100 and s = 10 give 0 for index 6 and 200 for index 7.
            LumBlack = std::max(0.0f, Index == 6 ? black - (white - black) / s : black + (white - black) / s);
            LumWhite = white;
            txtEndPoint[6]->setText(text(LumBlack));
            break;
        default:
            // Moves white by the same span fraction: with black 100, white 1100 and s = 10, index
            // 8 gives 1200 and index 9 gives 1000.
            LumWhite = Index == 8 ? white + (white - black) / s : white - (white - black) / s;
            LumBlack = black;
            txtEndPoint[7]->setText(text(LumWhite));
            break;
    }
    // The rebuild reads the edited boxes back through the Manual endpoint routines.
    ApplyManualBalance();
}

void mdiJoinColorsTool::ApplyManualBalance() {
    // Manual is selected before the build, so the build takes the endpoints from the boxes; the
    // label is set again once the build returns.
    opbColorEndpoints[2]->setChecked(true);
    opbColorEndpoints_Click(2);
    BuildColorImage();
    lblJoinColorMode->setText(QStringLiteral("Manual"));
}
