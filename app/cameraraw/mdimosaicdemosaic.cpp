/*
 * Runs the mosaic and demosaic child window. Three option arrays pick layout and method strings,
 * and the tab shown decides which of the two commands is enabled. Each command hands its strings
 * to MosaicDemosaic, the demosaic command together with the four factor boxes. Both use the
 * clsMosaicDemosaic object that lives from Form_Load to Form_Unload.
 */
#include "cameraraw/mdimosaicdemosaic.h"

#include <QCloseEvent>
#include <QSignalBlocker>

#include "base/numberformat.h"
#include "cameraraw/mosaiccommands.h"
#include "settings/placement.h"
#include "base/stringops.h"

namespace {

// The layout strings of the two option arrays by index; index 2, captioned
// "GRBG", stores the class's name of that layout. The spares store nothing.
const char* const kLayouts[8] = {"RGGB", "BGGR", "GRGB", "GBRG", "CYGM", "CYGMCYMG", "", ""};
const char* const kMethods[8] = {"BLI", "GABI", "ACP", "PPG", "VNG", "", "", ""};

// An index outside 0 to 7 gives an empty string, as do the spare entries. Example: entry(kMethods,
// 5) is empty.
QString entry(const char* const table[8], int index) {
    return index >= 0 && index < 8 ? QString::fromLatin1(table[index]) : QString();
}

// Each button's clicked signal calls handler with that button's index; with w as the context, the
// connections end with the window.
template <size_t N>
void connectArray(mdiMosaicDemosaic* w, const std::array<QRadioButton*, N>& options,
                  void (mdiMosaicDemosaic::*handler)(int)) {
    for (size_t i = 0; i < N; ++i)
        QObject::connect(options[i], &QRadioButton::clicked, w, [w, handler, i] { (w->*handler)(int(i)); });
}

}  // namespace

mdiMosaicDemosaic::mdiMosaicDemosaic() {
    setupUi(this);
    opbMoCFA = {opbMoCFA_0, opbMoCFA_1, opbMoCFA_2, opbMoCFA_3, opbMoCFA_4, opbMoCFA_5, opbMoCFA_6, opbMoCFA_7};
    optBayerType = {optBayerType_0, optBayerType_1, optBayerType_2, optBayerType_3, optBayerType_4, optBayerType_5};
    opbAlgorithm = {opbAlgorithm_0, opbAlgorithm_1, opbAlgorithm_2, opbAlgorithm_3,
                    opbAlgorithm_4, opbAlgorithm_5, opbAlgorithm_6, opbAlgorithm_7};
    connectArray(this, opbMoCFA, &mdiMosaicDemosaic::opbMoCFA_Click);
    connectArray(this, optBayerType, &mdiMosaicDemosaic::optBayerType_Click);
    connectArray(this, opbAlgorithm, &mdiMosaicDemosaic::opbAlgorithm_Click);
    // currentChanged gives the new tab, but SSTab1_Click takes the previous one, so shownTab_
    // remembers it. Example: going from tab 1 to tab 0 passes 1, which enables cmdColorToBayer and
    // disables cmdBayerToColor.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) {
        const int previous = shownTab_;
        shownTab_ = index;
        SSTab1_Click(previous);
    });
    connect(cmdColorToBayer, &QPushButton::clicked, this, &mdiMosaicDemosaic::cmdColorToBayer_Click);
    connect(cmdBayerToColor, &QPushButton::clicked, this, &mdiMosaicDemosaic::cmdBayerToColor_Click);
}

mdiMosaicDemosaic::~mdiMosaicDemosaic() = default;

void mdiMosaicDemosaic::Form_Load() {
    // Created first, because both commands dereference it.
    MosaicTool = std::make_unique<clsMosaicDemosaic>();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::OuterWindow(this)->adjustSize();
    KOR::CentreOnMainWindow(this);
    // Sets the commands as for arriving at tab 0; the tab change below is signal-blocked so it
    // does not call SSTab1_Click a second time.
    SSTab1_Click(1);
    {
        QSignalBlocker block(SSTab1);
        SSTab1->setCurrentIndex(0);
        shownTab_ = 0;
    }
    // setChecked emits no clicked signal, so each handler is called to set its string: RGGB, RGGB
    // and BLI at the start.
    opbMoCFA[0]->setChecked(true);
    opbMoCFA_Click(0);
    optBayerType[0]->setChecked(true);
    optBayerType_Click(0);
    opbAlgorithm[0]->setChecked(true);
    opbAlgorithm_Click(0);
    for (QLineEdit* box : {txtRedPreMultiplier, txtBluPreMultiplier, txtRedFactor, txtBluFactor})
        box->setText(NumberFormat::BoxText(QStringLiteral("1.000")));
}

void mdiMosaicDemosaic::Form_Unload() { MosaicTool.reset(); }

void mdiMosaicDemosaic::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

// The command of the tab now shown is the one enabled.
void mdiMosaicDemosaic::SSTab1_Click(int PreviousTab) {
    cmdColorToBayer->setEnabled(PreviousTab != 0);
    cmdBayerToColor->setEnabled(PreviousTab == 0);
}

void mdiMosaicDemosaic::opbMoCFA_Click(int Index) { MosaicCFA = entry(kLayouts, Index); }

void mdiMosaicDemosaic::optBayerType_Click(int Index) { DemosaicCFA = entry(kLayouts, Index); }

void mdiMosaicDemosaic::opbAlgorithm_Click(int Index) { DemosaicMethod = entry(kMethods, Index); }

void mdiMosaicDemosaic::cmdColorToBayer_Click() { MosaicDemosaic::ColorToBayer(*MosaicTool, MosaicCFA); }

// The factors are read from the boxes at each click, so a box edit takes effect only here.
void mdiMosaicDemosaic::cmdBayerToColor_Click() {
    MosaicDemosaic::ColorFactors f;
    f.RedPreMultiplier = StringOps::TextToSingle(txtRedPreMultiplier->text());
    f.BluPreMultiplier = StringOps::TextToSingle(txtBluPreMultiplier->text());
    f.RedFactor = StringOps::TextToSingle(txtRedFactor->text());
    f.BluFactor = StringOps::TextToSingle(txtBluFactor->text());
    MosaicDemosaic::BayerToColor(*MosaicTool, DemosaicCFA, DemosaicMethod, f);
}
