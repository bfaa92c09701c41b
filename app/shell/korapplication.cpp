#include "korapplication.h"

#include "base/reporterror.h"

KorApplication::KorApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Korvane"));
}

bool KorApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        KOR::ReportCurrentError(0);
        return false;
    }
}
