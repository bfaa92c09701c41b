// What the calculator window tests share: one QApplication with a temporary
// settings store and the English number rules, and the keys a user presses.
#pragma once
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdlib>

namespace calctest {

inline QApplication& app() {
    static QTemporaryDir dir;
    static const bool storeSet = [] {
        setenv("KORVANE_SETTINGS", dir.filePath("korvane.ini").toLocal8Bit().constData(), 1);
        return true;
    }();
    (void)storeSet;
    static int argc = 1;
    static char name[] = "test_calculators";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        auto* created = new QApplication(argc, argv);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        return created;
    }();
    return *a;
}

// Types text into the box and presses Enter.
inline void enter(QLineEdit* box, const QString& text) {
    box->setText(text);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &key);
}

// The box loses the focus.
inline void leave(QLineEdit* box) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &out);
}

}  // namespace calctest
