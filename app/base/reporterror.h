// KOR::ReportError: the common error reporter. Handlers that trap an error
// pass its number and their window's help context number (the "module");
// the reporter puts the mouse pointer back to normal and shows one message.
//
// The pattern of a command handler that traps:
//     try { ... } catch (...) { KOR::ReportCurrentError(HelpContextID); }
// An error that no handler traps reaches the reporter from the event loop
// with module 0 (KorApplication) and the program keeps running.
#pragma once
#include <QString>

namespace KOR {

// Error 480 (an image too large to display) has a text of its own; every
// other number shows its standard description, whatever text the raiser gave.
void ReportError(int errorNumber, int moduleNumber);

// Reports the exception in flight (see KorError::fromCurrentException).
// Call only inside a catch block.
void ReportCurrentError(int moduleNumber);

// The texts the reporter shows, for callers that need them elsewhere.
QString ErrorReportText(int errorNumber, int moduleNumber);
inline constexpr char ErrorReportTitle[] = "KOR for Windows Error";

}  // namespace KOR
