/*
 * Runs the Resample Image tool window. On load it reads the current image's old size into Sizes
 * and fills both tabs: the percentage tab and the pixel-count tab, each with its readouts. A box
 * is recomputed when Return is pressed in it or when focus leaves it, through the event filter,
 * and each aspect checkbox recomputes its own tab when clicked. Resample Image reads the old size
 * again, recomputes only the tab on show, and unloads the window once resampling succeeds. Cancel
 * and closing the window both unload it.
 */
#include "geometry/mdiresample.h"

#include <QCloseEvent>

#include "settings/toolwindowload.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "geometry/boxfocus.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "ui/ui.h"

using ToolManagement::ttResample;

namespace {
const QString kResampleWindow = QStringLiteral("mdiResample");
const mdiDoc& currentImage() { return DocManagement::Docs(DocManagement::CurrentDoc); }
}  // namespace

mdiResample::mdiResample() {
    setupUi(this);
    for (QLineEdit* box : {txtPercentResampling, txtPixelCountNewWidth, txtPixelCountNewHeight})
        box->installEventFilter(this);
    connect(txtPercentResampling, &QLineEdit::returnPressed, this, &mdiResample::DisplayPercentNewSize);
    connect(chkPercentageCorrectAspectRatio, &QCheckBox::clicked, this, &mdiResample::DisplayPercentNewSize);
    connect(txtPixelCountNewWidth, &QLineEdit::returnPressed, this, &mdiResample::DisplayPixelCountNewSize);
    connect(txtPixelCountNewHeight, &QLineEdit::returnPressed, this, &mdiResample::DisplayPixelCountNewSize);
    connect(chkPixelsCorrectAspectRatio, &QCheckBox::clicked, this, &mdiResample::DisplayPixelCountNewSize);
    connect(cmdResampleImage, &QPushButton::clicked, this, &mdiResample::cmdResampleImage_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiResample::cmdCancel_Click);
}

void mdiResample::Form_Load() {
    adjustSize();
    LoadToolWindow(this, "mdiResample", "Resample", ttResample);
    // Sizes is filled here, so both readouts describe the current image when the window first
    // appears.
    InitSizes();
}

void mdiResample::Form_Activate() { ToolManagement::ToolActivated(ttResample); }

void mdiResample::Form_Unload() { ToolManagement::ToolUnloaded(kResampleWindow); }

void mdiResample::BringToFront() { KOR::OuterWindow(this)->raise(); }
float mdiResample::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiResample::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiResample::Open() {
    ToolManagement::ShowTool(kResampleWindow, [] {
        mdiResample& w = showForm();
        // Shown, the window knows the height of its filled readouts (two and
        // three lines); sized before, the pixel tab squeezes its boxes.
        w.resize(w.size().expandedTo(w.sizeHint()));
        KOR::FitOuterToClient(&w);
    });
}

void mdiResample::InitSizes() {
    sstResample->setCurrentIndex(0);
    Geometry::TakeOldSize(Sizes, currentImage());
    txtPercentResampling->setText(StringOps::SingleToText(100));
    // Aspect correction starts ticked only when the image's pixels are not square (OldAspect other
    // than 1), and the percentage starts at 100.
    chkPercentageCorrectAspectRatio->setChecked(Sizes.OldAspect != 1);
    DisplayPercentNewSize();
    txtPixelCountNewWidth->setText(QString::number(Sizes.OldWidth));
    txtPixelCountNewHeight->setText(QString::number(Sizes.OldHeight));
    chkPixelsCorrectAspectRatio->setChecked(Sizes.OldAspect != 1);
    DisplayPixelCountNewSize();
}

void mdiResample::DisplayPercentNewSize() {
    lblPercentOldSize->setText(Geometry::OldSizeReadout(Sizes));
    // The box text goes through the calculation and is written back, so any correction the
    // calculation makes to it shows in the box.
    QString box = txtPercentResampling->text();
    const bool computed =
        Geometry::PercentNewSize(Sizes, box, chkPercentageCorrectAspectRatio->isChecked());
    txtPercentResampling->setText(box);
    // When nothing could be computed, the previous new-size readout is left as it was.
    if (computed) lblPercentNewSize->setText(Geometry::NewSizeReadout(Sizes));
}

void mdiResample::DisplayPixelCountNewSize() {
    lblPixelCountOldSize->setText(Geometry::OldSizeReadout(Sizes));
    QString width = txtPixelCountNewWidth->text(), height = txtPixelCountNewHeight->text();
    // Both boxes start enabled, so a box stays usable unless the calculation switches it off.
    bool widthOn = true, heightOn = true;
    Geometry::PixelCountNewSize(Sizes, width, height, chkPixelsCorrectAspectRatio->isChecked(), widthOn, heightOn);
    txtPixelCountNewWidth->setText(width);
    txtPixelCountNewHeight->setText(height);
    txtPixelCountNewWidth->setEnabled(widthOn);
    txtPixelCountNewHeight->setEnabled(heightOn);
    lblPixelCountNewSize->setText(Geometry::NewSizeReadout(Sizes));
}

void mdiResample::cmdResampleImage_Click() {
    try {
        const BusyCursor busy;
        // The sizes and factors come from the image being resampled.
        Geometry::TakeOldSize(Sizes, currentImage());
        // Only the visible tab's rule is applied, so a size typed on the hidden tab has no effect.
        if (sstResample->currentIndex() == 0)
            DisplayPercentNewSize();
        else
            DisplayPixelCountNewSize();
        // On a failed resample the window stays open, so the size can be changed and tried again.
        if (Geometry::ResampleCurrentDocument(Sizes)) unload();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiResample::cmdCancel_Click() { unload(); }

bool mdiResample::eventFilter(QObject* watched, QEvent* event) {
    // Leaving a box commits it like Return. The event is still passed on, so normal focus handling
    // carries on.
    if (LeavesBox(event)) {
        if (watched == txtPercentResampling) DisplayPercentNewSize();
        if (watched == txtPixelCountNewWidth || watched == txtPixelCountNewHeight) DisplayPixelCountNewSize();
    }
    return QWidget::eventFilter(watched, event);
}

void mdiResample::closeEvent(QCloseEvent* event) {
    // Closing the window does the same as Cancel.
    event->accept();
    unload();
}
