// frmSelectOverlay ("Select Overlay"): the modal dialog in which the
// observer chooses the overlay's source, the field centre and size and the
// catalogue magnitude limit. It writes them into the overlay's field; the
// box checks and the conversions are the field's own (overlayfield.h).
#pragma once
#include <QDialog>

#include "ui_frmselectoverlay.h"

class QLineEdit;
class QRadioButton;

namespace Astrometry {
struct OverlayField;
enum class FieldBox;
}

class frmSelectOverlay : public QDialog, public Forms::Ui_frmSelectOverlay {
    Q_OBJECT
public:
    explicit frmSelectOverlay(Astrometry::OverlayField& field, QWidget* parent = nullptr);

    // Stops the main window's tool timer, selects the field's source and
    // opens with magnitude limit 25.
    void Form_Load();
    // Enables the field boxes and, when enabling, fills them from the field.
    void Field(bool Enable);

    QRadioButton* optSource(int index) const;
    QLineEdit* txtRA(int index) const;
    QLineEdit* txtDec(int index) const;
    QLineEdit* txtField(int index) const;

public slots:
    void optSource_Click(int index);
    void cmdOK_Click();
    void txtMagLimit_Change(const QString& text);
    // Enter in a field box, or leaving it.
    void CheckBox(QLineEdit* box, bool enterKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Astrometry::FieldBox kindOf(const QLineEdit* box) const;
    Astrometry::OverlayField& field_;
};
