/*
 * Ties each text box to a float variable. The constructor watches every box for leaving focus and
 * for Enter, and both go to LostFocus. LostFocus parses the text into the box's variable, rewrites
 * the text in the program's number form and then runs the edited callback. Show and Read move
 * values between the boxes and the variables in whatever order the caller gives.
 */
#include "photometry/constantboxes.h"

#include <QEvent>
#include <QLineEdit>

#include "base/stringops.h"

ConstantBoxes::ConstantBoxes(QObject* parent, std::initializer_list<Box> boxes, std::function<void()> edited)
    : QObject(parent), boxes_(boxes), edited_(std::move(edited)) {
    for (const Box& b : boxes_) {
        b.box->installEventFilter(this);
        QLineEdit* box = b.box;
        connect(box, &QLineEdit::returnPressed, this, [this, box] { LostFocus(box); });
    }
}

float& ConstantBoxes::VariableOf(const QLineEdit* box) const {
    for (const Box& b : boxes_)
        if (b.box == box) return *b.variable;
    return *boxes_.back().variable;
}

void ConstantBoxes::LostFocus(QLineEdit* box) {
    float& v = VariableOf(box);
    v = StringOps::TextToSingle(box->text());
    box->setText(StringOps::SingleToText(v));
    if (edited_) edited_();
}

void ConstantBoxes::Show(std::initializer_list<QLineEdit*> order) const {
    for (QLineEdit* box : order) box->setText(StringOps::SingleToText(VariableOf(box)));
}

void ConstantBoxes::Read(std::initializer_list<QLineEdit*> order) const {
    for (QLineEdit* box : order) VariableOf(box) = StringOps::TextToSingle(box->text());
}

bool ConstantBoxes::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        for (const Box& b : boxes_)
            if (watched == b.box) LostFocus(b.box);
    // The base filter returns false, so the focus-out event still reaches the box and it loses
    // focus normally after being read.
    return QObject::eventFilter(watched, event);
}
