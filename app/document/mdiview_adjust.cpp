// The panel's Display tab: levels typed, stepped, moved about the median or
// dragged with the mouse, automatic levels, gamma, negative and zoom. Every
// change ends in DisplayUserBlackWhiteGammaNegZoom or a redisplay with the
// panel's levels forced.
#include <algorithm>

#include "docmanagement.h"
#include "error/korerror.h"
#include "mdidoc.h"
#include "mdiview.h"
#include "panelsteps.h"
#include "base/doevents.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "ui_mdiview.h"

namespace {
// Stepped levels are written with this picture: at least one digit before the point and one to
// three after it, so a small step still shows.
const QString LevelPicture = QStringLiteral("####0.0##");

// True when FirstOpenDoc reports 0. Every handler that reaches current() checks this first.
bool noDocument() { return DocManagement::FirstOpenDoc() == 0; }

// The zoom in percent, up to two decimals; a whole zoom shows no bare
// decimal point ("400%", not "400.%").
QString zoomPercent(float zoom) {
    QString text = NumberFormat::Format(zoom * 100.0f, QStringLiteral("###0.##"));
    // Only a trailing non-digit is cut. A zoom of 4 gives "400." and becomes "400", while 0.333
    // gives "33.3" and stays. The isEmpty test keeps back() off an empty string.
    if (!text.isEmpty() && !text.back().isDigit()) text.chop(1);
    return text + QLatin1Char('%');
}
mdiDoc& current() { return DocManagement::Docs(DocManagement::CurrentDoc); }
}  // namespace

// A KorError from the parse is swallowed. A stepper or range check then goes on with the value it
// already had instead of failing.
float mdiView::percentOr(QLineEdit* box, float Kept) {
    try {
        return StringOps::PercentToSingle(box->text());
    } catch (const KorError&) {
        return Kept;  // a text with two decimal separators
    }
}

// The first two flags stay false here. applyDefaultsTo passes its own pixel-changed flag in the
// first place instead.
void mdiView::redisplay() { current().DisplayImage(false, false, true, UserBlack, UserWhite); }

// Uses SingleToText, not LevelPicture, so levels set by the automatic buttons show in that plain
// form.
void mdiView::showLevels() {
    ui->txtBlack->setText(StringOps::SingleToText(UserBlack));
    ui->txtWhite->setText(StringOps::SingleToText(UserWhite));
}

// The boxes must be written before the call: DisplayUserBlackWhiteGammaNegZoom reads UserBlack and
// UserWhite back from them, so setting the members alone would be overwritten.
void mdiView::stepLevels(float black, float white) {
    UserBlack = black;
    UserWhite = white;
    ui->txtBlack->setText(NumberFormat::Format(UserBlack, LevelPicture));
    ui->txtWhite->setText(NumberFormat::Format(UserWhite, LevelPicture));
    DisplayUserBlackWhiteGammaNegZoom();
}

void mdiView::DisplayUserBlackWhiteGammaNegZoom() {
    if (noDocument()) return;
    mdiDoc& doc = current();
    // Each level is read from its box, clamped to ±1e32, unmarked and copied to the document.
    // Typed text, not the members, decides the result.
    UserBlack = std::clamp(StringOps::TextToSingle(ui->txtBlack->text()), -1e32f, 1e32f);
    clearPending(ui->txtBlack);
    doc.Black = UserBlack;
    UserWhite = std::clamp(StringOps::TextToSingle(ui->txtWhite->text()), -1e32f, 1e32f);
    clearPending(ui->txtWhite);
    doc.White = UserWhite;

    // Gamma is held to 0.25–4 and rewritten with two decimals; a typed 5 becomes 4 and shows
    // "4.00".
    CurrentGamma = StringOps::TextToSingle(ui->txtGamma->text());
    if (CurrentGamma > 4) CurrentGamma = 4;
    if (CurrentGamma < 0.25f) CurrentGamma = 0.25f;
    ui->txtGamma->setText(NumberFormat::Format(CurrentGamma, QStringLiteral("0.00")));
    clearPending(ui->txtGamma);
    doc.Gamma = CurrentGamma;

    CurrentNegative = ui->chkNegative->isChecked();
    doc.Negative = CurrentNegative;

    // Only the zoom box's own Enter reads it.
    ui->txtZoom->setText(zoomPercent(CurrentZoom));
    clearPending(ui->txtZoom);
    // The document takes CurrentZoom, which only txtZoom_Enter, the steppers and Zoom100Pct
    // change.
    doc.Zoom = CurrentZoom;
    redisplay();
}

void mdiView::txtBlack_Enter() { DisplayUserBlackWhiteGammaNegZoom(); }
void mdiView::txtWhite_Enter() { DisplayUserBlackWhiteGammaNegZoom(); }
void mdiView::txtGamma_Enter() { DisplayUserBlackWhiteGammaNegZoom(); }
void mdiView::chkNegative_Click() { DisplayUserBlackWhiteGammaNegZoom(); }

void mdiView::txtBlack_DblClick() {
    if (noDocument()) return;
    // The level comes from the value the document recorded at its last double-click, not from the
    // box.
    UserBlack = current().DblClickPV;
    ui->txtBlack->setText(StringOps::SingleToText(UserBlack));
    DisplayUserBlackWhiteGammaNegZoom();
}

void mdiView::txtWhite_DblClick() {
    if (noDocument()) return;
    UserWhite = current().DblClickPV;
    ui->txtWhite->setText(StringOps::SingleToText(UserWhite));
    DisplayUserBlackWhiteGammaNegZoom();
}

void mdiView::stepOneLevel(bool white, bool up) {
    // Both levels go into the step, but only the stepped side is kept. Its box is rewritten so the
    // following read-back sees it.
    const PanelSteps::Levels now{UserBlack, UserWhite};
    if (white) {
        UserWhite = PanelSteps::WhiteStep(now, ChangeSpeed, up).white;
        ui->txtWhite->setText(NumberFormat::Format(UserWhite, LevelPicture));
    } else {
        UserBlack = PanelSteps::BlackStep(now, ChangeSpeed, up).black;
        ui->txtBlack->setText(NumberFormat::Format(UserBlack, LevelPicture));
    }
    DisplayUserBlackWhiteGammaNegZoom();
}

void mdiView::updWhite_UpClick() { stepOneLevel(true, true); }
void mdiView::updWhite_DownClick() { stepOneLevel(true, false); }
void mdiView::updBlack_UpClick() { stepOneLevel(false, true); }
void mdiView::updBlack_DownClick() { stepOneLevel(false, false); }

void mdiView::cmdBandC_Click(int Index) {
    // Both levels move at once about ReferenceLevel (the median), by a step chosen by Index and
    // scaled by ChangeSpeed.
    const auto l = PanelSteps::ContrastBrightnessStep({UserBlack, UserWhite}, ReferenceLevel, Index, ChangeSpeed);
    stepLevels(l.black, l.white);
}

void mdiView::MouseBrightnessAndContrast(float DeltaX, float DeltaY) {
    // The mouse deltas reshape the levels about the same median, then take the stepLevels path
    // like the buttons.
    const auto l = PanelSteps::MouseStretch({UserBlack, UserWhite}, ReferenceLevel, DeltaX, DeltaY);
    stepLevels(l.black, l.white);
}

void mdiView::sldChangingSpeed_Change() {
    const int value = ui->sldChangingSpeed->value();
    ChangeSpeed = PanelSteps::SpeedFromSlider(value);
    // The label shows the raw slider position, not the ChangeSpeed derived from it.
    ui->lblSpeedfeedback->setText(QString::number(value));
}

void mdiView::stepGamma(bool up) {
    // The step is summed in double. Only the limit in the step's direction is enforced here; the
    // display call clamps both. For example, 3.95 up gives 4.05, which becomes 4, shown "4.000"
    // and then rewritten "4.00".
    CurrentGamma = float(double(StringOps::TextToSingle(ui->txtGamma->text())) + (up ? 0.1 : -0.1));
    if (up && CurrentGamma > 4) CurrentGamma = 4;
    if (!up && CurrentGamma < 0.25f) CurrentGamma = 0.25f;
    ui->txtGamma->setText(NumberFormat::Format(CurrentGamma, QStringLiteral("0.000")));
    DisplayUserBlackWhiteGammaNegZoom();
}

void mdiView::updGamma_UpClick() { stepGamma(true); }
void mdiView::updGamma_DownClick() { stepGamma(false); }

// ---- Zoom ----

void mdiView::txtZoom_Enter() {
    // Taken before parsing, so an unreadable entry can be replaced by the zoom still in force.
    const QString shown = zoomPercent(CurrentZoom);
    float z = 0;
    try {
        z = StringOps::PercentToSingle(ui->txtZoom->text());
    } catch (const KorError&) {
        // Unreadable text: the zoom in force stays and the box says so.
        ui->txtZoom->setText(shown);
        clearPending(ui->txtZoom);
        return;
    }
    // With no document open (the current slot may hold a closed one) the
    // grey limits apply.
    const mdiDoc* doc = DocManagement::DocOrNull(DocManagement::CurrentDoc);
    // The typed zoom is bounded by limits that depend on the image type.
    CurrentZoom = PanelSteps::ZoomLimits(z, doc ? doc->ImageType : itImageFrame);
    DisplayUserBlackWhiteGammaNegZoom();
}

// The box takes the next preset (unchanged when there is none) and the zoom is read back from it.
void mdiView::stepZoom(bool up) {
    // The box is read first so a typed, not yet entered value is the base for the step. Unreadable
    // text steps from CurrentZoom.
    const float z = percentOr(ui->txtZoom, CurrentZoom);
    const QString next = up ? PanelSteps::ZoomUpText(z) : PanelSteps::ZoomDownText(z);
    if (!next.isEmpty()) ui->txtZoom->setText(next);
    CurrentZoom = percentOr(ui->txtZoom, CurrentZoom);
    // This "##00.00" text is short-lived: the display call rewrites it through zoomPercent, so 2
    // ends as "200%".
    ui->txtZoom->setText(NumberFormat::Format(CurrentZoom * 100.0f, QStringLiteral("##00.00")) + QLatin1Char('%'));
    DisplayUserBlackWhiteGammaNegZoom();
}

void mdiView::updZoom_UpClick() { stepZoom(true); }
void mdiView::updZoom_DownClick() { stepZoom(false); }

void mdiView::Zoom100Pct() {
    // Set directly, without passing through ZoomLimits.
    CurrentZoom = 1;
    ui->txtZoom->setText(QStringLiteral("100%"));
    DisplayUserBlackWhiteGammaNegZoom();
}

// ---- Automatic levels ----

void mdiView::cmdAuto_Click() {
    if (noDocument()) return;
    // Auto restarts from the default low and high points. The statistics then write the new levels
    // into UserBlack and UserWhite.
    CurrentLoPoint = DefaultLoPoint;
    CurrentHiPoint = DefaultHiPoint;
    current().ImageStatistics_GetNewBlackAndWhite(CurrentLoPoint, CurrentHiPoint, UserBlack, UserWhite);
    showLevels();
    // Events run so the boxes repaint. A document can close meanwhile, hence the second check
    // before redisplay.
    KOR::DoEvents();
    if (noDocument()) return;
    // Goes straight to redisplay, so the gamma, negative and zoom boxes are not re-read and the
    // document's Black and White are not assigned here.
    redisplay();
}

void mdiView::cmdAutoMinMax_Click() {
    if (noDocument()) return;
    // The levels span the image's full data range, from MinFPD to MaxFPD.
    UserBlack = current().MinFPD;
    UserWhite = current().MaxFPD;
    showLevels();
    KOR::DoEvents();
    if (noDocument()) return;
    redisplay();
}

void mdiView::cmdUnStretch_Click() {
    if (noDocument()) return;
    UserBlack = DefaultBlack;
    UserWhite = DefaultWhite;
    showLevels();
    // Unlike the other two automatic buttons, this one also stores the levels in the document.
    current().Black = UserBlack;
    current().White = UserWhite;
    KOR::DoEvents();
    if (noDocument()) return;
    redisplay();
}
