/*
 * Runs the Butterworth mask tool window. The user picks a shape, an order, radii and a side from
 * the size list, and sees the gain curve. Generate writes the N x N mask itself into a new image
 * document and closes the window. Rows 0 to 2 are reached by index through arrays of widgets, with
 * Updating holding back redraws while rows are reset. The size list sets N and the radius limits,
 * and MaskPlane is resized to N each time; a close asked during generation sets the status
 * window's Cancel and unloads once Generate returns.
 */
#include "multiscale/mdibutt.h"

#include <QScopedValueRollback>
#include <QCloseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <cmath>

#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "multiscale/butterworth.h"
#include "base/mdistat.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

const char* const kRadiusCaptions[4] = {"Low-pass radius", "High-pass radius", "Band-pass radius", "Band-stop radius"};
const char* const kResultCaptions[4] = {"] Low-Pass Filter", "] High-Pass Filter", "] Band-Pass Filter",
                                        "] Band-Stop Filter"};

}  // namespace

mdiButt::mdiButt() {
    setupUi(this);
    optShape = {optShape_0, optShape_1, optShape_2, optShape_3};
    // There are three rows only, order, radius and bandwidth; this window has no Base or Contrast.
    hsbParam = {hsbParam_0, hsbParam_1, hsbParam_2};
    txtParam = {txtParam_0, txtParam_1, txtParam_2};
    fraParam = {fraParam_0, fraParam_1, fraParam_2};
    for (int i = 0; i < 4; ++i)
        connect(optShape[size_t(i)], &QRadioButton::clicked, this, [this, i] { optShape_Click(i); });
    for (int i = 0; i < 3; ++i) {
        connect(hsbParam[size_t(i)], &QScrollBar::valueChanged, this, [this, i] { hsbParam_Change(i); });
        connect(txtParam[size_t(i)], &QLineEdit::returnPressed, this, [this, i] { txtParam_KeyPress(i, 13); });
        txtParam[size_t(i)]->installEventFilter(this);
    }
    connect(cboSize, &QComboBox::currentIndexChanged, this, &mdiButt::cboSize_Click);
    connect(cmdGenerate, &QPushButton::clicked, this, &mdiButt::cmdGenerate_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiButt::cmdClose_Click);
}

void mdiButt::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("ButFilter"));
    KOR::WatchWindowState(this, [] { ToolManagement::ToolActivated(ToolManagement::ttButt); }, {});
    ToolManagement::ToolLoaded(QStringLiteral("mdiButt"), this);
    N = 128;
    RadiusLimit = 40;
    RadiusDefault = 16;
    // MaskPlane is sized here before myInitForm, which sets the size list and resizes it again.
    MaskPlane.redim2(0, N - 1, 0, N - 1);
    myInitForm();
}

void mdiButt::Form_Unload() {
    MaskPlane.erase();
    ToolManagement::ToolUnloaded(QStringLiteral("mdiButt"));
}

void mdiButt::BringToFront() { KOR::OuterWindow(this)->raise(); }

bool mdiButt::holdClose() {
    // generating_ is true only while cmdGenerate_Click is inside its call to Generate.
    if (!generating_) return false;
    closeAsked_ = true;
    if (mdiStat* s = mdiStat::ifLoaded()) s->Cancel = true;
    return true;
}

void mdiButt::UnloadTool() {
    if (!holdClose()) unload();
}

void mdiButt::closeEvent(QCloseEvent* event) {
    if (holdClose()) {
        event->ignore();
        return;
    }
    event->accept();
    unload();
}

bool mdiButt::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        for (int i = 0; i < 3; ++i)
            if (watched == txtParam[size_t(i)]) txtParam_LostFocus(i);
    return QWidget::eventFilter(watched, event);
}

// Low Pass, order 1, 256 x 256, radius 8 of 1..64, no bandwidth row.
void mdiButt::myInitForm() {
    Exponent = 2;
    N = 128;
    const float start[3] = {1, 16, 16};
    for (size_t i = 0; i < 3; ++i) Params[i].value = Params[i].def = start[i];
    Shape = Butterworth::LowPass;
    fraParam_0->setTitle(QStringLiteral("Filter order"));
    fraParam_1->setTitle(QStringLiteral("Low-pass radius"));
    fraParam_2->hide();
    Updating = true;
    for (ParamRow& p : Params) p.scale = 1;
    Updating = false;
    optShape_Click(0);
    // setCurrentIndex emits no change when the index is already 6, so the handler is called
    // directly to apply the 256 size.
    if (cboSize->currentIndex() == 6)
        cboSize_Click();
    else
        cboSize->setCurrentIndex(6);
    ShowShape();
}

void mdiButt::resetRow(int row, const QString& caption, float max, float def) {
    ParamRow& p = Params[size_t(row)];
    fraParam[size_t(row)]->setTitle(caption);
    p = {1, 1, max, def, def};
    txtParam[size_t(row)]->setText(NumberFormat::General(def));
    QScrollBar* bar = hsbParam[size_t(row)];
    // These bar changes are not blocked, so hsbParam_Change runs and rewrites the text; callers
    // set Updating so that it skips the plot.
    bar->setMinimum(1);
    bar->setMaximum(int(max));
    bar->setValue(int(def));
}

void mdiButt::optShape_Click(int Index) {
    Updating = true;
    Shape = Index + 1;
    resetRow(0, QStringLiteral("Filter order"), 10, 1);
    resetRow(1, QString::fromLatin1(kRadiusCaptions[Index]), RadiusLimit, RadiusDefault);
    if (Butterworth::IsBand(Shape)) {
        resetRow(2, QStringLiteral("Bandwidth radius"), RadiusLimit, RadiusDefault);
        fraParam_2->show();
    } else {
        fraParam_2->hide();
    }
    Updating = false;
    ShowShape();
}

void mdiButt::cboSize_Click() {
    const int index = cboSize->currentIndex();
    if (index < 0) return;
    // Index i gives N = 4 << i, so index 0 is 4 and index 6 is 256. Sides up to 64 keep limit 40
    // and default 16; larger sides use N / 4 and N / 32, so 256 gives 64 and 8.
    N = int16_t(4 << index);
    RadiusLimit = N <= 64 ? 40 : int16_t(N / 4);
    RadiusDefault = N <= 64 ? 16 : int16_t(N / 32);
    // Signals stay live here, so these bar changes redraw the plot through hsbParam_Change.
    for (size_t row : {size_t(1), size_t(2)}) {
        Params[row].max = RadiusLimit;
        // Going to 1 first makes the final setValue emit valueChanged even when the old value
        // equals the new default, so the text follows.
        hsbParam[row]->setValue(1);
        hsbParam[row]->setMaximum(RadiusLimit);
        hsbParam[row]->setValue(RadiusDefault);
        // The row is set after the bar, so it holds the default exactly, whatever FromBar derived.
        Params[row].def = Params[row].value = RadiusDefault;
    }
    MaskPlane.redim2(0, N - 1, 0, N - 1);
}

void mdiButt::hsbParam_Change(int Index) {
    Params[size_t(Index)].FromBar(hsbParam[size_t(Index)], txtParam[size_t(Index)]);
    if (!Updating) ShowShape();
}

void mdiButt::txtParam_KeyPress(int Index, int KeyAscii) {
    if (KeyAscii == 13) txtParam_LostFocus(Index);
}

void mdiButt::txtParam_LostFocus(int Index) {
    Params[size_t(Index)].CommitBox(txtParam[size_t(Index)], hsbParam[size_t(Index)]);
}

// The gain over plot steps 0..91, the radius limit at step 40; a point at
// (16 i, 8 (120 - 100 H)) twips.
void mdiButt::ShowShape() {
    // Uses the same scaling as the auto filter, with the radius limit at step 40; a limit of 64
    // and a radius of 8 give b = 5.
    const double b = 40.0 * Params[1].value / Params[1].max;
    const double d = Params[2].max != 0 ? 40.0 * Params[2].value / Params[2].max : 0.0;
    Exponent = int16_t(std::nearbyint(2.0 * Params[0].value));
    DrawShape(picShape, Shape, b, d, Exponent, PlotGains);
}

void mdiButt::DrawShape(QLabel* pic, int shape, double b, double d, int e, std::vector<double>& gains) {
    QPixmap pm(pic->size());
    pm.fill(Qt::white);
    QPainter painter(&pm);
    painter.setPen(Qt::black);
    gains.assign(92, 0.0);
    for (int i = 0; i <= 91; ++i) {
        // PlotGain receives b and its square, and each gain is kept in the caller's vector.
        const double H = Butterworth::PlotGain(shape, i, b, b * b, d, e);
        gains[size_t(i)] = H;
        // H = 1 plots 160 twips down and H = 0 plots 960 twips down, so higher gain sits higher in
        // the picture.
        painter.drawPoint(KOR::TwipsToPixels(16.0 * i), KOR::TwipsToPixels(8.0 * (120.0 - 100.0 * H)));
    }
    painter.end();
    pic->setPixmap(pm);
}

bool mdiButt::Generate() {
    // The mask is resized at the current N so it always matches the chosen size.
    MaskPlane.redim2(0, N - 1, 0, N - 1);
    const QString side = QString::number(N) + QStringLiteral("x") + QString::number(N);
    KOR::StatusSession status(QStringLiteral("Generating ") + side + QStringLiteral(" Mask"), float(N - 1),
                              KOR::StatusSession::Button::Cancel);
    return Butterworth::Generate(MaskPlane, N, Shape, Params[1].value, Params[2].value, Exponent,
                                 [&status](int x) { return status.step(float(x)); });
}

void mdiButt::cmdGenerate_Click() {
    try {
        BusyCursor busy;
        bool made;
        {
            // The rollback clears generating_ when the block ends, including when it ends through
            // an exception.
            const QScopedValueRollback<bool> running(generating_, true);
            made = Generate();
        }
        // A close asked during generation unloads at once, with no document made even if the mask
        // finished.
        if (closeAsked_) {
            unload();
            return;
        }
        if (made) {
            int16_t slot = 0;
            DocManagement::CreateNewInstance(slot, itImageFrame);
            // A zero slot makes nothing, and the window still closes below.
            if (slot != 0) {
                DocManagement::InitNewDocument(slot, N, N, 0);
                mdiDoc& d = DocManagement::Docs(slot);
                d.CopyToFPDImage(MaskPlane);
                d.SetCaption(QStringLiteral("[") + QString::number(d.Number) +
                             QString::fromLatin1(kResultCaptions[Shape - 1]));
                DisplayPanel::get().UpdateDocList();
                DocManagement::SetMenusForImageType(itImageFrame);
                d.DisplayImage(true, false, true, 0, 1);
            }
        }
    } catch (...) {
        // After an error the window stays open; otherwise it closes whether or not a mask was
        // made.
        KOR::ReportCurrentError(HelpContextID);
        return;
    }
    unload();
}

void mdiButt::cmdClose_Click() { unload(); }
