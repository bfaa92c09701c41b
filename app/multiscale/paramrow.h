#pragma once
// One parameter row of the filter windows: a text box and a scroll bar whose
// position is the value times the row's scale.
#include <QLineEdit>
#include <QScrollBar>
#include <cmath>

#include "base/numberformat.h"
#include "base/stringops.h"

struct ParamRow {
    float scale = 1, min = 1, max = 1, def = 1, value = 1;

    // The bar moved: the value and the box follow it.
    void FromBar(const QScrollBar* bar, QLineEdit* box) {
        value = float(bar->value()) / scale;
        box->setText(NumberFormat::General(value));
    }

    // The box's number clamped to the row's range; the scroll bar follows, so a
    // typed fraction stays only while it rounds to the current position. A box
    // that is not a number takes the default back.
    void CommitBox(QLineEdit* box, QScrollBar* bar) {
        try {
            const float v = StringOps::TextToSingle(box->text());
            if (v > max)
                box->setText(NumberFormat::General(max));
            else if (v < min)
                box->setText(NumberFormat::General(min));
            value = StringOps::TextToSingle(box->text());
            bar->setValue(int(std::nearbyint(scale * value)));
        } catch (...) {
            value = def;
            bar->setValue(int(std::nearbyint(scale * def)));
            box->setText(NumberFormat::General(def));
        }
    }
};
