/*
 * Shows the reference residuals text in a no-wrap, fixed-pitch box that is resized to fill the
 * window.
 */
#include "astrometry/mdiastrotarg.h"

#include <QFontDatabase>

#include "settings/placement.h"

mdiAstroTarg::mdiAstroTarg() {
    setupUi(this);
    txtD->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    txtD->setLineWrapMode(QPlainTextEdit::NoWrap);
}

void mdiAstroTarg::Form_Load() { KOR::MakeChildWindow(this); }

void mdiAstroTarg::ShowText(const QString& text) {
    // The static call works on the instance that showForm returns.
    mdiAstroTarg& w = showForm();
    w.txtD->clear();
    // The box breaks lines at LF; the CR of each CR LF would show.
    w.txtD->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void mdiAstroTarg::HideWindow() {
    mdiAstroTarg* w = ifLoaded();
    if (!w) return;
    KOR::OuterWindow(w)->hide();
}

void mdiAstroTarg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    txtD->setGeometry(0, 0, width(), height());
}
