// Clicks as the user makes them: a left press and release through the event
// system, on a widget that is shown, at the spot of it that takes a click (a
// radio button's or check box's indicator and caption, a push button's face,
// a tab's label). A disabled widget lets the click go by, as it does for the
// user. Test programs that include this link Qt6::Test.
#pragma once
#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace userclick {

// Where b takes a click, in its own coordinates.
inline QPoint SpotOf(QAbstractButton* b) {
    QStyle::SubElement area;
    if (qobject_cast<QRadioButton*>(b))
        area = QStyle::SE_RadioButtonClickRect;
    else if (qobject_cast<QCheckBox*>(b))
        area = QStyle::SE_CheckBoxClickRect;
    else
        return b->rect().center();
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    return b->style()->subElementRect(area, &opt, b).center();
}

// Clicks b; false, and no click, when b is not on the screen.
inline bool On(QAbstractButton* b) {
    if (!b->isVisible()) return false;
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, SpotOf(b));
    return true;
}

// Clicks the tab of page; true when that page is then in front.
inline bool Tab(QTabWidget* tabs, QWidget* page) {
    QTabBar* bar = tabs->tabBar();
    const int i = tabs->indexOf(page);
    if (i < 0 || !bar->isVisible()) return false;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
    return tabs->currentWidget() == page;
}

}  // namespace userclick
