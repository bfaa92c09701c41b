/*
 * These functions build the error boxes of procedures that trap their own errors.
 * ShowProcedureError adds a title prefix to the procedure's name, and ShowErrorUnderTitle takes
 * the number and description from the exception in flight, so both work only inside a catch block.
 * FPStatusText turns a status code into text, and NotAvailable raises error 5.
 */
#include "procerror.h"

#include <QString>

#include "ui/ui.h"

namespace KOR {

void ShowProcedureError(const char* procedure) {
    ShowErrorUnderTitle(QStringLiteral("KOR for Windows: ") + QString::fromLatin1(procedure));
}

void ShowErrorUnderTitle(const QString& title) {
    KorError e = KorError::fromCurrentException();
    // The description follows "occurred." with no blank between them.
    Ui::get().msgBox(QStringLiteral("Error number %1 occurred.%2")
                         .arg(e.number())
                         .arg(QString::fromStdString(e.description())),
                     Ui::Exclamation, title);
}

QString FPStatusText(int32_t status) {
    switch (status) {
    case 0: return QStringLiteral("Success");
    case 1: return QStringLiteral("Array has wrong number of dimensions");
    case 2: return QStringLiteral("Array has wrong # of bytes per element");
    case 3: return QStringLiteral("Array has wrong number of elements");
    case 4: return QStringLiteral("Failure to lock array");
    case 5: return QStringLiteral("Failure to unlock array");
    case 6: return QStringLiteral("Math Error");
    case 7: return QStringLiteral("Divide by zero attempted");
    case 8: return QStringLiteral("File Error");
    case 9: return QStringLiteral("Failure to allocate memory");
    default: return QStringLiteral("Unspecified error");
    }
}

void NotAvailable(const char* member) {
    throw KorError(5, std::string(member) + " is not available in this version", member);
}

}  // namespace KOR
