/*
 * Switches main-window items and fills the master Contents menu arrays, finding each item by name
 * through KOR::host(). Every function fetches the host first and does nothing when there is none,
 * and it skips any item whose name finds nothing. The list functions keep element 0 of each array
 * hidden. They hide the separator once an entry is shown and show it again when the list is
 * emptied.
 */
#include "fileio/mastermenus.h"

#include <QAction>

#include "base/host.h"
#include "base/menuarray.h"

namespace Calibration::Menus {
namespace {

// The name is converted from Latin-1 before the lookup; the result is null without a host, and
// every caller checks for that.
QAction* mainItem(const char* name) {
    KOR::Host* w = KOR::host();
    return w ? w->item(QString::fromLatin1(name)) : nullptr;
}

}  // namespace

void SetItemEnabled(const char* item, bool on) {
    if (QAction* a = mainItem(item)) a->setEnabled(on);
}

void SetAutoCalibrateEnabled(bool on) {
    SetItemEnabled("mnuCalibrateImage", on);
    // The toolbar button is found through button(), not item(), so it is switched on its own
    // beside the menu item.
    if (KOR::Host* w = KOR::host())
        if (QAction* b = w->button(QStringLiteral("calibrate"))) b->setEnabled(on);
}

void AppendEntry(const char* array, const char* separator, const QString& Caption) {
    KOR::Host* w = KOR::host();
    if (!w) return;
    MenuArray& list = w->menuArray(QString::fromLatin1(array));
    // load() adds a new element with the caption and returns it; element 0 stays in the array but
    // hidden.
    list.load(Caption)->setVisible(true);
    list.element(0)->setVisible(false);
    if (QAction* sep = mainItem(separator)) sep->setVisible(false);
}

void SetOnlyEntry(const char* array, const char* separator, const QString& Caption) {
    KOR::Host* w = KOR::host();
    if (!w) return;
    MenuArray& list = w->menuArray(QString::fromLatin1(array));
    // Element 1 is reused when present, so this list never grows past one entry and only the first
    // call loads one.
    QAction* entry = list.element(1);
    if (!entry) entry = list.load(Caption);
    entry->setText(MenuArray::shownAsIs(Caption));
    entry->setVisible(true);
    list.element(0)->setVisible(false);
    if (QAction* sep = mainItem(separator)) sep->setVisible(false);
}

void EmptyList(const char* array, const char* separator) {
    KOR::Host* w = KOR::host();
    if (!w) return;
    if (QAction* sep = mainItem(separator)) sep->setVisible(true);
    MenuArray& list = w->menuArray(QString::fromLatin1(array));
    while (list.count() > 0) list.unloadLast();
    list.element(0)->setVisible(false);
}

}  // namespace Calibration::Menus
