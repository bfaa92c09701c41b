#include "doevents.h"

#include <QCoreApplication>

namespace KOR {

void DoEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace KOR
