/*
 * Blinks two chosen documents in one blink document. The two combo boxes list the entries
 * BlinkSession offers, and each step shows the next image of the pair, either once per Blink click
 * or on each tick of tmrBlink. Form_Load creates the blink document before Initform fills the
 * lists, and Form_Unload stops the timer before the document is closed. Before every step
 * BlinkSession checks the pair, and refuse() handles any problem it finds.
 */
#include "mdiblink.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include "document/dochandle.h"
#include "document/mdidoc.h"
#include "base/doevents.h"

mdiBlink::mdiBlink() {
    setupUi(this);
    cboSelIm = {cboSelIm_0, cboSelIm_1};
    tmrBlink = new QTimer(this);
    tmrBlink->setObjectName(QStringLiteral("tmrBlink"));
    // Half a second until the scroll bar moves; hsbBlinkInterval_Change then uses its value as the
    // interval in milliseconds.
    tmrBlink->setInterval(500);
    for (int i = 0; i < 2; ++i)
        connect(cboSelIm[size_t(i)], &QComboBox::activated, this, [this, i] { cboSelIm_Click(i); });
    connect(cmdBlink, &QPushButton::clicked, this, &mdiBlink::cmdBlink_Click);
    connect(cmdAuto, &QPushButton::clicked, this, &mdiBlink::cmdAuto_Click);
    connect(tmrBlink, &QTimer::timeout, this, &mdiBlink::tmrBlink_Timer);
    connect(hsbBlinkInterval, &QScrollBar::valueChanged, this, &mdiBlink::hsbBlinkInterval_Change);
    connect(cmdClose, &QPushButton::clicked, this, &mdiBlink::cmdClose_Click);
}

void mdiBlink::Form_Load() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("Blink"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiBlink"), this);
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    Session.CreateBlinkDocument();
    Initform();
}

void mdiBlink::Form_Activate() {
    // A minimised window counts as no active tool.
    ToolManagement::ToolActivated(KOR::IsMinimised(this) ? ToolManagement::ttNone : ToolManagement::ttBlink);
}

void mdiBlink::Form_Unload() {
    tmrBlink->stop();
    Session.CloseBlinkDocument();
    ToolManagement::ToolUnloaded(QStringLiteral("mdiBlink"));
}

void mdiBlink::BringToFront() { KOR::BringChildToFront(this); }

void mdiBlink::Open() {
    ToolManagement::ShowTool(QStringLiteral("mdiBlink"), [] { showForm(); });
}

void mdiBlink::Initform() {
    Session.FillLists();
    for (size_t list = 0; list < cboSelIm.size(); ++list) {
        QComboBox* box = cboSelIm[list];
        QSignalBlocker quiet(box);
        box->clear();
        // Each item carries its document slot as item data; afterwards no row is selected, so the
        // user must pick in both boxes.
        for (const BlinkSession::Entry& e : Session.Lists[list]) box->addItem(e.Caption, int(e.Slot));
        box->setCurrentIndex(-1);
    }
}

void mdiBlink::stopBlinking() {
    tmrBlink->stop();
    cmdAuto->setText(QStringLiteral("Auto"));
    cmdBlink->setEnabled(true);
}

void mdiBlink::refuse(BlinkSession::Check check) {
    // A size mismatch leaves the timer running, while every other problem stops blinking; the
    // report is made in either case.
    if (check != BlinkSession::Check::NotSameSize) stopBlinking();
    Session.Report(check);
}

void mdiBlink::cboSelIm_Click(int Index) {
    // Any new pick stops auto blinking first.
    stopBlinking();
    const int row = cboSelIm[size_t(Index)]->currentIndex();
    if (row < 0) return;
    // The buttons are enabled only once both boxes hold an accepted choice; a refused pick leaves
    // them as they were.
    if (Session.Pick(Index, row) && Session.BothChosen()) {
        cmdBlink->setEnabled(true);
        cmdAuto->setEnabled(true);
    }
}

// Events run twice while the windows come forward, so the check is made
// again before the step.
void mdiBlink::cmdBlink_Click() {
    tmrBlink->stop();
    BlinkSession::Check check = Session.CheckStep(BlinkSession::SizeRule::Bounds);
    if (check != BlinkSession::Check::Ready) {
        refuse(check);
        return;
    }
    if (mdiDoc* blink = Session.BlinkImage.get())
        if (QMdiSubWindow* w = blink->Window()) w->raise();
    KOR::DoEvents();
    KOR::BringChildToFront(this);
    KOR::DoEvents();
    check = Session.CheckStep(BlinkSession::SizeRule::Bounds);
    if (check != BlinkSession::Check::Ready) {
        refuse(check);
        return;
    }
    Session.ShowNext();
}

void mdiBlink::cmdAuto_Click() {
    if (tmrBlink->isActive()) {
        stopBlinking();
        return;
    }
    const BlinkSession::Check check = Session.CheckStep(BlinkSession::SizeRule::Bounds);
    // With no blink document the auto start is dropped without a message.
    if (check == BlinkSession::Check::NoBlinkDocument) return;
    if (check != BlinkSession::Check::Ready) {
        refuse(check);
        return;
    }
    // While the timer runs, Blink is disabled and Auto reads Stop; a second Auto click stops it.
    tmrBlink->start();
    cmdAuto->setText(QStringLiteral("Stop"));
    cmdBlink->setEnabled(false);
}

void mdiBlink::tmrBlink_Timer() {
    // A tick that arrives while the last one is still running is skipped; the rollback clears the
    // guard on every exit.
    if (inTick_) return;
    const QScopedValueRollback<bool> ticking(inTick_, true);
    // Ticks check with the Dimensions rule, while the buttons check with Bounds.
    const BlinkSession::Check check = Session.CheckStep(BlinkSession::SizeRule::Dimensions);
    if (check == BlinkSession::Check::Ready)
        Session.ShowNext();
    else
        refuse(check);
}

void mdiBlink::hsbBlinkInterval_Change() { tmrBlink->setInterval(hsbBlinkInterval->value()); }

void mdiBlink::closeEvent(QCloseEvent* event) {
    // Unlike the batch tool, the close is always accepted and the window unloaded at once.
    event->accept();
    unload();
}
