/*
 * Implements the status window and the KOR::StatusSession that drives it. A session takes a
 * RunLock for its lifetime, loads the one mdiStat through mdiStat::get, sizes it for the chosen
 * button, sets caption and range, shows it and lets events run once. Its destructor unloads the
 * window. During the work the caller uses step to move the bar, let events run and learn whether
 * Cancel or the close box set the window's Cancel flag. The helpers that go through ifLoaded do
 * nothing once the window is unloaded.
 */
#include "mdistat.h"

#include <QCloseEvent>
#include <cmath>

#include "doevents.h"
#include "runlock.h"
#include "base/childwindow.h"

namespace {
// The bar itself always runs 0 .. BarSteps, and showProgress maps the caller's float range onto
// it, so even a range of 0 .. 1 moves in steps of 1/10000.
constexpr int BarSteps = 10000;
}

mdiStat::mdiStat() {
    setupUi(this);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiStat::cmdCancel_Click);
    prgStat->setRange(0, BarSteps);
    prgStat->setValue(0);
}

void mdiStat::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::SetSizeTwips(this, WidthTwips, WithButtonTwips);
    KOR::CentreOnMainWindow(this);
    KOR::OuterWindow(this)->raise();
    prgStat->setVisible(true);
    prgStat->raise();
    Cancel = false;
}

void mdiStat::setCaption(const QString& text) { setWindowTitle(text); }

void mdiStat::setHeightTwips(int twips) { KOR::SetHeightTwips(this, twips); }

void mdiStat::setProgressRange(float minimum, float maximum) {
    min_ = minimum;
    max_ = maximum;
    showProgress();
}

void mdiStat::setProgress(float value) {
    value_ = value;
    showProgress();
}

void mdiStat::showProgress() {
    const float span = max_ - min_;
    // Example: range 0 .. 200 and value 50 give f = 0.25, so the bar shows 2500. A range whose
    // maximum is not above its minimum shows an empty bar.
    double f = span > 0 ? (double(value_) - min_) / span : 0.0;
    if (!(f > 0)) f = 0;  // NaN too
    if (f > 1) f = 1;
    prgStat->setValue(static_cast<int>(std::lround(f * BarSteps)));
}

void mdiStat::cmdCancel_Click() { Cancel = true; }

void mdiStat::closeEvent(QCloseEvent* event) {
    Cancel = true;
    // Ignoring the event keeps the window open, so the operation can reach its next cancel check
    // and unload the window itself.
    event->ignore();
}

namespace KOR {

StatusSession::StatusSession(const QString& caption, float maximum, Button button, float minimum)
    : lock_(std::make_unique<RunLock>()) {
    mdiStat& s = mdiStat::get();
    // Without a button the window uses the compact height, so no empty strip is left where the
    // button would be.
    s.setHeightTwips(button == Button::Hidden ? mdiStat::CompactTwips : mdiStat::WithButtonTwips);
    s.cmdCancel->setVisible(button != Button::Hidden);
    s.cmdCancel->setText(button == Button::Stop ? QStringLiteral("Stop") : QStringLiteral("Cancel"));
    s.setCaption(caption);
    s.setProgressRange(minimum, maximum);
    s.setProgress(minimum);
    OuterWindow(&s)->show();
    // Lets the window paint before the caller starts work that may not let events run for a while.
    DoEvents();
}

StatusSession::~StatusSession() { mdiStat::unload(); }

void StatusSession::setCaption(const QString& text) { mdiStat::get().setCaption(text); }

void StatusSession::setRange(float minimum, float maximum) { mdiStat::get().setProgressRange(minimum, maximum); }

// Returns true once the user asked to stop, so a loop can write "if (session.step(i)) break;".
bool StatusSession::step(float value) {
    mdiStat::get().setProgress(value);
    DoEvents();
    return cancelled();
}

void StatusSession::setProgress(float value) { mdiStat::get().setProgress(value); }

bool StatusSession::cancelled() const {
    // ifLoaded, not get, so asking about cancellation never loads a window that was already
    // closed.
    mdiStat* s = mdiStat::ifLoaded();
    return s && s->Cancel;
}

void StatusSession::setProgressIfShown(float value) {
    if (mdiStat* s = mdiStat::ifLoaded()) s->setProgress(value);
}

float StatusSession::shownProgress() {
    mdiStat* s = mdiStat::ifLoaded();
    return s ? s->progress() : 0.0f;
}

void StatusSession::closeWindow() { mdiStat::unload(); }

}  // namespace KOR
