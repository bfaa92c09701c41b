// Clicks as the user makes them: a left press and release through the event
// system, on a widget that is shown, at the spot of it that takes a click (a
// radio button's or check box's indicator and caption, a push button's face,
// a tab's label), delivered to whatever of the window lies on top there. A
// disabled widget lets the click go by, as it does for the user. Test
// programs that include this link Qt6::Test.
#pragma once
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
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

// Clicks the window of w at spot (w's coordinates): the click goes to what
// lies there on top, as the user's does. True when that is w or inside it.
inline bool At(QWidget* w, QPoint spot) {
    QWidget* top = w->window();
    const QPoint p = w->mapTo(top, spot);
    QWidget* hit = top->childAt(p);
    if (!hit) hit = top;
    QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(top, p));
    return hit == w || w->isAncestorOf(hit);
}

// Clicks b; false when b is not on the screen (no click) or is covered at
// its spot (the click goes to what covers it).
inline bool On(QAbstractButton* b) {
    if (!b->isVisible()) return false;
    return At(b, SpotOf(b));
}

// Clicks the tab of page; true when that page is then in front.
inline bool Tab(QTabWidget* tabs, QWidget* page) {
    QTabBar* bar = tabs->tabBar();
    const int i = tabs->indexOf(page);
    if (i < 0 || !bar->isVisible()) return false;
    return At(bar, bar->tabRect(i).center()) && tabs->currentWidget() == page;
}

// Item i of a list chosen as the user does: its arrow opens the list, the
// pointer moves onto the item and a click takes it. True when the list took
// the click (its activated signal came, for item i) and then shows item i.
// The list refuses a release until a double click's time after its opening,
// and learns that the time is over from a timer: on a loaded machine that
// timer is handled late, after a fixed wait has ended, and the click is lost.
// So the click waits for the time, then is repeated until the list takes it
// or timeoutMs runs out; a refused click only highlights the item.
inline bool Item(QComboBox* c, int i, int timeoutMs = 5000) {
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    const QRect arrow = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, c);
    QSignalSpy activated(c, &QComboBox::activated);
    QElapsedTimer opened;
    opened.start();
    if (!At(c, arrow.center())) return false;
    QAbstractItemView* v = c->view();
    if (!v->isVisible()) return false;
    QWidget* list = v->viewport();
    const QPoint spot = v->visualRect(c->model()->index(i, c->modelColumn(), c->rootModelIndex())).center();
    QMouseEvent move(QEvent::MouseMove, spot, list->mapToGlobal(spot), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list, &move);
    const int interval = QApplication::doubleClickInterval();
    (void)QTest::qWaitFor([&] { return opened.hasExpired(interval); }, interval + timeoutMs);
    QDeadlineTimer deadline(timeoutMs);
    while (activated.isEmpty() && v->isVisible()) {
        QCoreApplication::processEvents();  // the list's timers that are due
        QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, spot);
        if (!activated.isEmpty() || !v->isVisible() || deadline.hasExpired()) break;
        QTest::qWait(10);
    }
    return activated.size() == 1 && activated.front().front().toInt() == i && c->currentIndex() == i;
}

}  // namespace userclick
