// The error box of a procedure that traps its own errors: "Error number <n>
// occurred." followed directly by the description, exclamation icon, titled
// "KOR for Windows: <procedure>". Call inside a catch block.
#pragma once
#include <QString>
#include <cstdint>

#include "error/korerror.h"

namespace KOR {

void ShowProcedureError(const char* procedure);
// The same box under a title of the caller's own.
void ShowErrorUnderTitle(const QString& title);

// The text of a kor32fp status (0 success, 1 to 9, other "Unspecified error").
QString FPStatusText(int32_t status);

// Raised by a member whose subsystem has not been built yet.
[[noreturn]] void NotAvailable(const char* member);

}  // namespace KOR
