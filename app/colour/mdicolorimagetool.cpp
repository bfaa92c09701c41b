/*
 * Turns a colour document's luminance, hue and saturation data into red, green and blue float
 * planes and then builds a new colour image from them. Initform takes the current document as the
 * source, converts it, and counts each channel into 4096-bin histograms. The Levels tab draws one
 * channel, or a luminance histogram combined from the three channels. On that histogram, dragging
 * the markers sets the black and white points, and Auto derives them from statistics at chosen
 * fractions. BuildColorImage stretches each channel between its points to the output range and
 * combines the channels into the work document. It then applies saturation and luminance scaling
 * with gamma. Source and work images are held by DocHandle, and BusyScope brackets each run.
 */
#include "mdicolorimagetool.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "binder/binder.h"
#include "settings/toolwindowload.h"
#include "colorops.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "document/panelwidgets.h"
#include "base/arrayops.h"
#include "base/busy.h"
#include "base/doevents.h"
#include "base/numberformat.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

// Both routines are looked up by name in libkor32fp.so and return an int32 status;
// DetermineBlackWhitePoints treats 0 as success.
binder::Export<int32_t(SAFEARRAY**, float, float, float, float)> fpStretch{"libkor32fp.so", "fpStretch"};
binder::Export<int32_t(SAFEARRAY**, float, float, float, SAFEARRAY**, float*, float*, float*, float*, float*)>
    fpStats_BigHisto{"libkor32fp.so", "fpStats_BigHisto"};

// There are 4096 bins, from 0 to 4095. A value v becomes bin v * 4095 / InputRangeMax.
constexpr int kBins = 4095;  // upper bin index
// Errors reported by cmdNewWorkImage_Click use the tool's own registry number as their help
// context.
constexpr int kColorImageHelp = ToolManagement::ttColorImageTool;

// Background and bar colours of the view by channel index.
constexpr int32_t kBackground[4] = {PlotBox::RGB(96, 96, 96), PlotBox::RGB(160, 64, 64), PlotBox::RGB(64, 144, 64),
                                    PlotBox::RGB(96, 96, 160)};
// Index 0 is luminance, 1 red, 2 green and 3 blue, the same order as optLRGB, ChannelMode and the
// point arrays.
constexpr int32_t kBars[4] = {PlotBox::RGB(208, 208, 208), PlotBox::RGB(255, 128, 128), PlotBox::RGB(128, 255, 128),
                              PlotBox::RGB(128, 160, 255)};

QString singleText(float v) { return StringOps::SingleToText(v); }
// Cumulative fractions are shown with four decimals, for example 0.9950.
QString fraction(float v) { return NumberFormat::Format(v, QStringLiteral("0.0000")); }
QString twoPlaces(float v) { return NumberFormat::Format(v, QStringLiteral("0.00")); }

// Runs a handler; what it does not trap is reported as from the event loop.
template <typename F>
void reportUntrapped(F f) {
    try {
        // Any exception is reported with help context 0.
        f();
    } catch (...) {
        KOR::ReportCurrentError(0);
    }
}

QGroupBox* addFrame(QWidget* parent, const QString& title, QRect r) {
    auto* g = new QGroupBox(title, parent);
    g->setGeometry(r);
    return g;
}

QLabel* addLabel(QWidget* parent, const QString& t, QRect r) {
    auto* l = new QLabel(t, parent);
    l->setGeometry(r);
    return l;
}

}  // namespace

// ---- The histogram picture ----

void HistogramPicture::mouseMoveEvent(QMouseEvent* event) {
    // The handler gets 1 while the left button is held, and the x position in the histogram's user
    // units, which Scale sets to bins.
    if (MouseMoveHandler)
        MouseMoveHandler(int16_t(event->buttons() & Qt::LeftButton ? 1 : 0), toUser(event->position()).x());
}

void HistogramPicture::mouseReleaseEvent(QMouseEvent* event) {
    // button() is the button that was released, so this gives 1 only when the left button is let
    // go.
    if (MouseUpHandler)
        MouseUpHandler(int16_t(event->button() == Qt::LeftButton ? 1 : 0), toUser(event->position()).x());
}

// ---- Busy state ----

class mdiColorImageTool::BusyScope {
public:
    // Construction disables the four buttons and the destructor enables them again, even when a
    // build throws.
    explicit BusyScope(mdiColorImageTool& w) : w_(w) { w_.SetBusyState(true); }
    ~BusyScope() { w_.SetBusyState(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    mdiColorImageTool& w_;
    KOR::BusyGuard busy_;
};

void mdiColorImageTool::SetBusyState(bool Busy) {
    for (QPushButton* b : {cmdRefreshColorImage, cmdNewWorkImage, cmdAutoColor, cmdClose}) b->setEnabled(!Busy);
    Ui::get().setBusy(Busy);
}

// ---- Window ----

mdiColorImageTool::mdiColorImageTool() {
    setObjectName(QStringLiteral("mdiColorImageTool"));
    setWindowTitle(QStringLiteral("  Color Image Tool"));
    buildControls();
    connectControls();
}

void mdiColorImageTool::buildControls() {
    // Every control is placed with absolute geometry inside this fixed size.
    setFixedSize(488, 432);
    sstColorImageTool = new QTabWidget(this);
    sstColorImageTool->setGeometry(4, 4, 480, 340);

    // "Source Image"
    auto* source = new QWidget;
    QGroupBox* fraSource = addFrame(source, QStringLiteral("  Source Image  "), QRect(8, 8, 456, 200));
    lblSource = addLabel(fraSource, QString(), QRect(12, 24, 432, 20));
    lblSourceImageDimensions = addLabel(fraSource, QString(), QRect(12, 52, 432, 20));
    lblSourceImageBitDepth = addLabel(fraSource, QString(), QRect(12, 80, 432, 110));
    lblSourceImageBitDepth->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdNewSource = new QPushButton(QStringLiteral("Select Current Image -> Source Image"), source);
    cmdNewSource->setGeometry(8, 220, 456, 28);
    sstColorImageTool->addTab(source, QStringLiteral("Source Image"));

    // "Levels"
    auto* levels = new QWidget;
    picHistogram = new HistogramPicture(levels);
    picHistogram->setGeometry(8, 8, 456, 180);
    shaBlack = new QFrame(picHistogram);
    shaWhite = new QFrame(picHistogram);
    for (QFrame* m : {shaBlack, shaWhite}) {
        m->setAutoFillBackground(true);
        // The markers let mouse events pass through, so drags on them reach picHistogram
        // underneath.
        m->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    shaBlack->setStyleSheet(QStringLiteral("background: black"));
    shaWhite->setStyleSheet(QStringLiteral("background: white"));
    lblBlack = addLabel(levels, QString(), QRect(8, 192, 120, 18));
    lblCumulativeBlack = addLabel(levels, QString(), QRect(8, 210, 120, 18));
    lblWhite = addLabel(levels, QString(), QRect(344, 192, 120, 18));
    lblCumulativeWhite = addLabel(levels, QString(), QRect(344, 210, 120, 18));
    for (QLabel* l : {lblWhite, lblCumulativeWhite}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QGroupBox* fraSelectLRGB = addFrame(levels, QStringLiteral(" Color Channel Selection"), QRect(8, 234, 360, 48));
    const char* names[4] = {"Luminance", "Red", "Green", "Blue"};
    for (int i = 0; i < 4; ++i) {
        optLRGB[size_t(i)] = new QRadioButton(QString::fromLatin1(names[i]), fraSelectLRGB);
        // The Luminance button sits at x 10; the others sit at 20 + 84·i, which is 104, 188 and
        // 272.
        optLRGB[size_t(i)]->setGeometry(i == 0 ? 10 : 20 + 84 * i, 22, i == 0 ? 92 : 80, 20);
    }
    cmdAutoColor = new QPushButton(QStringLiteral("Auto"), levels);
    cmdAutoColor->setGeometry(376, 240, 88, 40);
    sstColorImageTool->addTab(levels, QStringLiteral("Levels"));

    // "Adjusters"
    auto* adjusters = new QWidget;
    QGroupBox* fraSat = addFrame(adjusters, QStringLiteral("Color Saturation"), QRect(8, 4, 224, 56));
    fraSat->setToolTip(QStringLiteral("Set the overall color strength."));
    QGroupBox* fraLuminanceGamma = addFrame(adjusters, QStringLiteral(" Luminance Gamma "), QRect(240, 4, 224, 56));
    sldSat = new QSlider(Qt::Horizontal, fraSat);
    sldLumGam = new QSlider(Qt::Horizontal, fraLuminanceGamma);
    lblSat = addLabel(fraSat, QString(), QRect(176, 24, 40, 20));
    lblLumGam = addLabel(fraLuminanceGamma, QString(), QRect(176, 24, 40, 20));
    for (QSlider* s : {sldSat, sldLumGam}) {
        s->setGeometry(8, 24, 164, 22);
        // A value of 0…200 becomes a factor of 0…2 by dividing by 100; the starting value 100 is
        // the neutral factor 1.
        s->setRange(0, 200);
        s->setSingleStep(1);
        s->setValue(100);
    }
    sldSat->setPageStep(10);
    sldLumGam->setPageStep(5);
    QGroupBox* Frame2 = addFrame(adjusters, QStringLiteral(" Level Settings "), QRect(8, 64, 456, 136));
    Frame2->setToolTip(QStringLiteral("Manually tweak the color and brightness of the image"));
    const char* rows[4] = {"Lum", "Red", "Green", "Blue"};
    addLabel(Frame2, QStringLiteral("Black"), QRect(72, 18, 150, 16));
    addLabel(Frame2, QStringLiteral("White"), QRect(240, 18, 150, 16));
    for (int i = 0; i < 4; ++i) {
        addLabel(Frame2, QString::fromLatin1(rows[i]), QRect(12, 38 + 24 * i, 56, 20));
        txtPVblack[size_t(i)] = new QLineEdit(Frame2);
        txtPVblack[size_t(i)]->setGeometry(72, 36 + 24 * i, 150, 22);
        txtPVwhite[size_t(i)] = new QLineEdit(Frame2);
        txtPVwhite[size_t(i)]->setGeometry(240, 36 + 24 * i, 150, 22);
    }
    QGroupBox* fraLoPointHiPoint =
        addFrame(adjusters, QStringLiteral(" Auto Black Point / White Point "), QRect(8, 204, 456, 76));
    addLabel(fraLoPointHiPoint, QStringLiteral("Black Point"), QRect(12, 20, 120, 18));
    addLabel(fraLoPointHiPoint, QStringLiteral("White Point"), QRect(240, 20, 120, 18));
    txtLoInput = new QLineEdit(NumberFormat::BoxText(QStringLiteral("0.0000")), fraLoPointHiPoint);
    txtLoInput->setGeometry(12, 42, 100, 24);
    updLoInput = new UpDown(fraLoPointHiPoint);
    updLoInput->setGeometry(114, 42, 18, 24);
    txtHiInput = new QLineEdit(NumberFormat::BoxText(QStringLiteral("1.0000")), fraLoPointHiPoint);
    txtHiInput->setGeometry(240, 42, 100, 24);
    updHiInput = new UpDown(fraLoPointHiPoint);
    updHiInput->setGeometry(342, 42, 18, 24);
    sstColorImageTool->addTab(adjusters, QStringLiteral("Adjusters"));

    // "Output Image"
    auto* output = new QWidget;
    QGroupBox* fraOutputRange = addFrame(output, QStringLiteral(" Output Range "), QRect(8, 8, 456, 110));
    // optOutput_Click turns these three choices into 255, 4095 and 65535.
    const char* ranges[3] = {"0 to 255  (24-bit Color)", "0 to 4095  (\"raw\" Color)", "0 to 65535  (48-bit Color)"};
    for (int i = 0; i < 3; ++i) {
        optOutput[size_t(i)] = new QRadioButton(QString::fromLatin1(ranges[i]), fraOutputRange);
        optOutput[size_t(i)]->setGeometry(12, 24 + 28 * i, 420, 22);
    }
    QGroupBox* fraOutput = addFrame(output, QStringLiteral(" New Image Name "), QRect(8, 126, 456, 60));
    txtNewImageName = new QLineEdit(QStringLiteral("New Color Image"), fraOutput);
    txtNewImageName->setGeometry(12, 24, 432, 24);
    sstColorImageTool->addTab(output, QStringLiteral("Output Image"));

    cmdRefreshColorImage = new QPushButton(QStringLiteral("Create New Color Image"), this);
    cmdRefreshColorImage->setGeometry(8, 350, 472, 28);
    lblStatus = addLabel(this, QString(), QRect(8, 382, 472, 18));
    cmdNewWorkImage = new QPushButton(QStringLiteral("New Image"), this);
    cmdNewWorkImage->setGeometry(8, 402, 232, 26);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setGeometry(248, 402, 232, 26);
    cmdClose->setToolTip(QStringLiteral("Closes the Color Image Tool"));
}

void mdiColorImageTool::connectControls() {
    connect(cmdNewSource, &QPushButton::clicked, this, [this] { reportUntrapped([this] { cmdNewSource_Click(); }); });
    connect(cmdRefreshColorImage, &QPushButton::clicked, this,
            [this] { reportUntrapped([this] { cmdRefreshColorImage_Click(); }); });
    // New Image is not wrapped, because its handler catches errors itself and reports them with
    // the tool's help context.
    connect(cmdNewWorkImage, &QPushButton::clicked, this, [this] { cmdNewWorkImage_Click(); });
    connect(cmdAutoColor, &QPushButton::clicked, this, [this] { reportUntrapped([this] { cmdAutoColor_Click(); }); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { UnloadTool(); });
    for (int i = 0; i < 3; ++i)
        connect(optOutput[size_t(i)], &QRadioButton::clicked, this, [this, i] { optOutput_Click(i); });
    for (int i = 0; i < 4; ++i)
        connect(optLRGB[size_t(i)], &QRadioButton::clicked, this,
                [this, i] { reportUntrapped([this, i] { optLRGB_Click(i); }); });
    connect(sldSat, &QSlider::valueChanged, this, [this] { sldSat_Change(); });
    connect(sldLumGam, &QSlider::valueChanged, this, [this] { sldLumGam_Click(); });
    connect(updLoInput, &UpDown::UpClick, this, [this] { updLoInput_UpClick(); });
    connect(updLoInput, &UpDown::DownClick, this, [this] { updLoInput_DownClick(); });
    connect(updHiInput, &UpDown::UpClick, this, [this] { updHiInput_UpClick(); });
    connect(updHiInput, &UpDown::DownClick, this, [this] { updHiInput_DownClick(); });
    // Enter is passed on as key code 13, the only key limitFraction acts on.
    connect(txtLoInput, &QLineEdit::returnPressed, this, [this] { txtLoInput_KeyPress(13); });
    connect(txtHiInput, &QLineEdit::returnPressed, this, [this] { txtHiInput_KeyPress(13); });
    // The mouse x arrives as a double and is narrowed to float for the handlers.
    picHistogram->MouseMoveHandler = [this](int16_t b, double x) { picHistogram_MouseMove(b, float(x)); };
    picHistogram->MouseUpHandler = [this](int16_t b, double x) { picHistogram_MouseUp(b, float(x)); };
}

void mdiColorImageTool::Form_Load() {
    LoadToolWindow(this, "mdiColorImageTool", "ColorImageTool", ToolManagement::ttColorImageTool);
    // The window is shown before Initform, so the status text and DoEvents calls draw on a visible
    // window.
    show();
    Initform();
}

void mdiColorImageTool::Form_Activate() {
    ToolManagement::ToolActivated(KOR::IsMinimised(this) ? ToolManagement::ttNone : ToolManagement::ttColorImageTool);
}

void mdiColorImageTool::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiColorImageTool")); }

void mdiColorImageTool::closeEvent(QCloseEvent* event) {
    event->accept();
    UnloadTool();
}

void mdiColorImageTool::status(const QString& text) {
    lblStatus->setText(text);
    // DoEvents repaints the status label during long steps; it also lets other queued events run
    // in the meantime.
    KOR::DoEvents();
}

// ---- Source ----

void mdiColorImageTool::Initform() {
    sstColorImageTool->setCurrentIndex(0);
    // The build button stays disabled while the source is read.
    cmdRefreshColorImage->setEnabled(false);
    status(QStringLiteral("Initializing..."));

    // Only a colour document has the hue and saturation planes to convert.
    SourceDoc = DocHandle();
    const DocHandle current = DocHandle::current();
    if (!current.alive()) {
        ColorOps::Advise(QStringLiteral("No images available."));
    } else if (current.get()->ImageType != itColor) {
        ColorOps::Advise(QStringLiteral("No color images available."));
    } else {
        SourceDoc = current;
    }
    // With no source, the button is enabled again, and BuildColorImage then explains why nothing
    // can be built.
    if (!SourceDoc.alive()) {
        cmdRefreshColorImage->setEnabled(true);
        status(QStringLiteral("Ready"));
        return;
    }
    mdiDoc& src = *SourceDoc.get();
    lblSource->setText(src.Caption());
    WorkDoc = DocHandle();

    SourceXmax = src.Xmax;
    SourceYmax = src.Ymax;
    IgnoreFraction = src.Ignore;
    InputRangeMax = src.MaxFPD;
    // MaxFPD is raised to the next standard range. For example, 3000 falls in 256…4095 and becomes
    // 4095.
    if (InputRangeMax <= 255) {
        InputRangeMax = 255;
        lblSourceImageBitDepth->setText(QStringLiteral("Bit Depth: 0 to 255 (8-Bit image)."));
    } else if (InputRangeMax <= 4095) {
        InputRangeMax = 4095;
        lblSourceImageBitDepth->setText(QStringLiteral("Bit Depth: 0 to 4095 (12-Bit image)."));
    } else if (InputRangeMax <= 65535) {
        InputRangeMax = 65535;
        lblSourceImageBitDepth->setText(QStringLiteral("Bit Depth: 0 to 65535 (16-Bit image)."));
    } else {
        // Anything above 65535 is still treated as 65535, but the label shows a warning.
        InputRangeMax = 65535;
        lblSourceImageBitDepth->setText(
            QStringLiteral("Bit depth: 0 to >65535.\r\nWARNING!\r\nThis image may not process correctly!\r\n\r\n"
                           "Solution: Use Math Tool to reduce range of pixel values."));
    }
    KOR::DoEvents();
    lblSourceImageDimensions->setText(QStringLiteral("Dimensions: %1 x %2 pixels.")
                                          .arg(double(SourceXmax) + 1)
                                          .arg(double(SourceYmax) + 1));

    // Each channel, luminance included, starts with the full input range: black 0 and white
    // InputRangeMax.
    for (int i = 0; i < 4; ++i) {
        BlackPoint[size_t(i)] = 0;
        WhitePoint[size_t(i)] = InputRangeMax;
    }
    LuminanceGamma = 1;
    SaturationFactor = 1;
    {
        // Signals are blocked, so sldSat_Change and sldLumGam_Click do not run; the factors and
        // labels are set directly instead.
        QSignalBlocker a(sldSat), b(sldLumGam);
        sldSat->setValue(100);
        sldLumGam->setValue(100);
    }
    lblSat->setText(QStringLiteral("1.00"));
    lblLumGam->setText(QStringLiteral("1.00"));

    InitializeFractionLists();
    // Index 7 of the low list is 0.01 and index 4 of the high list is 0.995.
    LoFractionIndex = 7;
    HiFractionIndex = 4;
    txtLoInput->setText(LoFractionList[LoFractionIndex]);
    txtHiInput->setText(HiFractionList[HiFractionIndex]);
    KOR::DoEvents();

    // The order matters: the planes must exist before the histograms are counted, and the
    // histograms before optLRGB_Click draws them.
    InitializeColorArrays();
    FillHistogramArrays();
    optLRGB[0]->setChecked(true);
    optLRGB_Click(0);

    // The output defaults to 65535, the third radio button.
    OutputRangeMax = 65535;
    optOutput[2]->setChecked(true);

    cmdRefreshColorImage->setEnabled(true);
    cmdRefreshColorImage->setText(QStringLiteral("Create New Color Image"));
    status(QStringLiteral("Ready"));
    // New Image stays hidden until a build has finished.
    cmdNewWorkImage->hide();
    BringToFront();
    KOR::DoEvents();
}

void mdiColorImageTool::InitializeColorArrays() {
    // The planes run from 0 to Xmax and 0 to Ymax inclusive, matching the source's pixel grid.
    const int w = int(SourceXmax), h = int(SourceYmax);
    RedPlane = VBArray<float>(0, w, 0, h);
    GreenPlane = VBArray<float>(0, w, 0, h);
    BluePlane = VBArray<float>(0, w, 0, h);
    SourceDoc.require().Color_ConvertLumHueSat_to_RGBImages(RedPlane, GreenPlane, BluePlane);
}

void mdiColorImageTool::cmdNewSource_Click() {
    // 0 means no document is open at all.
    if (DocManagement::FirstOpenDoc() == 0) {
        ColorOps::Advise(QStringLiteral("No images available."));
        return;
    }
    // Initform takes the current document again and tells why when it is not
    // a colour image.
    Initform();
}

// ---- Build ----

void mdiColorImageTool::CreateWorkImage() {
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, itColor);
    // CreateNewInstance reports through slot; a null document there means creation failed, and
    // WorkDoc stays as it was.
    if (!DocManagement::DocOrNull(slot)) return;  // the table has shown why
    // The work image gets the source's size, Xmax + 1 by Ymax + 1, narrowed to int16.
    DocManagement::InitNewDocument(slot, int16_t(SourceXmax + 1), int16_t(SourceYmax + 1), 0);
    DocManagement::CopyDocument(SourceDoc.slot(), slot);
    // The copy from the source may carry another image type, so colour is set again afterwards.
    DocManagement::Docs(slot).ImageType = itColor;
    WorkDoc = DocHandle::ofSlot(slot);
    cmdRefreshColorImage->setText(QStringLiteral("Refresh Current Color Image"));
}

void mdiColorImageTool::BuildColorImage() {
    // Slot 0 means no source was ever chosen; any other slot means the chosen source has since
    // been closed.
    if (!SourceDoc.alive()) {
        Ui::get().setBusy(false);
        ColorOps::Advise(SourceDoc.slot() == 0 ? QStringLiteral("No color images available.")
                                               : QStringLiteral("Source image has been deleted!"));
        return;
    }
    status(QStringLiteral("Creating new image..."));
    // A work image is made only when none is alive. If making one fails, get() is null and the
    // build stops.
    if (!WorkDoc.alive()) CreateWorkImage();
    mdiDoc* work = WorkDoc.get();
    if (!work) return;
    work->ImageType = itColor;
    work->SetCaption(QStringLiteral("Adjusting color image..."));
    BringToFront();
    status(QStringLiteral("Creating color arrays..."));

    VBArray<float> red = RedPlane, green = GreenPlane, blue = BluePlane;
    status(QStringLiteral("Stretching color arrays..."));
    // Equal points make a step at that value; the statuses are not examined.
    fpStretch(red.ppsa(), BlackPoint[1], WhitePoint[1], 0, OutputRangeMax);
    fpStretch(green.ppsa(), BlackPoint[2], WhitePoint[2], 0, OutputRangeMax);
    fpStretch(blue.ppsa(), BlackPoint[3], WhitePoint[3], 0, OutputRangeMax);

    status(QStringLiteral("Combining color arrays..."));
    work->Color_CombineRGBImages_to_LumHueSat(red, green, blue, 0, 0, 0, 1, 1, 1);
    // Assigning empty arrays releases the stretched channels before the adjustments that follow.
    red = VBArray<float>();
    green = VBArray<float>();
    blue = VBArray<float>();

    // Saturation is skipped when the factor is exactly 1, the slider's neutral value 100.
    if (SaturationFactor != 1.0f) {
        status(QStringLiteral("Adjusting color saturation..."));
        work->Color_ColorSaturation(SaturationFactor);
    }
    // Luminance points are in input units, so they are scaled to the output range. A 12-bit source
    // with 65535 output gives a LuminanceScale of about 16.0037, so a black point of 100 becomes
    // about 1600.4. With the starting points on such a source, WhitePoint[0] is 4095, not 65535,
    // so this step runs and maps 0…4095 to 0…65535.
    if (BlackPoint[0] != 0 || LuminanceGamma != 1 || WhitePoint[0] != OutputRangeMax) {
        LuminanceScale = OutputRangeMax / InputRangeMax;
        status(QStringLiteral("Scaling luminance..."));
        work->BrightnessScaling(BlackPoint[0] * LuminanceScale, WhitePoint[0] * LuminanceScale, 0, OutputRangeMax, 2,
                                true, false, LuminanceGamma, 0);
    }

    status(QStringLiteral("Deleting work arrays..."));
    status(QStringLiteral("Displaying new image..."));
    work->UpdateDisplaySettings();
    // OutputRangeMax goes to DisplayImage as its last argument.
    work->DisplayImage(true, false, true, 0, OutputRangeMax);

    status(QStringLiteral("Naming new image..."));
    // The caption takes the form "[number] name", using the trimmed text of the name box.
    work->SetCaption(QStringLiteral("[%1] %2").arg(work->Number).arg(txtNewImageName->text().trimmed()));
    lblStatus->setText(QStringLiteral("Ready"));
    BringToFront();
    KOR::DoEvents();
    Ui::get().setBusy(false);
    // New Image is shown now, so a later build can keep this result and start a fresh work image.
    cmdNewWorkImage->show();
}

void mdiColorImageTool::cmdRefreshColorImage_Click() {
    BusyScope busy(*this);
    BuildColorImage();
}

void mdiColorImageTool::cmdNewWorkImage_Click() {
    try {
        BusyScope busy(*this);
        // A new work image is made even when one is alive, so the previous result stays open; with
        // no live source, BuildColorImage gives the message.
        if (SourceDoc.alive()) CreateWorkImage();
        BuildColorImage();
    } catch (...) {
        KOR::ReportCurrentError(kColorImageHelp);
    }
}

void mdiColorImageTool::optOutput_Click(int Index) {
    // Index 0 gives 255, 1 gives 4095, and anything else gives 65535.
    OutputRangeMax = Index == 0 ? 255.0f : Index == 1 ? 4095.0f : 65535.0f;
}

void mdiColorImageTool::sldSat_Change() {
    SaturationFactor = float(sldSat->value()) / 100.0f;
    lblSat->setText(twoPlaces(SaturationFactor));
}

void mdiColorImageTool::sldLumGam_Click() {
    LuminanceGamma = float(sldLumGam->value()) / 100.0f;
    // A slider at 0 would give a gamma of 0, which is replaced by 0.001.
    if (LuminanceGamma == 0) LuminanceGamma = 0.001f;
    lblLumGam->setText(twoPlaces(LuminanceGamma));
}

// ---- Histograms ----

void mdiColorImageTool::InitializeFractionLists() {
    LoFractionList.clear();
    HiFractionList.clear();
    // Each list has eleven entries, matching the 0…10 range that stepFraction clamps indices to.
    for (float v : {0.0f, 0.0001f, 0.0002f, 0.0005f, 0.001f, 0.002f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f})
        LoFractionList << singleText(v);
    for (float v : {0.9f, 0.95f, 0.98f, 0.99f, 0.995f, 0.998f, 0.999f, 0.9995f, 0.9998f, 0.9999f, 1.0f})
        HiFractionList << singleText(v);
}

void mdiColorImageTool::FillHistogramArrays() {
    // All eight arrays are rebuilt with 4096 bins. LumCounts is filled later by combineLuminance,
    // when luminance is selected.
    for (VBArray<int32_t>* c : {&RedCounts, &GreenCounts, &BlueCounts, &LumCounts}) *c = VBArray<int32_t>(0, kBins);
    for (VBArray<float>* c : {&RedCumulative, &GreenCumulative, &BlueCumulative, &LumCumulative})
        *c = VBArray<float>(0, kBins);
    // Each plane is counted over 0…InputRangeMax, with the source's ignore fraction passed on to
    // the histogram.
    ArrayOps::CentralHistogram(RedPlane, RedCounts, IgnoreFraction, 0, InputRangeMax);
    ArrayOps::CentralHistogram(GreenPlane, GreenCounts, IgnoreFraction, 0, InputRangeMax);
    ArrayOps::CentralHistogram(BluePlane, BlueCounts, IgnoreFraction, 0, InputRangeMax);
    ArrayOps::CumulativeHistogram(RedCumulative, RedCounts);
    ArrayOps::CumulativeHistogram(GreenCumulative, GreenCounts);
    ArrayOps::CumulativeHistogram(BlueCumulative, BlueCounts);
    // The boxes are reset to match the starting points: 0 and InputRangeMax for all four rows.
    for (size_t i = 0; i < 4; ++i) {
        txtPVblack[i]->setText(singleText(0));
        txtPVwhite[i]->setText(singleText(InputRangeMax));
    }
}

void mdiColorImageTool::combineLuminance() {
    // lo and hi are indexed 1…3 by channel; slot 0 is unused.
    VBArray<float> lo(0, 3), hi(0, 3);
    VBArray<int32_t> none(0, kBins);
    const VBArray<int32_t>* channel[4] = {nullptr, &RedCounts, &GreenCounts, &BlueCounts};
    const VBArray<int32_t>* used[4] = {nullptr, &RedCounts, &GreenCounts, &BlueCounts};
    std::array<bool, 4> step{};
    for (int k = 1; k <= 3; ++k) {
        // Points are converted to bins. For example, black 1000 on a 65535 range is bin 1000 ×
        // 4095 / 65535 ≈ 62.49; on a 4095 range it stays at 1000.
        lo(k) = BlackPoint[size_t(k)] * float(kBins) / InputRangeMax;
        hi(k) = WhitePoint[size_t(k)] * float(kBins) / InputRangeMax;
        // The library refuses equal points; such a channel is added below.
        if (lo(k) == hi(k)) {
            step[size_t(k)] = true;
            used[k] = &none;
            lo(k) = 0;
            hi(k) = 1;
        }
    }
    ArrayOps::CombineChannelHistograms(*used[1], *used[2], *used[3], lo, hi, LumCounts);
    for (int k = 1; k <= 3; ++k) {
        if (!step[size_t(k)]) continue;
        // As the channel's stretch treats it: at or below the point 0, above it the top.
        const float at = BlackPoint[size_t(k)] * float(kBins) / InputRangeMax;
        // For a step channel whose point is at bin 62.49, bins 0…62 go to bin 0 and bins 63…4095
        // go to bin 4095.
        for (int i = 0; i <= kBins; ++i) LumCounts(float(i) > at ? kBins : 0) += (*channel[k])(i);
    }
    ArrayOps::CumulativeHistogram(LumCumulative, LumCounts);
}

const VBArray<int32_t>& mdiColorImageTool::counts(int Index) const {
    // Any index other than 1…3 selects luminance.
    return Index == 1 ? RedCounts : Index == 2 ? GreenCounts : Index == 3 ? BlueCounts : LumCounts;
}

const VBArray<float>& mdiColorImageTool::cumulative(int Index) const {
    return Index == 1 ? RedCumulative : Index == 2 ? GreenCumulative : Index == 3 ? BlueCumulative : LumCumulative;
}

void mdiColorImageTool::optLRGB_Click(int Index) {
    ChannelMode = int16_t(Index);
    picHistogram->BackColor = kBackground[Index];
    picHistogram->Cls();
    // Before any source has been read there are no counts, so only the background is cleared.
    if (RedCounts.empty()) return;  // no source has been read yet
    if (Index == 0) combineLuminance();
    const VBArray<int32_t>& n = counts(Index);
    int32_t peak = 0;
    // For luminance, bins 0 and 4095 are left out of the peak. Counts that pile up at the ends,
    // such as the step channels, would otherwise flatten the rest of the plot.
    for (int i = Index == 0 ? 1 : 0; i <= (Index == 0 ? kBins - 1 : kBins); ++i) peak = std::max(peak, n(i));
    // A view of zero height would have no scale.
    if (peak == 0) peak = 1;
    // x runs from −20 to 4155, leaving margins around the bins. y runs from peak down to
    // −0.05·peak: for a peak of 2000, that is 2000 down to −100.
    picHistogram->Scale(-20, peak, -20 + 4175, peak - 1.05 * peak);

    const size_t c = size_t(Index);
    lblBlack->setText(singleText(BlackPoint[c]));
    lblWhite->setText(singleText(WhitePoint[c]));
    // Markers are kept in bin units and clamped to 0…4095.
    BlackMarkerLeft = std::clamp(BlackPoint[c] * float(kBins) / InputRangeMax, 0.0f, float(kBins));
    WhiteMarkerLeft = std::clamp(WhitePoint[c] * float(kBins) / InputRangeMax, 0.0f, float(kBins));
    placeMarkers();
    const VBArray<float>& cum = cumulative(Index);
    // The cumulative labels read the fraction at the rounded marker bin.
    lblCumulativeBlack->setText(fraction(cum(NumberFormat::RoundToInt32(BlackMarkerLeft))));
    lblCumulativeWhite->setText(fraction(cum(NumberFormat::RoundToInt32(WhiteMarkerLeft))));

    for (int i = 0; i <= kBins; ++i) {
        if (n(i) != 0) {
            picHistogram->PSet(i, n(i), kBars[Index]);
            picHistogram->Line(i, 0, i, n(i), kBars[Index]);
        } else {
            // Empty bins are plotted at zero with the default colour.
            picHistogram->PSet(i, 0);
        }
    }
}

void mdiColorImageTool::placeMarkers() {
    const int h = picHistogram->height();
    for (auto [m, left] : {std::pair{shaBlack, BlackMarkerLeft}, std::pair{shaWhite, WhiteMarkerLeft}}) {
        const int x0 = int(std::lround(picHistogram->toPixel(left, 0).x()));
        const int x1 = int(std::lround(picHistogram->toPixel(left + MarkerWidth, 0).x()));
        // Each marker is at least 2 pixels wide, so it stays visible at any scale.
        m->setGeometry(x0, 0, std::max(2, x1 - x0), h);
    }
}

float mdiColorImageTool::pointValue(float x) const {
    x = std::clamp(x, 0.0f, float(kBins));
    // Bins are converted back to values. Bin 2048 is 2048 × 255 / 4095 ≈ 127.53 for an 8-bit
    // source and about 32775.5 for a 16-bit source.
    if (InputRangeMax == 255) return float(double(x) * 255 / 4095);
    if (InputRangeMax == 4095) return x;
    return float(double(x) * 65535 / 4095);
}

bool mdiColorImageTool::near(float markerLeft, float x) const {
    // A marker counts as grabbed when x is within 5 × TwipsPerPixel of its centre, measured in bin
    // units.
    return std::fabs(float(markerLeft + MarkerWidth / 2) - x) < float(5 * KOR::TwipsPerPixel);
}

void mdiColorImageTool::picHistogram_MouseMove(int16_t Button, float X) {
    if (Button != 1 || RedCounts.empty()) return;
    const float x = std::clamp(X, 0.0f, float(kBins));
    const float v = pointValue(x);
    const QString cum = fraction(cumulative(ChannelMode)(NumberFormat::RoundToInt32(x)));
    // Black is tested first, so when both markers are near, a drag moves only black.
    if (near(BlackMarkerLeft, x)) {
        BlackMarkerLeft = x;
        lblBlack->setText(singleText(v));
        lblCumulativeBlack->setText(cum);
    } else if (near(WhiteMarkerLeft, x)) {
        WhiteMarkerLeft = x;
        lblWhite->setText(singleText(v));
        lblCumulativeWhite->setText(cum);
    }
    // Markers are placed again on every drag event, even when neither marker moved.
    placeMarkers();
}

void mdiColorImageTool::picHistogram_MouseUp(int16_t Button, float X) {
    if (Button != 1 || RedCounts.empty()) return;
    const float x = std::clamp(X, 0.0f, float(kBins));
    const float v = pointValue(x);
    const QString cum = fraction(cumulative(ChannelMode)(NumberFormat::RoundToInt32(x)));
    const size_t c = size_t(ChannelMode);
    // On release, both tests run, so when the markers overlap, both points take the same value.
    if (near(BlackMarkerLeft, x)) {
        lblBlack->setText(singleText(v));
        // The point is stored for the channel being viewed. With luminance selected, that is index
        // 0, which BuildColorImage uses for the luminance scaling.
        BlackPoint[c] = v;
        txtPVblack[c]->setText(singleText(v));
        lblCumulativeBlack->setText(cum);
    }
    if (near(WhiteMarkerLeft, x)) {
        lblWhite->setText(singleText(v));
        WhitePoint[c] = v;
        txtPVwhite[c]->setText(singleText(v));
        lblCumulativeWhite->setText(cum);
    }
}

void mdiColorImageTool::DetermineBlackWhitePoints(float LoPt, float HiPt) {
    status(QStringLiteral("Computing endpoints..."));
    const VBArray<float>* plane[4] = {nullptr, &RedPlane, &GreenPlane, &BluePlane};
    for (size_t k = 1; k <= 3; ++k) {
        // A channel without a plane is skipped and keeps its points.
        if (plane[k]->empty()) continue;
        VBArray<float> copy = *plane[k];
        VBArray<int32_t> histo(0, kBins);
        float mn = 0, mx = 0, median = 0, black = BlackPoint[k], white = WhitePoint[k];
        // A channel whose statistics fail keeps its points.
        if (fpStats_BigHisto(copy.ppsa(), IgnoreFraction, LoPt, HiPt, histo.ppsa(), &mn, &mx, &median, &black,
                             &white) == 0) {
            BlackPoint[k] = black;
            WhitePoint[k] = white;
        }
    }
    for (size_t k = 1; k <= 3; ++k) {
        txtPVblack[k]->setText(singleText(BlackPoint[k]));
        txtPVwhite[k]->setText(singleText(WhitePoint[k]));
    }
    // The luminance boxes show 0 and OutputRangeMax, while BlackPoint[0] and WhitePoint[0] keep
    // their values.
    txtPVblack[0]->setText(singleText(0));
    txtPVwhite[0]->setText(singleText(OutputRangeMax));
    status(QStringLiteral("Ready"));
}

void mdiColorImageTool::cmdAutoColor_Click() {
    BusyScope busy(*this);
    // Fractions outside 0..1 have no meaning for the statistics.
    const float LoPt = std::clamp(StringOps::TextToSingle(txtLoInput->text()), 0.0f, 1.0f);
    const float HiPt = std::clamp(StringOps::TextToSingle(txtHiInput->text()), 0.0f, 1.0f);
    DetermineBlackWhitePoints(LoPt, HiPt);
    // The luminance view is drawn again, with its histogram recombined from the new channel
    // points.
    optLRGB_Click(0);
    optLRGB[0]->setChecked(true);
}

void mdiColorImageTool::stepFraction(int16_t& index, int step, const QStringList& list, QLineEdit* box) {
    // The index stays within 0…10, and the size check guards a list shorter than 11.
    index = int16_t(std::clamp(index + step, 0, 10));
    if (index < list.size()) box->setText(list[index]);
}

void mdiColorImageTool::limitFraction(int KeyAscii, QLineEdit* box) {
    if (KeyAscii != 13) return;
    // !(value >= 0) catches negative values and also a NaN result.
    if (!(StringOps::TextToSingle(box->text()) >= 0)) box->setText(singleText(0));
    if (StringOps::TextToSingle(box->text()) > 1) box->setText(singleText(1));
}
