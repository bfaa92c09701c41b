/*
 * Measures star fluxes in up to six filter images and turns them into colour weights for the
 * chosen filter set. The constructor wires the buttons and arrows, and the event filter validates
 * the radius and altitude boxes on focus loss or Enter. Form_Load restores the extinction
 * coefficients into the shared KOR values and resets the boxes through cboFilter_Click.
 * cmdColor_Click centroids a star on the current document and writes its flux into that filter's
 * box. cmdCalc_Click reads every box, computes the weights into the shared KOR weights and shows
 * them, and cmdSave_Click stores those weights in the settings.
 */
#include "colour/mdicolorcalculator.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "settings/toolwindowload.h"
#include "colour/colorcalc.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/panelwidgets.h"
#include "base/procerror.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "settings/typedreaders.h"
#include "base/numberformat.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "ui/ui.h"

using namespace ColorCalc;

namespace {

const char kCalculatorUserInfo[] = "UserInfo";
const char kCalculatorTitle[] = "KOR for Windows";
const char kPhotometryTitle[] = "KOR for Windows: Photometry Tool";
constexpr int32_t CircleYellow = 65535;  // the photometer circles: red 255, green 255, blue 0

// Filter colours of the labels and buttons, by filter index.
const QColor kFilterColour[6] = {{255, 64, 64},  {64, 255, 64},  {96, 96, 255},
                                 {64, 255, 255}, {255, 64, 255}, {255, 255, 64}};

// The boxes' numbers: the leading decimal number of the text in the user's
// locale (as the window writes them), 0 when none.
float numberIn(const QLineEdit* box) { return float(NumberFormat::UserVal(box->text())); }
int16_t nint(double v) { return NumberFormat::RoundToInt16(v); }

}  // namespace

mdiColorCalculator::mdiColorCalculator() {
    setupUi(this);
    // Index i of each array is filter i, in the same order as kFilterColour and the Red..Yellow
    // indices of the weights.
    lblColor = {lblColor_0, lblColor_1, lblColor_2, lblColor_3, lblColor_4, lblColor_5};
    txtPV = {txtPV_0, txtPV_1, txtPV_2, txtPV_3, txtPV_4, txtPV_5};
    txtWt = {txtWt_0, txtWt_1, txtWt_2, txtWt_3, txtWt_4, txtWt_5};
    cmdColor = {cmdColor_0, cmdColor_1, cmdColor_2, cmdColor_3, cmdColor_4, cmdColor_5};
    txtExtinct = {txtExtinct_0, txtExtinct_1, txtExtinct_2};
    txtRad = {txtRad_0, txtRad_1};
    updRad = {updRad_0, updRad_1};

    connect(cboFilter, &QComboBox::currentIndexChanged, this, [this](int) { cboFilter_Click(); });
    for (int i = 0; i < 6; ++i) connect(cmdColor[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdColor_Click(i); });
    // The calculation reports its own errors; what else escapes is reported as from the event loop.
    auto guarded = [](auto handler) {
        return [handler] {
            try {
                handler();
            } catch (...) {
                KOR::ReportCurrentError(0);
            }
        };
    };
    connect(cmdCalc, &QPushButton::clicked, this, [this] { cmdCalc_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdSetCoeff, &QPushButton::clicked, this, [this] { cmdSetCoeff_Click(); });
    connect(cmdSaveCoeff, &QPushButton::clicked, this, [this] { cmdSaveCoeff_Click(); });
    connect(cmdDefault, &QPushButton::clicked, this, [this] { cmdDefault_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    for (int i = 0; i < 2; ++i) {
        connect(updRad[size_t(i)], &UpDown::UpClick, this, guarded([this, i] { updRad_Click(i, true); }));
        connect(updRad[size_t(i)], &UpDown::DownClick, this, guarded([this, i] { updRad_Click(i, false); }));
        // The filter validates the radius boxes when they lose focus or get Return or Enter.
        txtRad[size_t(i)]->installEventFilter(this);
    }
    connect(updAltitude, &UpDown::UpClick, this, [this] { updAltitude_Click(true); });
    connect(updAltitude, &UpDown::DownClick, this, [this] { updAltitude_Click(false); });
    txtAltitude->installEventFilter(this);
}

bool mdiColorCalculator::eventFilter(QObject* watched, QEvent* event) {
    // A key press runs the validation only for Return or Enter, and other events run it only on
    // FocusOut.
    bool run = event->type() == QEvent::FocusOut;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        run = key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    if (run) {
        try {
            if (watched == txtAltitude) txtAltitude_Validate();
            for (int i = 0; i < 2; ++i)
                if (watched == txtRad[size_t(i)]) txtRad_Validate(i);
        } catch (...) {
            KOR::ReportCurrentError(0);
        }
    }
    // The event is always passed on, so a validated box still gets its focus change or key.
    return QWidget::eventFilter(watched, event);
}

void mdiColorCalculator::Form_Load() {
    LoadToolWindow(this, "mdiColorCalculator", "ColorCalc", ToolManagement::ttColorCalculator);
    for (size_t i = 0; i < 6; ++i) {
        QPalette label = lblColor[i]->palette();
        label.setColor(QPalette::WindowText, kFilterColour[i]);
        lblColor[i]->setPalette(label);
    }
    // The CMY boxes start greyed and their weights hidden, until cboFilter_Click sets them for the
    // chosen set.
    for (size_t i = 3; i < 6; ++i) {
        setBoxLook(txtPV[i], false, true);
        txtWt[i]->setVisible(false);
    }
    for (QLineEdit* box : txtWt) box->clear();
    for (QLineEdit* box : txtPV) box->clear();
    FilterSet = 0;
    // The coefficients go into the shared KOR values that cmdCalc_Click passes to
    // CalculateWeights.
    KOR::RedExtinct = ToolManagement::GetSettingSingle(kCalculatorUserInfo, "RedExtinct", 0.03f, 0.3f, 0.128f);
    KOR::GreenExtinct = ToolManagement::GetSettingSingle(kCalculatorUserInfo, "GreenExtinct", 0.05f, 0.5f, 0.202f);
    KOR::BlueExtinct = ToolManagement::GetSettingSingle(kCalculatorUserInfo, "BlueExtinct", 0.1f, 0.5f, 0.295f);
    txtExtinct[0]->setText(StringOps::SingleToText(KOR::RedExtinct));
    txtExtinct[1]->setText(StringOps::SingleToText(KOR::GreenExtinct));
    txtExtinct[2]->setText(StringOps::SingleToText(KOR::BlueExtinct));
    for (size_t i = 0; i < 6; ++i) {
        QPalette face = cmdColor[i]->palette();
        face.setColor(QPalette::Button, kFilterColour[i]);
        cmdColor[i]->setPalette(face);
        cmdColor[i]->setAutoFillBackground(true);
    }
    DocIndex = DocHandle::current();
    InsideRadius = 6;
    OutsideRadius = 12;
    txtRad[0]->setText(QStringLiteral("6"));
    txtRad[1]->setText(QStringLiteral("12"));
    {
        // The signal is blocked and cboFilter_Click is called directly, so the boxes get laid out
        // even when the index is already 0 and no change signal would fire.
        const QSignalBlocker quiet(cboFilter);
        cboFilter->setCurrentIndex(0);
    }
    cboFilter_Click();
}

void mdiColorCalculator::Form_Activate() {
    // A minimised calculator reports no tool as active.
    ToolManagement::ToolActivated(KOR::IsMinimised(this) ? ToolManagement::ttNone
                                                         : ToolManagement::ttColorCalculator);
}

// The marks stay on the images when the window goes by other means than Close.
void mdiColorCalculator::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiColorCalculator")); }

void mdiColorCalculator::closeEvent(QCloseEvent* event) {
    event->accept();
    UnloadTool();
}

void mdiColorCalculator::Open() { showForm(); }

// Being enabled and looking grey are set apart, so a box can stay editable yet greyed, as the RGB
// flux boxes are in the CMY set.
void mdiColorCalculator::setBoxLook(QLineEdit* box, bool enabled, bool grey) {
    box->setEnabled(enabled);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, grey ? palette().color(QPalette::Disabled, QPalette::Text)
                                    : palette().color(QPalette::Active, QPalette::Base));
    box->setPalette(p);
}

void mdiColorCalculator::cboFilter_Click() {
    const int set = cboFilter->currentIndex();
    // rgb is false only for SetCMY and cmy only for SetRGB, so any other set shows both halves.
    const bool rgb = set != SetCMY, cmy = set != SetRGB;
    for (size_t i = 0; i < 3; ++i) {
        setBoxLook(txtPV[i], true, !rgb);
        setBoxLook(txtPV[i + 3], cmy, !cmy);
        setBoxLook(txtWt[i], true, false);
        setBoxLook(txtWt[i + 3], true, false);
        txtWt[i + 3]->setVisible(cmy);
        cmdColor[i]->setVisible(rgb);
        cmdColor[i + 3]->setVisible(cmy);
    }
    FilterSet = set;
    // A change of set clears every flux and weight, so values from different sets are not mixed.
    for (QLineEdit* box : txtWt) box->clear();
    for (QLineEdit* box : txtPV) box->clear();
}

void mdiColorCalculator::drawCircles(mdiDoc& d) {
    d.Draw_ClearMyGlyphs(ToolManagement::ttColorCalculator);
    d.Draw_Circle(StarX, StarY, float(InsideRadius), CircleYellow, ToolManagement::ttColorCalculator);
    d.Draw_Circle(StarX, StarY, float(OutsideRadius), CircleYellow, ToolManagement::ttColorCalculator);
}

void mdiColorCalculator::cmdColor_Click(int Index) {
    if (!DocManagement::DocsExist) {
        Ui::get().msgBox(QStringLiteral("You must have an image open and have selected a star."), Ui::OKOnly,
                         kCalculatorTitle);
        return;
    }
    BusyCursor hourglass;
    try {
        DocIndex = DocHandle::current();
        // The radii are re-read from the box text here, so a typed value counts even if the box
        // was never validated.
        InsideRadius = nint(NumberFormat::Val(txtRad[0]->text()));
        OutsideRadius = nint(NumberFormat::Val(txtRad[1]->text()));
        // Above 50 pixels the user may cancel before anything is measured.
        if (OutsideRadius > 50 &&
            Ui::get().msgBox(QStringLiteral("Outside Radius is > 50 Pixels, This could take a while"), Ui::OKCancel,
                             kPhotometryTitle) == Ui::Cancel)
            return;
        mdiDoc* d = DocIndex.get();
        if (!d) {
            Ui::get().msgBox(QStringLiteral("No region selected."), Ui::OKOnly, kCalculatorTitle);
            return;
        }
        // The search starts at the document's XPixelUp/YPixelUp, and Photometry_Centroid refines x
        // and y in place. On failure StarX and StarY keep that starting point, and no circles are
        // drawn.
        StarX = d->XPixelUp;
        StarY = d->YPixelUp;
        float x = StarX, y = StarY;
        if (!d->Photometry_Centroid(float(InsideRadius), x, y)) {
            Ui::get().msgBox(QStringLiteral("No star found!, Try again"), Ui::OKOnly, kCalculatorTitle);
            return;
        }
        StarX = x;
        StarY = y;
        // The circles are drawn before the flux is measured, so they stay on the image even when
        // MeasureFlux rejects the star.
        drawCircles(*d);
        float flux = 0;
        if (!MeasureFlux(*d, StarX, StarY, InsideRadius, OutsideRadius, flux)) {
            Ui::get().msgBox(QStringLiteral("Star unsuited for photometry"), Ui::OKOnly, kPhotometryTitle);
            return;
        }
        // For example, a flux of 1234.5 shows as "1234.50".
        txtPV[size_t(Index)]->setText(NumberFormat::Format(flux, QStringLiteral("###0.00")));
    } catch (...) {
        KOR::ShowErrorUnderTitle(QStringLiteral("KOR for Windows: Color Calculator"));
    }
}

void mdiColorCalculator::cmdCalc_Click() {
    try {
        Six flux{};
        // An empty or unreadable box reads as 0, so a filter the set needs but never measured
        // stops the calculation with the zero message.
        for (size_t i = 0; i < 6; ++i) flux[i] = numberIn(txtPV[i]);
        const float altitude = StringOps::TextToSingle(txtAltitude->text());
        for (int i = 0; i < 6; ++i)
            if (NeedsFlux(FilterSet, i) && flux[size_t(i)] == 0) {
                Ui::get().msgBox(QStringLiteral("Cannot calculate color weights if one or more pixel values is zero."),
                                 Ui::OKOnly, QStringLiteral("Color Calculator"));
                return;
            }
        const Six w = CalculateWeights(FilterSet, flux, altitude, KOR::RedExtinct, KOR::GreenExtinct, KOR::BlueExtinct);
        const QString picture = QStringLiteral("0.000");
        for (size_t i = 0; i < 3; ++i) txtWt[i]->setText(NumberFormat::Format(w[i], picture));
        // In the RGB set only three weight boxes are written, though all six shared weights are
        // set from w.
        if (FilterSet != SetRGB)
            for (size_t i = 3; i < 6; ++i) txtWt[i]->setText(NumberFormat::Format(w[i], picture));
        KOR::RedWeight = w[Red];
        KOR::GreenWeight = w[Green];
        KOR::BlueWeight = w[Blue];
        KOR::CyanWeight = w[Cyan];
        KOR::MagentaWeight = w[Magenta];
        KOR::YellowWeight = w[Yellow];
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiColorCalculator::cmdSave_Click() {
    const std::pair<const char*, float> weights[] = {
        {"RedWeight", KOR::RedWeight},         {"GreenWeight", KOR::GreenWeight},
        {"BlueWeight", KOR::BlueWeight},       {"CyanWeight", KOR::CyanWeight},
        {"MagentaWeight", KOR::MagentaWeight}, {"YellowWeight", KOR::YellowWeight}};
    // The weights are written with a dot as decimal point, so the stored text does not depend on
    // the user's locale; 0.25 is stored as "0.25".
    for (const auto& [key, value] : weights)
        Settings::SaveSetting(kCalculatorUserInfo, key,
                              NumberFormat::Format(value, QStringLiteral("0.0##"), NumberFormat::DecimalPoint::Dot));
}

void mdiColorCalculator::cmdSetCoeff_Click() {
    // Set only copies the boxes into the shared values; unreadable text becomes 0, and nothing is
    // saved.
    KOR::RedExtinct = numberIn(txtExtinct[0]);
    KOR::GreenExtinct = numberIn(txtExtinct[1]);
    KOR::BlueExtinct = numberIn(txtExtinct[2]);
}

void mdiColorCalculator::cmdSaveCoeff_Click() {
    cmdSetCoeff_Click();
    // The coefficients are stored as the box text in the user's locale, unlike the weights, which
    // are stored with a dot.
    Settings::SaveSetting(kCalculatorUserInfo, "RedExtinct", txtExtinct[0]->text());
    Settings::SaveSetting(kCalculatorUserInfo, "GreenExtinct", txtExtinct[1]->text());
    Settings::SaveSetting(kCalculatorUserInfo, "BlueExtinct", txtExtinct[2]->text());
    Ui::get().msgBox(QStringLiteral("Extinction coefficients updated in Registry"), Ui::OKOnly, kCalculatorTitle);
}

void mdiColorCalculator::cmdDefault_Click() {
    // Default only refills the boxes; the values take effect after Set or Save.
    txtExtinct[0]->setText(NumberFormat::General(0.128));
    txtExtinct[1]->setText(NumberFormat::General(0.202));
    txtExtinct[2]->setText(NumberFormat::General(0.295));
}

// The order of the limits: at most 100 first, then the inside radius no more than the outside one
// (the box takes the other box's text) and at least 1, or the outside radius no less than the
// inside one and at most OutsideRadiusLimit. For example, an inside of 20 with an outside of 12
// becomes 12.
void mdiColorCalculator::txtRad_Validate(int Index) {
    QLineEdit* box = txtRad[size_t(Index)];
    double v = NumberFormat::Val(box->text());
    // Both radii are read before this box is cut to 100, so the comparisons use the text as typed.
    const double inside = NumberFormat::Val(txtRad[0]->text()), outside = NumberFormat::Val(txtRad[1]->text());
    if (v > 100) {
        box->setText(QStringLiteral("100"));
        v = 100;
    }
    mdiDoc* d = DocIndex.get();
    if (Index == 0) {
        if (outside < v) {
            box->setText(txtRad[1]->text());
            v = NumberFormat::Val(box->text());
        }
        if (v < 1) {
            box->setText(QStringLiteral("1"));
            v = 1;
        }
        InsideRadius = nint(v);
    } else {
        if (inside > v) {
            box->setText(txtRad[0]->text());
            v = NumberFormat::Val(box->text());
        }
        // A closed image limits as no image does.
        const int16_t L = OutsideRadiusLimit(DocManagement::DocsExist ? d : nullptr);
        if (v > L) {
            box->setText(QString::number(L));
            v = L;
        }
        OutsideRadius = nint(v);
    }
    // The circles are redrawn only while the document shows the cross pointer, at the last
    // measured star.
    if (DocManagement::DocsExist && d && d->CurrentGlyph == cgCrossPointer) drawCircles(*d);
}

void mdiColorCalculator::updRad_Click(int Index, bool up) {
    QLineEdit* box = txtRad[size_t(Index)];
    // The box steps by one, and validation then applies the limits.
    box->setText(NumberFormat::General(NumberFormat::CDbl(box->text()) + (up ? 1 : -1)));
    txtRad_Validate(Index);
}

void mdiColorCalculator::txtAltitude_Validate() {
    // The typed altitude is clamped to 1..90 but not rounded, so 45.5 stays.
    if (StringOps::TextToSingle(txtAltitude->text()) > 90)
        txtAltitude->setText(QStringLiteral("90"));
    else if (StringOps::TextToSingle(txtAltitude->text()) < 1)
        txtAltitude->setText(QStringLiteral("1"));
}

void mdiColorCalculator::updAltitude_Click(bool up) {
    // The arrows step the box by whole degrees within 1..90.
    double v = std::nearbyint(double(StringOps::TextToSingle(txtAltitude->text())));
    v = std::clamp(v + (up ? 1 : -1), 1.0, 90.0);
    txtAltitude->setText(QString::number(int(v)));
}

void mdiColorCalculator::cmdClose_Click() {
    // Slots from 1 on are visited, and only this tool's glyphs are cleared, unlike a close by
    // other means.
    if (DocManagement::DocsExist)
        for (size_t i = 1; i < DocManagement::DocSlots.size(); ++i)
            if (mdiDoc* d = DocManagement::DocOrNull(int16_t(i)))
                d->Draw_ClearMyGlyphs(ToolManagement::ttColorCalculator);
    unload();
}
