/*
 * The export's TIFF and JPEG option dialogs, which edit the KOR settings the writers read.
 * frmTIFFSelect stops the tool timer while it is open and writes KOR::TIFFDepth only on OK.
 * frmJPEGpref writes the type and quality as the controls change, so its OK only closes it. The
 * quality slider drives the text box, and committing the box moves the slider, which rewrites the
 * text.
 */
#include "exportoptions.h"

#include <QKeyEvent>
#include <cmath>

#include "exportimage.h"
#include "savefitsas.h"
#include "settings/startup.h"
#include "base/numberformat.h"
#include "settings/placement.h"

frmTIFFSelect::frmTIFFSelect() {
    setupUi(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmTIFFSelect::cmdOK_Click);
    // The keep-on-top timer stays off until OK.
    FileIO::SetToolTimer(false);
    adjustSize();
    KOR::CentreOnMainWindow(this);
    (KOR::TIFFDepth == 8 ? optDepth_0 : optDepth_1)->setChecked(true);
}

void frmTIFFSelect::cmdOK_Click() {
    KOR::TIFFDepth = optDepth_0->isChecked() ? 8 : 16;
    FileIO::SetToolTimer(true);
    accept();
}

frmJPEGpref::frmJPEGpref() {
    setupUi(this);
    QRadioButton* types[] = {optJPEGType_0, optJPEGType_1, optJPEGType_2};
    for (int i = 0; i < 3; ++i)
        connect(types[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optJPEGType_Click(i);
        });
    connect(sldJPEGQuality, &QSlider::valueChanged, this, &frmJPEGpref::sldJPEGQuality_Change);
    connect(cmdResetJPEG, &QPushButton::clicked, this, &frmJPEGpref::cmdResetJPEG_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmJPEGpref::cmdOK_Click);
    txtJPEGQuality->installEventFilter(this);
    adjustSize();
    KOR::CentreOnMainWindow(this);
    sldJPEGQuality->setValue(KOR::JPEGQuality);
    sldJPEGQuality_Change();
    // Stored 0 lossy, 1 lossless, 2 progressive; the options run lossless, lossy, progressive.
    QRadioButton* start = KOR::JPEGType == 1 ? optJPEGType_0 : KOR::JPEGType == 2 ? optJPEGType_2 : optJPEGType_1;
    start->setChecked(true);
    // The quality frame is hidden for lossless.
    fraQuality->setVisible(start != optJPEGType_0);
}

bool frmJPEGpref::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtJPEGQuality) {
        if (event->type() == QEvent::FocusOut) txtJPEGQuality_Commit();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                txtJPEGQuality_Commit();
                // Enter is consumed here, so it goes no further than the box.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmJPEGpref::optJPEGType_Click(int index) {
    // Option index to stored type: lossless 1, lossy 0, progressive 2.
    static const int stored[] = {1, 0, 2};
    KOR::JPEGType = stored[index];
    fraQuality->setVisible(index != 0);
}

void frmJPEGpref::sldJPEGQuality_Change() {
    txtJPEGQuality->setText(QString::number(sldJPEGQuality->value()));
    // The quality is read back from the text just written, which is the slider's whole value.
    KOR::JPEGQuality = static_cast<int32_t>(NumberFormat::Val(txtJPEGQuality->text()));
}

void frmJPEGpref::txtJPEGQuality_Commit() {
    double q = NumberFormat::Val(txtJPEGQuality->text());
    if (q > 100) q = 100;
    // For example "150" becomes 100, "0" becomes 1 and "72.6" becomes 73.
    if (q < 1) q = 1;
    const int whole = static_cast<int>(std::nearbyint(q));
    // When the slider already holds the value no change signal comes, so the text is rewritten
    // here: "85.2" with the slider at 85 shows "85" again.
    if (sldJPEGQuality->value() == whole)
        sldJPEGQuality_Change();
    else
        sldJPEGQuality->setValue(whole);
}

void frmJPEGpref::cmdResetJPEG_Click() {
    KOR::JPEGPredictor = 5;
    KOR::JPEGDecimation = 1;
    sldJPEGQuality->setValue(85);
    sldJPEGQuality_Change();
    optJPEGType_1->setChecked(true);
    optJPEGType_Click(1);
}

void frmJPEGpref::cmdOK_Click() { accept(); }

namespace FileIO {

void InstallExportOptionWindows() {
    // Each call builds a new dialog and runs it modally; its choices live on in the KOR settings.
    exportOptionWindows().TIFFOptions = [] {
        frmTIFFSelect w;
        w.exec();
    };
    exportOptionWindows().JPEGOptions = [] {
        frmJPEGpref w;
        w.exec();
    };
}

}  // namespace FileIO
