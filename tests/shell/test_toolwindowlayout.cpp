// The tool windows opened from the menus in the real main window: each child
// window is at least as large as its layout needs, so that no tab or control
// runs past its edge, and no caption is cut; on every tab page, hidden ones
// included, each value box shows its whole text and the widest value the
// window writes into it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTabBar>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QStyleOptionGroupBox>
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "base/numberformat.h"
#include "base/stringops.h"
#include "calculators/ccdcalc.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/picturebox.h"
#include "document/mdiview.h"
#include "document/openimagedocs.h"
#include "frameapp.h"
#include "mainwindowend.h"
#include "photometry/singleimage.h"
#include "photometry/starimage.h"
#include "pixeltools/mdipixeltool.h"
#include "pixeltools/pixelsample.h"
#include "planefits.h"
#include "settings/frmmlog.h"
#include "settings/toolregistry.h"
#include "shell/dispatch.h"
#include "shell/frmkor.h"
#include "ui/scriptedui.h"
#include "ui/textfit.h"
#include "userclick.h"

namespace {

class ToolWindowLayout : public ::testing::Test {
protected:
    void SetUp() override {
        frameApp();
        DocManagement::ResetForStartup();
        main = std::make_unique<frmKOR>();
        frmKOR& w = *main;
        w.resize(1500, 950);
        w.show();
        // A calibrated frame: a negative minimum and fractional values, so
        // that the values a window writes on opening carry a sign and decimals.
        VBArray<float> p(0, 63, 0, 47);
        for (int y = 0; y <= 47; ++y)
            for (int x = 0; x <= 63; ++x) p(x, y) = -130.4844f + 17.31f * float(x + y);
        WritePlaneFITS(dir.filePath("grey.fits"), p);
        FileIO::OpenImageAsDocument(dir.path(), QStringLiteral("grey.fits"));
        settle();
    }
    void TearDown() override { takeDownMainWindow(main); }
    static void settle() { settleEvents(); }
    ScriptedUi ui;
    QTemporaryDir dir;
    std::unique_ptr<frmKOR> main;
};

// Value texts as the window formats them, with every digit then drawn as the
// font's widest digit, so that any value of the range fits when these do.
QString WidestDigits(const QFontMetrics& fm, QString text) {
    QChar widest = '0';
    for (char d = '1'; d <= '9'; ++d)
        if (fm.horizontalAdvance(QChar(d)) > fm.horizontalAdvance(widest)) widest = QChar(d);
    for (QChar& c : text)
        if (c.isDigit()) c = widest;
    return text;
}

// The texts formatter gives Singles whose magnitude lies in [smallest,
// largest], one per decimal exponent, with a minus when the value may be
// negative.
template <class Formatter>
QStringList Texts(Formatter formatter, double smallest, double largest, bool negative) {
    QStringList texts;
    for (int e = int(std::floor(std::log10(smallest))); e <= int(std::floor(std::log10(largest))); ++e) {
        const double v = std::clamp(8.888888 * std::pow(10.0, e), smallest, largest);
        texts << formatter(float(negative ? -v : v));
    }
    return texts;
}
// The general text (seven significant digits) and the program's single text.
QStringList GeneralTexts(double smallest, double largest, bool negative) {
    return Texts([](float v) { return NumberFormat::General(v); }, smallest, largest, negative);
}
QStringList SingleTexts(double smallest, double largest, bool negative) {
    return Texts([](float v) { return StringOps::SingleToText(v); }, smallest, largest, negative);
}
// The texts of a Format picture.
QStringList PictureTexts(const char* picture, double smallest, double largest, bool negative) {
    const QString p = QString::fromLatin1(picture);
    return Texts([&p](float v) { return NumberFormat::Format(v, p); }, smallest, largest, negative);
}
// Each text with prefix before it and suffix after it, as a window labels
// its value.
QStringList Around(const QString& prefix, const QStringList& texts, const QString& suffix = QString()) {
    QStringList out;
    for (const QString& t : texts) out << prefix + t + suffix;
    return out;
}

// A box (a text box or a label that shows a value) and the texts that bound
// what its window writes into it.
struct WidestValue {
    const char* command;
    const char* box;
    QStringList texts;
};

// Boxes whose values come from the image or the user, so that the text the
// window shows on opening does not bound them. Each is written with the
// formatter its window uses.
std::vector<WidestValue> WidestValues() {
    // A pixel value or a statistic of one: any Single.
    constexpr double tiny = 1.1754944e-38, huge = 3.4028235e38;
    const QStringList pixel = SingleTexts(tiny, huge, true);
    // Photometry constants as typed (gain, dark current, read-out noise):
    // positive, 0.001 to 1000.
    const QStringList constant = SingleTexts(0.001, 999.9999, false);
    // The sky noise, a standard deviation, in its picture "#####0.00".
    const QStringList skyNoise{QChar(0xB1) + NumberFormat::Format(888888.88f, QStringLiteral("#####0.00"))};
    std::vector<WidestValue> table;
    for (const char* command : {"mnuBrightnessScaling", "mnuHistShape"}) {
        // The input range from the image; the output range as last used.
        for (const char* box : {"txtLoInputPV", "txtHiInputPV"}) table.push_back({command, box, pixel});
        for (const char* box : {"txtLoOutputPV", "txtHiOutputPV"})
            table.push_back({command, box, GeneralTexts(tiny, huge, true)});
    }
    table.push_back({"mnuExtractivePhotometry", "txtSkyBackground", pixel});
    table.push_back({"mnuExtractivePhotometry", "txtSkyNoise", skyNoise});
    // The magnitude extraction tool shows a typed sky level, at least 0, and
    // its constants as loaded in the general text.
    table.push_back({"mnuMagnitudeExtractionTool", "txtSkyBackground", pixel + GeneralTexts(tiny, huge, false)});
    table.push_back({"mnuMagnitudeExtractionTool", "txtSkyNoise", skyNoise});
    for (const char* box : {"txtGain", "txtDarkCurrent", "txtReadOutNoise"}) {
        for (const char* command : {"mnuSingleStar", "mnuSinglePhot", "mnuExtractivePhotometry"})
            table.push_back({command, box, constant});
        table.push_back({"mnuMagnitudeExtractionTool", box, constant + GeneralTexts(0.001, 999.9999, false)});
    }

    // Image sides reach 32760, so a coordinate is below 32760 and a count of
    // pixels at most 32760 squared.
    constexpr double side = 32760;
    const QString pixels = QString::number(qint64(side) * qint64(side));
    const QStringList count{pixels};
    const QStringList positive = SingleTexts(tiny, huge, false);
    // Measured values shown in a fixed picture: up to six whole digits, as
    // for the sky noise.
    auto fixed = [](const char* picture, bool negative) { return PictureTexts(picture, 0.001, 999999.9, negative); };
    // A centroid in the window's picture, and its rough place when no
    // centroid is found.
    const QStringList position =
        PictureTexts("###0.000", 0.001, side, false) + Around(QStringLiteral("~"), PictureTexts("###0.0", 0.1, side, false));
    // A magnitude and its sigma, as the photometry windows write them: a
    // star's magnitude and its sigma within two whole digits, either way.
    QStringList magnitude;
    for (const QString& m : PictureTexts("#0.000", 0.001, 99.999, true))
        magnitude << SingleImage::DifferentialText(StringOps::TextToSingle(m), 99.999f);

    // The Pixel Tool: the sample's place, size and count and its statistics
    // (its histogram shows only once a sample is taken, so the walk does
    // not meet its boxes).
    {
        PixelTools::SampleRegion whole;
        whole.X2 = whole.Y2 = whole.Xc = whole.Yc = int32_t(side) - 1;
        whole.Radius = 100;
        const auto entire = PixelTools::DescribeLocation(PixelTools::shEntireImage, whole, qint64(side) * qint64(side));
        const auto circle = PixelTools::DescribeLocation(PixelTools::shCircleFromCenter, whole, 31416);
        table.push_back({"mnuPixelTool", "lblXYoutput", {entire.XY}});
        table.push_back({"mnuPixelTool", "lblSizeOutput", {entire.Size, circle.Size}});
        table.push_back({"mnuPixelTool", "lblNumPixOutput", {entire.NumPix}});
        for (const char* box : {"lblMinPV", "lblMeanPV", "lblMaxPV", "lblMedianPV", "lblMMHPV"})
            table.push_back({"mnuPixelTool", box, pixel});
        table.push_back({"mnuPixelTool", "lblStdDev", positive});
    }
    // The Histogram window: the image's range, the bin width, the counts and
    // the readout under the mouse.
    table.push_back({"mnuHist", "lblMinPV", Around(QStringLiteral("Min= "), pixel)});
    table.push_back({"mnuHist", "lblMaxPV", Around(QStringLiteral("Max= "), pixel)});
    table.push_back({"mnuHist", "lblIncre", Around(QStringLiteral("Inc= "), positive)});
    for (const char* box : {"lblPixelCount", "lblUnderMin", "lblOverMax", "lblPVNum"}) table.push_back({"mnuHist", box, count});
    table.push_back({"mnuHist", "lblPVBin", pixel});
    table.push_back({"mnuHist", "lblCumulative", {NumberFormat::Format(100.0f, QStringLiteral("#0.0000"))}});
    // The Magnifying Glass: the pixel under the mouse and its values.
    table.push_back({"mnuMag", "lblLoc",
                     {QStringLiteral("X: ") + NumberFormat::Str(int16_t(side - 1)) + QStringLiteral(",  Y: ") +
                      NumberFormat::Str(int16_t(side - 1))}});
    table.push_back({"mnuMag", "lblPV", Around(QStringLiteral("PV: "), pixel)});
    table.push_back({"mnuMag", "lblRed", Around(QStringLiteral("R: "), pixel)});
    table.push_back({"mnuMag", "lblGreen", Around(QStringLiteral("G: "), pixel)});
    table.push_back({"mnuMag", "lblBlue", Around(QStringLiteral("B: "), pixel)});
    // The Star Image Tool: the centroid, the star's size and shape, its sky
    // and brightness.
    {
        QStringList sigma, fwhm;
        for (const QString& t : PictureTexts("0.00", 0.01, 99.99, false)) {
            const auto [s, f] = StarImage::SizeTexts(StringOps::TextToSingle(t));
            sigma << s;
            fwhm << f;
        }
        for (const char* box : {"lblStarX", "lblStarY"}) table.push_back({"mnuStarImageTool", box, position});
        table.push_back({"mnuStarImageTool", "lblSigma", sigma});
        table.push_back({"mnuStarImageTool", "lblFWHM", fwhm});
        for (const char* box : {"lblSkyADUs", "lblStarADUs", "lblMaxPixelValue"})
            table.push_back({"mnuStarImageTool", box, pixel});
        // The shape's ratios lie within -1 and 1, the unroundness within the
        // square root of 2.
        for (const char* box : {"lblUnround", "lblOnAxes", "lblDiagonal"})
            table.push_back({"mnuStarImageTool", box, PictureTexts("#0.000", 0.001, 1.414, true)});
        table.push_back({"mnuStarImageTool", "lblPeakPV", Around(QStringLiteral("Max minus Sky:  "), pixel)});
        table.push_back({"mnuStarImageTool", "lblSky", Around(QStringLiteral("Sky background: "), pixel)});
    }
    // Single Star and Single Image Photometry: the star's place, sky and
    // brightness and its magnitude.
    for (const char* command : {"mnuSingleStar", "mnuSinglePhot"}) {
        for (const char* box : {"lblSkyADUs", "lblStarADUs", "lblMaxPixelValue"}) table.push_back({command, box, pixel});
        table.push_back({command, "lblMagnitude", magnitude});
    }
    for (const char* box : {"lblStarX", "lblStarY"}) {
        table.push_back({"mnuSingleStar", box, position});
        // A measured star's centroid lies at least a pixel inside the image.
        table.push_back({"mnuSinglePhot", box, GeneralTexts(1, side, false)});
    }
    table.push_back({"mnuSinglePhot", "lblSkyADUs", fixed("#####0.00", true)});
    table.push_back({"mnuSinglePhot", "lblStarADUs", fixed("######0.0", true)});
    table.push_back({"mnuSinglePhot", "lblMaxPixelValue", fixed("#####0.0", true)});
    // The Profile Tool: the line's ends and the range along it.
    table.push_back({"mnuProfileTool", "lblStartCoordinates",
                     {QStringLiteral("From: (%1 , %2)").arg(qint64(side - 1)).arg(qint64(side - 1))}});
    table.push_back({"mnuProfileTool", "lblEndCoordinates",
                     {QStringLiteral("To: (%1 , %2)").arg(qint64(side - 1)).arg(qint64(side - 1))}});
    table.push_back({"mnuProfileTool", "lblMin", Around(QStringLiteral("Min: "), pixel)});
    table.push_back({"mnuProfileTool", "lblMax", Around(QStringLiteral("Max: "), pixel)});
    // The Astrometry Tool: a star's RA and declination (after the window's
    // own captions, or " ?" without a solution) and its magnitudes.
    table.push_back({"mnuAstrometry", "lblLoc_0",
                     {QStringLiteral(" ") + StringOps::HoursToHMS(23.99999), QStringLiteral(" ?")}});
    table.push_back({"mnuAstrometry", "lblLoc_1",
                     {StringOps::DeclinationToDMS(-89.99999), StringOps::DeclinationToDMS(89.99999)}});
    table.push_back({"mnuAstrometry", "lblRefMag", GeneralTexts(0.001, 99.99999, true)});
    table.push_back({"mnuAstrometry", "lblPhoMag", PictureTexts("#00.00", 0.01, 99.99, true)});
    // The overlay of the Astrometry Tool: its angle (from the solution, or
    // turned by the scroll bar to at most 320 degrees) and its focal length
    // (up to 32767 mm).
    table.push_back({"mnuAstrometry", "txtRotate",
                     SingleTexts(0.001, 360, true) + PictureTexts("##0.00", 0.01, 320, true)});
    table.push_back({"mnuAstrometry", "txtFL",
                     SingleTexts(0.01, 32767, false) + PictureTexts("0.0#", 0.01, 32767, false)});
    // The Magnitude Estimation Tool's preview: the star's peak and sky, or
    // the magnitudes and signal-to-noise ratio of its curves, and the raw
    // magnitude with its sigma.
    {
        const QStringList mags = PictureTexts("##0.000", 0.001, 99.999, true);
        table.push_back({"mnuMagnitudeEstimationTool", "lblMaxPV",
                         pixel + mags + PictureTexts("##0.000", 0.001, 999.999, false)});
        table.push_back({"mnuMagnitudeEstimationTool", "lblSkyPV", pixel + mags});
        table.push_back({"mnuMagnitudeEstimationTool", "lblRawInstrumentalMag", mags});
        table.push_back({"mnuMagnitudeEstimationTool", "lblSigmaMag",
                         Around(QString(QChar(0xB1)), PictureTexts("##0.000", 0.001, 99.999, false))});
    }
    // The Distance Tool: each star's place and position, the separation in
    // pixels (at most the diagonal), microns and arcseconds, and the
    // position angle.
    {
        const double diagonal = side * std::sqrt(2.0);
        const QStringList place = PictureTexts("###0.000", 0.001, side, false);
        for (const char* box : {"lblPos_0", "lblPos_1"})
            table.push_back({"mnuDistanceTool", box,
                             {QStringLiteral("X: ") + place.last() + QStringLiteral(",  Y: ") + place.last()}});
        for (const char* box : {"lblRADEC_0", "lblRADEC_1"})
            table.push_back({"mnuDistanceTool", box,
                             {QStringLiteral("ra,dec = ") + StringOps::HoursToHMS(23.99999) + QStringLiteral(", ") +
                              StringOps::DeclinationToDMS(-89.99999)}});
        table.push_back({"mnuDistanceTool", "lblDist",
                         Around(QStringLiteral("Separation = "), PictureTexts("###0.000", 0.001, diagonal, false),
                                QStringLiteral(" pixels"))});
        table.push_back({"mnuDistanceTool", "lblpa",
                         Around(QStringLiteral("Position angle = "), PictureTexts("##0.000", 0.001, 359.999, true),
                                QStringLiteral(" degrees"))});
    }
    // Levels the enhancement windows propose from the image's median, whole,
    // in the general text of a Double: medians of up to six whole digits.
    auto fromMedian = [](double factor) {
        return Texts([factor](float m) { return NumberFormat::General(std::floor(double(m) * factor)); }, 0.001,
                     999999.9, true);
    };
    table.push_back({"mnuSharpenHighValues", "txtThreshold_0", fromMedian(1.6)});
    table.push_back({"mnuSharpenHighValues", "txtThreshold_1", fromMedian(4)});
    table.push_back({"mnuSmoothBackground", "txtThreshold_0", fromMedian(1.01)});
    table.push_back({"mnuSmoothBackground", "txtThreshold_1", fromMedian(1.5)});
    // Levels and statistics of the image as Singles: the new canvas's value,
    // the Pixel Pusher's median, the gradient preview.
    table.push_back({"mnuFloat", "txtPV", pixel});
    table.push_back({"mnuPixelPusher", "txtPixelValue", GeneralTexts(tiny, huge, true)});
    table.push_back({"mnuGradientCorrect", "lblPreviewPV", GeneralTexts(tiny, huge, true)});
    // Rotate: the origin, a pixel's place, and the shift, either way.
    for (const char* box : {"txtX", "txtY"})
        table.push_back({"mnuRotate", box, GeneralTexts(1, side, false) + SingleTexts(1, side, false)});
    for (const char* box : {"txtTranslateX", "txtTranslateY"})
        table.push_back({"mnuRotate", box, SingleTexts(0.001, side, true)});
    // The star picked by the Fat Star Fixer (with its sky radius, below
    // 127.5) and the Star Color Tool.
    {
        const QString x = PictureTexts("####0.0", 0.1, side - 1, false).last();
        table.push_back({"mnuFatStarFixer", "lblStarCoordinates",
                         {QStringLiteral("(") + x + QStringLiteral(",") + x + QStringLiteral("),") +
                          NumberFormat::Format(127.4f, QStringLiteral("##0.0"))}});
        table.push_back({"mnuStarColorTool", "lblStarCoordinates",
                         {QStringLiteral("( ") + x + QStringLiteral(", ") + x + QStringLiteral(" )")}});
    }
    // The Color Calculator: a star's flux, at most a 16-bit star filling the
    // widest aperture (radius 100), and the weights (the three of the
    // complementary colours, in the same column, show only for their sets).
    {
        const double flux = 65535.0 * 3.14159265 * 100 * 100;
        for (const char* box : {"txtPV_0", "txtPV_1", "txtPV_2", "txtPV_3", "txtPV_4", "txtPV_5"})
            table.push_back({"mnuColorCalc", box, PictureTexts("###0.00", 0.01, flux, true)});
        for (const char* box : {"txtWt_0", "txtWt_1", "txtWt_2"})
            table.push_back({"mnuColorCalc", box, PictureTexts("0.000", 0.001, 9.999, true)});
    }
    // A bias level as typed and written back: up to six whole digits,
    // either sign.
    const QStringList level = SingleTexts(0.01, 999999.9, true);
    // Constant Sigma Scaling: biases are levels, gains and noises the
    // camera's constants, in the window's pictures or recalled as Singles.
    for (const char* box : {"txtCCDBias", "txtImageBias"})
        table.push_back({"mnuConstantSigmaScaling", box, level + fixed("####0", true)});
    for (const char* box : {"txtCCDGain", "txtCCDNoise", "txtImageNoise"})
        table.push_back({"mnuConstantSigmaScaling", box, constant + PictureTexts("##0.00", 0.001, 999.9999, false)});
    table.push_back({"mnuConstantSigmaScaling", "txtNumberStacked", PictureTexts("##0", 1, 9999, false)});
    // Calibration setup: the bias level, the dark divisor (a ratio of
    // exposures) and the counts of frames combined (up to 999).
    table.push_back({"mnuCalSetup", "txtBias", level});
    table.push_back({"mnuCalSetup", "txtDarkScaleConst", constant});
    for (const char* box : {"txtNumBias", "txtNumDarks", "txtNumFlats", "txtNumFlatDarks"})
        table.push_back({"mnuCalSetup", box, {QString::number(999)}});

    // The CCD Calculator's field and resolution, at their widest for a large
    // imager (100 mm, 30 micron pixels) behind a 10 mm lens.
    {
        const CCDCalc::Field f = CCDCalc::CalculateCCD(30, 30, 100, 100, 10);
        for (const char* box : {"txtFOVwidth", "txtFOVheight"})
            table.push_back({"mnuCCDCalc", box, {NumberFormat::Format(f.FOVWidth, QStringLiteral("#0.0#"))}});
        for (const char* box : {"txtResWidth", "txtResHeight"})
            table.push_back({"mnuCCDCalc", box, {NumberFormat::Format(f.ResWidth, QStringLiteral("#0.0#"))}});
    }

    // The Join Colors Tool's end points: each channel's sky level and the
    // ratio of its bright end.
    for (const char* box : {"txtEndPoint_0", "txtEndPoint_2", "txtEndPoint_4"})
        table.push_back({"mnuJoinColorsTool", box, pixel});
    for (const char* box : {"txtEndPoint_1", "txtEndPoint_3", "txtEndPoint_5"})
        table.push_back({"mnuJoinColorsTool", box, PictureTexts("0.0000", 0.0001, 99.9999, false)});

    // The Pixel Tool's histogram, shown once a sample is taken: its range
    // from the display's black and white and its bin width.
    for (const char* box : {"txtBlackEnd", "txtWhiteEnd"}) table.push_back({"PixelToolHistogram", box, pixel});
    table.push_back({"PixelToolHistogram", "txtIncrement", positive});

    // The display panel: the pixel under the mouse, the user's black and
    // white (any Single, or stepped in their picture) and the defaults.
    {
        constexpr const char* panel = "mdiView";
        for (const char* box : {"lblPixelX", "lblPixelY"})
            table.push_back({panel, box, {QString::number(qint64(side - 1)), QString::number(-1)}});
        for (const char* box : {"lblPixVal", "lblRed", "lblGrn", "lblBlu", "txtDefaultBlack", "txtDefaultWhite"})
            table.push_back({panel, box, pixel});
        for (const char* box : {"txtBlack", "txtWhite"}) table.push_back({panel, box, pixel + fixed("####0.0##", true)});
    }
    return table;
}

// Whether a group box's title lies whole inside the box (the style sizes the
// title's place by its text).
bool TitleWhole(const QGroupBox* g) {
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    return label.left() >= 0 && label.right() < g->width();
}

// The width a label gives its text: its contents less its margin and the
// indent a framed label keeps.
int LabelRoom(const QLabel* l) {
    const int indent = l->indent() >= 0 ? l->indent()
                       : l->frameWidth() > 0 ? l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                                             : 0;
    return l->contentsRect().width() - 2 * l->margin() - indent;
}

// The widest of texts as shown in font, each digit drawn as the widest one.
QString WidestShown(const QFontMetrics& fm, const QStringList& texts) {
    QString widest;
    for (const QString& text : texts) {
        const QString shown = WidestDigits(fm, text);
        if (fm.horizontalAdvance(shown) > fm.horizontalAdvance(widest)) widest = shown;
    }
    return widest;
}

// Measures a box of the table against the widest value its window writes.
// A box placed by its own geometry is measured even while its frame is
// hidden (the Pixel Tool's histogram shows on request); a box a layout
// places has its width only while shown.
void CheckWidest(const char* command, const QWidget* client, const std::vector<WidestValue>& widest,
                 std::set<std::string>& faults, std::set<std::string>* met) {
    for (const WidestValue& v : widest) {
        if (qstrcmp(v.command, command) != 0) continue;
        const QWidget* w = client->findChild<QWidget*>(QLatin1String(v.box));
        if (!w || (!w->isVisibleTo(client) && w->parentWidget()->layout())) continue;
        if (met) met->insert(std::string(command) + " " + v.box);
        const QFontMetrics fm = w->fontMetrics();
        const QString text = WidestShown(fm, v.texts);
        int room = 0, need = 0;
        if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
            if (TextFit::Holds(e, text)) continue;
            room = e->width();
            need = e->width() - TextFit::LineEditRoom(e) + fm.horizontalAdvance(text) + 1;
        } else if (const auto* l = qobject_cast<const QLabel*>(w)) {
            if (fm.horizontalAdvance(text) <= LabelRoom(l)) continue;
            room = l->width();
            need = l->width() - LabelRoom(l) + fm.horizontalAdvance(text);
        } else {
            continue;
        }
        faults.insert(std::string(command) + " " + v.box + ": " +
                      QStringLiteral("value \"%1\" cut (%2 px, needs %3)").arg(text).arg(room).arg(need).toStdString());
    }
}

// What the user sees cut in the window as it stands: captions, value boxes
// and controls that run past the frame they sit in.
void CheckShown(const char* command, const QWidget* client, const std::vector<WidestValue>& widest,
                std::set<std::string>& faults, std::set<std::string>* met = nullptr) {
    auto fault = [&](const QWidget* w, const QString& what) {
        faults.insert(std::string(command) + " " + w->objectName().toStdString() + ": " + what.toStdString());
    };
    for (const QWidget* w : client->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(client)) continue;
        // A control whose frame cuts it off.
        const QWidget* frame = w->parentWidget();
        if (qobject_cast<const QGroupBox*>(frame) && !frame->rect().contains(w->geometry()))
            fault(w, QStringLiteral("runs past its frame %1").arg(frame->objectName()));
        // A caption, box or frame that runs past the window's own edge (the
        // Gradient Tool keeps its Current Image button below its edge on
        // purpose, for the tab order alone; picture areas may run past).
        const bool control = qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
                             qobject_cast<const QLabel*>(w) || qobject_cast<const QGroupBox*>(w) ||
                             qobject_cast<const QComboBox*>(w) || qobject_cast<const QTabWidget*>(w) ||
                             qobject_cast<const QTabBar*>(w);
        const bool offOnPurpose = qstrcmp(command, "mnuGradientCorrect") == 0 && w->objectName() == "cmdApply_1";
        if (control && frame == client && !offOnPurpose && !client->rect().contains(w->geometry()))
            fault(w, QStringLiteral("runs past the window's edge (%1 px wide)").arg(client->width()));
        if (const auto* g = qobject_cast<const QGroupBox*>(w); g && !g->title().isEmpty() && !TitleWhole(g))
            fault(w, QStringLiteral("title \"%1\" cut").arg(g->title()));
        // Captions whole: a label as wide as its text, a button as its text
        // and its box or frame.
        if (const auto* l = qobject_cast<const QLabel*>(w); l && !l->wordWrap() && l->pixmap().isNull()) {
            const int need = l->fontMetrics().size(0, l->text()).width();
            if (l->width() < need)
                fault(w, QStringLiteral("caption \"%1\" cut (%2 px, needs %3)")
                             .arg(l->text()).arg(l->width()).arg(need));
        }
        if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty()) {
            const int need =
                b->fontMetrics().horizontalAdvance(b->text()) + (qobject_cast<const QPushButton*>(b) ? 8 : 24);
            if (b->width() < need)
                fault(w, QStringLiteral("caption \"%1\" cut (%2 px, needs %3)")
                             .arg(b->text()).arg(b->width()).arg(need));
        }
        // A text box its text.
        const auto* e = qobject_cast<const QLineEdit*>(w);
        if (!e || qobject_cast<const QAbstractSpinBox*>(e->parentWidget()) ||
            qobject_cast<const QComboBox*>(e->parentWidget()))
            continue;
        if (!TextFit::Holds(e, e->text()))
            fault(w, QStringLiteral("text \"%1\" cut (%2 px)").arg(e->text()).arg(e->width()));
    }
    CheckWidest(command, client, widest, faults, met);
}

// Brings each page of every tab control under root to the front in turn, as
// the user clicks its tab (a disabled tab from code, as the window itself
// would show it), and checks the window on each.
void VisitPages(const char* command, QWidget* client, QWidget* root, const std::vector<WidestValue>& widest,
                std::set<std::string>& faults, std::set<std::string>& met) {
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
        // Tab controls inside another one under root are visited from its pages.
        const QWidget* up = tabs->parentWidget();
        while (up != root && !qobject_cast<const QTabWidget*>(up)) up = up->parentWidget();
        if (up != root) continue;
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!userclick::Tab(tabs, tabs->widget(i))) tabs->setCurrentIndex(i);
            for (int k = 0; k < 3; ++k) QApplication::processEvents();
            CheckShown(command, client, widest, faults, &met);
            VisitPages(command, client, tabs->widget(i), widest, faults, met);
        }
        tabs->setCurrentIndex(was);
    }
}

}  // namespace

TEST_F(ToolWindowLayout, EachToolWindowHoldsItsLayoutAndShowsEveryTab) {
    // The menus' tool windows, Edit to Preferences; those that run a modal
    // dialog first (morphology's opening and closing, DSLR settings) are not
    // among them.
    const char* const commands[] = {
        "mnuPixelPusher", "mnuGradientCorrect", "mnuPatchTool", "mnuFatStarFixer", "mnuStarColorTool",
        "mnuSkyBackgroundFixer", "mnuAddGaussianNoise", "mnuFixVenetianBlind", "mnuSyntheticImages",
        "mnuMosaicDemosaic", "mnuCCDCalc", "mnuJDCalc", "mnuSNRCalc", "mnuCalSetup", "mnuInfo", "mnuHist",
        "mnuPixelTool", "mnuStarImageTool", "mnuDistanceTool", "mnuProfileTool", "mnuMag", "mnuAstrometry",
        "mnuAstrometricPlateSolution", "mnuSingleStar", "mnuSinglePhot", "mnuMultiPhot",
        "mnuMagnitudeEstimationTool", "mnuMagnitudeExtractionTool", "mnuExtractivePhotometry", "mnuSpectroscopy",
        "mnuSeriesAnalysisTool", "mnuCharacterize", "mnuCompute", "mnuThreshold", "mnuMinMax", "mnuFFTAuto",
        "mnuBrightnessScaling", "mnuHistShape", "mnuCustom", "mnuBlurTool", "mnuUmask", "mnuWaveletSpatialFilter", "mnuRankProcess", "mnuDeconvolution",
        "mnuDDP", "mnuSmoothBackground", "mnuSharpenHighValues", "mnuAdapt", "mnuExtreme", "mnuNoise",
        "mnuContour", "mnuTopo", "mnuConstantSigmaScaling", "mnuWaveletIterativeFilter", "mnuWaveletMedianFilter",
        "mnuFFTB", "mnuRotate", "mnuResample", "mnuFloat", "mnuCrop", "mnuColorImageTool", "mnuColorCalc",
        "mnuJoinColorsTool", "mnuColorEffectsTool", "mnuMakeFalseColorImage", "mnuAutoProc", "mnuPlanetary",
        "mnuImageMath", "mnuImageMask", "mnuRegister", "mnuBlink", "mnuFileBlink", "mnuPref", "mnuSetDefaultPaths",
    };
    const std::vector<WidestValue> widest = WidestValues();
    std::set<std::string> faults, met;
    QMdiArea* area = main->mdiArea;
    for (const char* command : commands) {
        const QList<QMdiSubWindow*> before = area->subWindowList();
        ASSERT_TRUE(Dispatch::Run(QString::fromLatin1(command))) << command;
        settle();
        QMdiSubWindow* tool = nullptr;
        for (QMdiSubWindow* s : area->subWindowList())
            if (!before.contains(s)) tool = s;
        ASSERT_NE(tool, nullptr) << command;
        QWidget* client = tool->widget();
        const QSize need = client->minimumSizeHint();
        EXPECT_GE(client->width(), need.width()) << command;
        EXPECT_GE(client->height(), need.height()) << command;
        for (const QTabWidget* t : client->findChildren<QTabWidget*>())
            EXPECT_GE(t->tabBar()->width(), t->tabBar()->sizeHint().width())
                << command << " " << t->objectName().toStdString();
        CheckShown(command, client, widest, faults, &met);
        VisitPages(command, client, client, widest, faults, met);
        ToolManagement::UnloadAllTools();
        settle();
    }
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
    // Every box of the table was found and measured: a renamed box or one
    // its window never shows would otherwise drop out unnoticed.
    for (const WidestValue& v : widest)
        if (qstrncmp(v.command, "mnu", 3) == 0)
            EXPECT_TRUE(met.count(std::string(v.command) + " " + v.box)) << v.command << " " << v.box;
}

// The display panel that opens with the first image, on each of its tabs.
TEST_F(ToolWindowLayout, TheDisplayPanelHoldsTheWidestValues) {
    mdiView* panel = mdiView::ifLoaded();
    ASSERT_NE(panel, nullptr);
    const std::vector<WidestValue> widest = WidestValues();
    std::set<std::string> faults, met;
    CheckShown("mdiView", panel, widest, faults, &met);
    VisitPages("mdiView", panel, panel, widest, faults, met);
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
    for (const WidestValue& v : widest)
        if (qstrcmp(v.command, "mdiView") == 0) EXPECT_TRUE(met.count(std::string("mdiView ") + v.box)) << v.box;
}

// The Pixel Tool's histogram boxes, shown as the user shows them: a click on
// the image takes a sample, and Show Histogram opens the histogram.
TEST_F(ToolWindowLayout, ThePixelToolsHistogramHoldsTheWidestValues) {
    ASSERT_TRUE(Dispatch::Run(QStringLiteral("mnuPixelTool")));
    settle();
    mdiPixelTool* tool = mdiPixelTool::ifLoaded();
    ASSERT_NE(tool, nullptr);
    mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    PictureBox* pic = d.Picture();
    ASSERT_NE(pic, nullptr);
    float tx = 0, ty = 0;
    d.XYPixelsToXYTwips(30, 20, tx, ty);
    const QPointF at(tx / 15, ty / 15);
    for (const auto& [type, button, held] :
         {std::tuple{QEvent::MouseButtonPress, Qt::LeftButton, Qt::MouseButtons(Qt::LeftButton)},
          std::tuple{QEvent::MouseButtonRelease, Qt::LeftButton, Qt::MouseButtons(Qt::NoButton)}}) {
        QMouseEvent e(type, at, pic->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(pic, &e);
    }
    settle();
    ASSERT_TRUE(userclick::On(tool->cmdShowHistogram));
    settle();
    ASSERT_TRUE(tool->txtBlackEnd->isVisible());
    const std::vector<WidestValue> widest = WidestValues();
    std::set<std::string> faults, met;
    CheckShown("PixelToolHistogram", tool, widest, faults, &met);
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
    for (const char* box : {"txtBlackEnd", "txtWhiteEnd", "txtIncrement"})
        EXPECT_TRUE(met.count(std::string("PixelToolHistogram ") + box)) << box;
}

// The walk's own measure: a box one pixel too narrow for the widest value of
// its table fails, one just wide enough passes.
TEST(ToolWindowWalk, TheWidestValueOfABoxDecidesItsWidth) {
    frameApp();
    QWidget page;
    QLineEdit box(&page);
    box.setObjectName(QStringLiteral("txtLoInputPV"));
    page.show();
    const QStringList anySingle = SingleTexts(1.1754944e-38, 3.4028235e38, true);
    EXPECT_TRUE(anySingle.contains(QStringLiteral("-8.8889E-38")));
    EXPECT_TRUE(anySingle.contains(QStringLiteral("-0.000889")));
    EXPECT_TRUE(anySingle.contains(QStringLiteral("-88888.9")));
    EXPECT_TRUE(anySingle.contains(QStringLiteral("-888889.")));
    EXPECT_TRUE(anySingle.contains(QStringLiteral("-3.4028E+38")));
    const std::vector<WidestValue> table{{"cmd", "txtLoInputPV", anySingle}};
    int fits = 0;
    for (const QString& t : anySingle)
        fits = std::max(fits, box.fontMetrics().horizontalAdvance(WidestDigits(box.fontMetrics(), t)) + 1);
    box.setText(QStringLiteral("1"));
    const int wide = box.width() - TextFit::LineEditRoom(&box) + fits;
    box.resize(wide, box.height());
    std::set<std::string> faults;
    CheckShown("cmd", &page, table, faults);
    EXPECT_TRUE(faults.empty());
    box.resize(wide - 1, box.height());
    CheckShown("cmd", &page, table, faults);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(*faults.begin(), QStringLiteral("cmd txtLoInputPV: value \"%1\" cut (%2 px, needs %3)")
                                   .arg(WidestDigits(box.fontMetrics(), QStringLiteral("-3.4028E+38")))
                                   .arg(wide - 1)
                                   .arg(wide)
                                   .toStdString());
}

// A value label, framed as the readouts of some windows are, is measured in
// the room its frame and indent leave: hidden, it is still measured, as its
// window places it by its own geometry.
TEST(ToolWindowWalk, AValueLabelIsMeasuredInsideItsFrame) {
    frameApp();
    QWidget page;
    QLabel label(&page);
    label.setObjectName(QStringLiteral("lblPV"));
    label.setFrameShape(QFrame::Panel);
    label.setFrameShadow(QFrame::Sunken);
    page.show();
    const QStringList texts = Around(QStringLiteral("PV: "), {QStringLiteral("-3.4028E+38")});
    const std::vector<WidestValue> table{{"cmd", "lblPV", texts}};
    const QFontMetrics fm = label.fontMetrics();
    const int advance = fm.horizontalAdvance(WidestDigits(fm, texts.first()));
    // Framed: the frame on both sides and half an "x" of indent.
    const int wide = advance + 2 * label.frameWidth() + fm.horizontalAdvance(QLatin1Char('x')) / 2;
    label.resize(wide, 20);
    label.hide();
    std::set<std::string> faults, met;
    CheckShown("cmd", &page, table, faults, &met);
    EXPECT_TRUE(faults.empty());
    EXPECT_EQ(met.count("cmd lblPV"), 1u);
    label.resize(wide - 1, 20);
    CheckShown("cmd", &page, table, faults);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(*faults.begin(), QStringLiteral("cmd lblPV: value \"%1\" cut (%2 px, needs %3)")
                                   .arg(WidestDigits(fm, texts.first()))
                                   .arg(wide - 1)
                                   .arg(wide)
                                   .toStdString());
}
