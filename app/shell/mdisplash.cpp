/*
 * Builds the start-up splash window and closes it on the first of three events: its single-shot
 * timer, a key press, or a mouse press on its frame. Each of these paths calls unload(). Form_Load
 * starts the timer only after the window is placed and sized, so the countdown runs from load
 * rather than from construction.
 */
#include "mdisplash.h"

#include <QEvent>

#include "logo.h"
#include "settings/placement.h"
#include "settings/shellstate.h"

mdiSplash::mdiSplash() {
    setupUi(this);
    imgLogo->setPixmap(KOR::LogoPixmap());
    tmrSplash = new QTimer(this);
    tmrSplash->setObjectName(QStringLiteral("tmrSplash"));
    tmrSplash->setSingleShot(true);
    connect(tmrSplash, &QTimer::timeout, this, &mdiSplash::tmrSplash_Timer);
    // Mouse presses on the frame are caught by eventFilter below, which unloads the window and
    // consumes the event.
    fraSplash->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
}

void mdiSplash::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::Borderless);
    KOR::OuterWindow(this)->adjustSize();
    KOR::CentreInMainClient(this);
    lblVersion->setText(KOR::VersionText());
    tmrSplash->start(SplashMilliseconds);
}

void mdiSplash::tmrSplash_Timer() { unload(); }

void mdiSplash::keyPressEvent(QKeyEvent*) { unload(); }

bool mdiSplash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fraSplash && event->type() == QEvent::MouseButtonPress) {
        unload();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
