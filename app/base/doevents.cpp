#include "doevents.h"

#include <QCoreApplication>

namespace KOR {

namespace {
int yieldDepth = 0;
}

void DoEvents() {
    if (!QCoreApplication::instance()) return;
    struct Nested {
        Nested() { ++yieldDepth; }
        ~Nested() { --yieldDepth; }
    } nested;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int YieldDepth() { return yieldDepth; }

}  // namespace KOR
