/*
 * Rewrites the number texts of a form's editable combo boxes (every item and the edit text) and of
 * its stand-alone line edits through NumberFormat::BoxText, with each box's signals blocked so
 * that no change handler runs; line edits that belong to a combo or spin box are left to their
 * owner.
 */
#include "base/boxdefaults.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "base/numberformat.h"

namespace KOR {

void LocaliseBoxDefaults(QWidget* form) {
    if (!form) return;
    for (QComboBox* box : form->findChildren<QComboBox*>()) {
        if (!box->isEditable()) continue;
        const QSignalBlocker quiet(box);
        // Read before the items change and set again after them, so the edited text, which need
        // not be one of the items, is converted too.
        const QString shown = box->currentText();
        for (int i = 0; i < box->count(); ++i) box->setItemText(i, NumberFormat::BoxText(box->itemText(i)));
        box->setEditText(NumberFormat::BoxText(shown));
    }
    for (QLineEdit* box : form->findChildren<QLineEdit*>()) {
        // A combo's or spin box's own editor belongs to its owner.
        QWidget* owner = box->parentWidget();
        if (qobject_cast<QComboBox*>(owner) || qobject_cast<QAbstractSpinBox*>(owner)) continue;
        const QString text = NumberFormat::BoxText(box->text());
        // Text the formatter leaves as it is is not set again.
        if (text == box->text()) continue;
        const QSignalBlocker quiet(box);
        box->setText(text);
    }
}

}  // namespace KOR
