// KorApplication: the program's QApplication. Every event passes through
// notify(), so an error that no handler trapped ends there: it is reported
// with module 0 and the event loop goes on.
#pragma once
#include <QApplication>

class KorApplication : public QApplication {
public:
    KorApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
