/*
 * The "Select Overlay" dialog's behaviour: the constructor wires the six source buttons, the nine
 * field boxes (through this dialog's event filter), OK and the magnitude limit box with its
 * up-down, then runs Form_Load. Picking a source writes it straight into the shared field and
 * enables the field boxes for every option but 0, the reference file. Each box is checked on Enter
 * or on losing focus. OK stores the boxes into the field, restarts the tool timer and accepts only
 * when the field size is not zero.
 */
#include "frmselectoverlay.h"

#include <QEvent>
#include <QKeyEvent>
#include <algorithm>

#include "astrometry/overlay/overlayfield.h"
#include "fileio/savefitsas.h"
#include "base/boxdefaults.h"
#include "base/numberformat.h"
#include "ui/ui.h"

using Astrometry::FieldBox;

frmSelectOverlay::frmSelectOverlay(Astrometry::OverlayField& field, QWidget* parent)
    : QDialog(parent), field_(field) {
    setupUi(this);
    KOR::LocaliseBoxDefaults(this);
    // Each lambda captures its own index, so the one slot serves all six buttons.
    for (int i = 0; i < 6; ++i)
        connect(optSource(i), &QRadioButton::clicked, this, [this, i] { optSource_Click(i); });
    for (int i = 0; i < 3; ++i)
        for (QLineEdit* box : {txtRA(i), txtDec(i), txtField(i)}) box->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmSelectOverlay::cmdOK_Click);
    connect(txtMagLimit, &QLineEdit::textChanged, this, &frmSelectOverlay::txtMagLimit_Change);
    connect(updMagLimit, &UpDown::UpClick, this, [this] {
        // int() drops any fraction before the step: "24.7" goes to 25, and 25 stays 25 because of
        // the clamp.
        txtMagLimit->setText(QString::number(std::clamp(int(NumberFormat::Val(txtMagLimit->text())) + 1, 0, 25)));
    });
    connect(updMagLimit, &UpDown::DownClick, this, [this] {
        txtMagLimit->setText(QString::number(std::clamp(int(NumberFormat::Val(txtMagLimit->text())) - 1, 0, 25)));
    });
    cmdOK->setAutoDefault(false);
    Form_Load();
}

QRadioButton* frmSelectOverlay::optSource(int index) const {
    QRadioButton* o[] = {optSource_0, optSource_1, optSource_2, optSource_3, optSource_4, optSource_5};
    return o[index];
}
QLineEdit* frmSelectOverlay::txtRA(int index) const {
    QLineEdit* b[] = {txtRA_0, txtRA_1, txtRA_2};
    return b[index];
}
QLineEdit* frmSelectOverlay::txtDec(int index) const {
    QLineEdit* b[] = {txtDec_0, txtDec_1, txtDec_2};
    return b[index];
}
QLineEdit* frmSelectOverlay::txtField(int index) const {
    QLineEdit* b[] = {txtField_0, txtField_1, txtField_2};
    return b[index];
}

void frmSelectOverlay::Form_Load() {
    FileIO::SetToolTimer(false);
    // Centres the dialog over its parent window.
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    const int option = Astrometry::OptionOfSource(field_.OverlaySource);
    optSource(option)->setChecked(true);
    // setChecked does not emit clicked, so the click handler is called by hand to store the source
    // and set the boxes' state.
    optSource_Click(option);
    Field(field_.OverlaySource != Astrometry::osReferenceFile);
    // The limit is reset to 25 on every opening. The setText below fires textChanged, which stores
    // 2500 again through txtMagLimit_Change.
    field_.MagLimit = 2500;
    txtMagLimit->setText(QString::number(field_.MagLimit / 100));
}

void frmSelectOverlay::Field(bool Enable) {
    for (QWidget* w : {static_cast<QWidget*>(fraLoc), static_cast<QWidget*>(fraRA), static_cast<QWidget*>(fraDec),
                       static_cast<QWidget*>(fraField)})
        w->setEnabled(Enable);
    for (int i = 0; i < 3; ++i)
        for (QLineEdit* box : {txtRA(i), txtDec(i), txtField(i)}) box->setEnabled(Enable);
    // When disabling, the boxes keep their old text. Only enabling refreshes them from the field.
    if (!Enable) return;
    const Astrometry::FieldBoxes b = Astrometry::FieldTexts(field_);
    for (int i = 0; i < 3; ++i) {
        txtRA(i)->setText(b.RA[i]);
        txtDec(i)->setText(b.Dec[i]);
        txtField(i)->setText(b.Field[i]);
    }
}

void frmSelectOverlay::optSource_Click(int index) {
    field_.OverlaySource = Astrometry::SourceOfOption(index);
    Field(index != 0);
}

FieldBox frmSelectOverlay::kindOf(const QLineEdit* box) const {
    if (box == txtRA_0) return FieldBox::Hours;
    if (box == txtDec_0) return FieldBox::DecDegrees;
    if (box == txtField_0) return FieldBox::FieldDegrees;
    // The _0 boxes hold whole units and the _2 boxes hold seconds. The remaining _1 boxes hold
    // minutes.
    if (box == txtRA_2 || box == txtDec_2 || box == txtField_2) return FieldBox::Seconds;
    return FieldBox::Minutes;
}

void frmSelectOverlay::CheckBox(QLineEdit* box, bool enterKey) {
    box->setText(Astrometry::CheckFieldBox(kindOf(box), box->text(), enterKey));
}

bool frmSelectOverlay::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter is checked here and consumed, so the key press never reaches the dialog itself.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CheckBox(box, true);
            return true;
        }
    }
    // Leaving a box runs the same check with enterKey false. Unlike Enter, the event is still
    // passed on.
    if (box && event->type() == QEvent::FocusOut) CheckBox(box, false);
    return QDialog::eventFilter(watched, event);
}

void frmSelectOverlay::txtMagLimit_Change(const QString& text) { field_.MagLimit = Astrometry::HundredfoldLimit(text); }

void frmSelectOverlay::cmdOK_Click() {
    // The reference-file source (option 0) needs no field, so its boxes are not stored.
    if (!optSource_0->isChecked()) {
        Astrometry::FieldBoxes b;
        for (int i = 0; i < 3; ++i) {
            b.RA[i] = txtRA(i)->text();
            b.Dec[i] = txtDec(i)->text();
            b.Field[i] = txtField(i)->text();
        }
        // On a zero size the message is shown and the dialog stays open. The values have already
        // been written into the field.
        if (!Astrometry::StoreFieldBoxes(b, field_)) {
            Ui::get().msgBox(QStringLiteral("Field size must be greater than zero"), Ui::OKOnly,
                             QStringLiteral("Korvane advisory."));
            return;
        }
    }
    // The tool timer stopped by Form_Load is restarted only on a successful OK.
    FileIO::SetToolTimer(true);
    accept();
}
