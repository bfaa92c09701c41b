/*
 * Fills the Image Status window from the current document. ShowImageAndDocumentStatus recomputes
 * the document's statistics, builds an ImageStatus report from it, puts the report's six texts
 * into the labels and text boxes, and passes the report's log text to the data logger. ShowReport
 * and the Update button both run it and then show the window.
 */
#include "mdidocinformation.h"

#include <QFont>

#include "document/docmanagement.h"
#include "document/imagestatus.h"
#include "document/mdidoc.h"
#include "settings/datalogger.h"
#include "settings/placement.h"
#include "ui/ui.h"

namespace {

// Line ends as the text boxes keep them.
QString shown(const QString& text) {
    // The copy is needed because replace works in place and the argument is const; "a\r\nb"
    // becomes "a\nb".
    QString s = text;
    return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

mdiDocInformation::mdiDocInformation() {
    setupUi(this);
    // Fixed pitch on light grey, so the padded labels line up in columns.
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFixedPitch(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    grey.setColor(QPalette::Base, QColor(192, 192, 192));
    for (QWidget* w : std::initializer_list<QWidget*>{lblImageStats, txtDocSpecs, lblDisplay, lblImageSize, txtHistory}) {
        w->setFont(mono);
        w->setPalette(grey);
        w->setAutoFillBackground(true);
    }
    connect(cmdUpdate, &QPushButton::clicked, this, &mdiDocInformation::cmdUpdate_Click);
}

void mdiDocInformation::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::CentreOnMainWindow(this);
    SSTab1->setCurrentIndex(0);
    KOR::OuterWindow(this)->raise();
}

void mdiDocInformation::ShowImageAndDocumentStatus() {
    mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    // The statistics are recomputed before the report is built from the document.
    d.ImageStatistics();
    const ImageStatus::Report r = ImageStatus::Build(d);
    lblName->setText(r.Name);
    lblImageStats->setText(shown(r.Statistics));
    txtDocSpecs->setPlainText(shown(r.Document));
    lblDisplay->setText(shown(r.Display));
    lblImageSize->setText(shown(r.Camera));
    txtHistory->setPlainText(shown(r.Header));
    DataLogger::DataLog(r.DataLog);
}

void mdiDocInformation::ShowReport() {
    // The busy cursor lasts until the function returns, so it covers both the statistics pass and
    // the showing of the window.
    BusyCursor hourglass;
    get().ShowImageAndDocumentStatus();
    showForm();
}

void mdiDocInformation::cmdUpdate_Click() {
    // A result of 0 means no document is open, and ShowImageAndDocumentStatus needs one, so the
    // button then does nothing.
    if (DocManagement::FirstOpenDoc() == 0) return;
    ShowImageAndDocumentStatus();
    showForm();
}
