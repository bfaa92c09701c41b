/*
 * Measures room for text in pixels. LineEditRoom rebuilds the frame option the box draws with and
 * asks the style for its contents rect; Holds and WidenToHold compare a text's advance plus one
 * cursor pixel against that room.
 */
#include "textfit.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace TextFit {

namespace {

// The side margin QLineEdit keeps inside its contents on either side.
constexpr int kSideMargin = 2;

}  // namespace

int LineEditRoom(const QLineEdit* box) {
    QStyleOptionFrame opt;
    opt.initFrom(box);
    opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    opt.features = QStyleOptionFrame::None;
    const QRect r = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box).marginsRemoved(box->textMargins());
    return r.width() - 2 * kSideMargin;
}

bool Holds(const QLineEdit* box, const QString& text) {
    return box->fontMetrics().horizontalAdvance(text) + 1 <= LineEditRoom(box);
}

void WidenToHold(QLineEdit* box, const QString& widest) {
    // overhead is everything in the box's width except the text room, so need is the whole widget
    // width that fits the text and the cursor pixel.
    const int overhead = box->width() - LineEditRoom(box);
    const int need = box->fontMetrics().horizontalAdvance(widest) + 1 + overhead;
    if (box->maximumWidth() < need) box->setMaximumWidth(need);
    box->setMinimumWidth(std::max(box->minimumWidth(), need));
}

int TitleBarWidth(const QWidget* window) {
    QFont bold = window->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int bar = fm.height() + 8;
    // With a bold font 20 pixels high, bar is 28 and the caption gets 4 * 28 + 16 = 128 pixels
    // added.
    return fm.horizontalAdvance(window->windowTitle()) + 4 * bar + 16;
}

void WidenForTitle(QWidget* window) {
    window->setMinimumWidth(std::max(window->minimumWidth(), TitleBarWidth(window)));
}

}  // namespace TextFit
