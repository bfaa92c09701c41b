// The tool windows opened from the menus in the real main window: each child
// window is at least as large as its layout needs, so that no tab or control
// runs past its edge, and no caption is cut; on every tab page, hidden ones
// included, each value box shows its whole text and the widest value the
// window writes into it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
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

#include "base/numberformat.h"
#include "base/stringops.h"
#include "document/docmanagement.h"
#include "document/openimagedocs.h"
#include "frameapp.h"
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
    void TearDown() override {
        ToolManagement::UnloadAllTools();
        // The windows that stay through UnloadAllTools close as the user
        // would close them, so that their unload runs before the main window
        // goes (Set Default Paths keeps the program busy while it is open).
        main->mdiArea->closeAllSubWindows();
        settle();
        frmMLog::unload();
        settle();
        DocManagement::CloseAllDocs();
        settle();
        DocManagement::ResetForStartup();
        main.reset();
        flushDeletes();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            flushDeletes();
        }
    }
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

// A box and the texts that bound what its window writes into it.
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

// What the user sees cut in the window as it stands: captions, value boxes
// and controls that run past the frame they sit in.
void CheckShown(const char* command, const QWidget* client, const std::vector<WidestValue>& widest,
                std::set<std::string>& faults) {
    auto fault = [&](const QWidget* w, const QString& what) {
        faults.insert(std::string(command) + " " + w->objectName().toStdString() + ": " + what.toStdString());
    };
    for (const QWidget* w : client->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(client)) continue;
        // A control whose frame cuts it off.
        const QWidget* frame = w->parentWidget();
        if (qobject_cast<const QGroupBox*>(frame) && !frame->rect().contains(w->geometry()))
            fault(w, QStringLiteral("runs past its frame %1").arg(frame->objectName()));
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
        // A text box its text and the widest value its window writes there.
        const auto* e = qobject_cast<const QLineEdit*>(w);
        if (!e || qobject_cast<const QAbstractSpinBox*>(e->parentWidget()) ||
            qobject_cast<const QComboBox*>(e->parentWidget()))
            continue;
        if (!TextFit::Holds(e, e->text()))
            fault(w, QStringLiteral("text \"%1\" cut (%2 px)").arg(e->text()).arg(e->width()));
        for (const WidestValue& v : widest)
            if (qstrcmp(v.command, command) == 0 && e->objectName() == QLatin1String(v.box)) {
                QString widestText;
                for (const QString& text : v.texts) {
                    const QString shown = WidestDigits(e->fontMetrics(), text);
                    if (e->fontMetrics().horizontalAdvance(shown) > e->fontMetrics().horizontalAdvance(widestText))
                        widestText = shown;
                }
                if (!TextFit::Holds(e, widestText)) {
                    const int need =
                        e->width() - TextFit::LineEditRoom(e) + e->fontMetrics().horizontalAdvance(widestText) + 1;
                    fault(w, QStringLiteral("value \"%1\" cut (%2 px, needs %3)")
                                 .arg(widestText)
                                 .arg(e->width())
                                 .arg(need));
                }
            }
    }
}

// Brings each page of every tab control under root to the front in turn, as
// the user clicks its tab (a disabled tab from code, as the window itself
// would show it), and checks the window on each.
void VisitPages(const char* command, QWidget* client, QWidget* root, const std::vector<WidestValue>& widest,
                std::set<std::string>& faults) {
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
        // Tab controls inside another one under root are visited from its pages.
        const QWidget* up = tabs->parentWidget();
        while (up != root && !qobject_cast<const QTabWidget*>(up)) up = up->parentWidget();
        if (up != root) continue;
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!userclick::Tab(tabs, tabs->widget(i))) tabs->setCurrentIndex(i);
            for (int k = 0; k < 3; ++k) QApplication::processEvents();
            CheckShown(command, client, widest, faults);
            VisitPages(command, client, tabs->widget(i), widest, faults);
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
    std::set<std::string> faults;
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
        CheckShown(command, client, widest, faults);
        VisitPages(command, client, client, widest, faults);
        ToolManagement::UnloadAllTools();
        settle();
    }
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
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
