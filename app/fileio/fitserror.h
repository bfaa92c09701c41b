// How FITS library failures reach the user: the CFITSIO status box, and the
// data log for the reads the user asked not to be told about.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>

namespace FITSIO {

// Message box titled "KOR for Windows: CFITSIO Library" with CFITSIO's text
// for Status ("SAFEARRAY Error" for 0 or below).
void ShowCFITSIOError(int32_t Status);
// CFITSIO's text for Status.
QString CFITSIOErrorText(int32_t Status);

}  // namespace FITSIO

namespace FileIO {

// Decides what a failed FITS pixel read means: with "Ignore FITS Errors" on
// the read counts as done and the status goes to the data log (true); else the
// read fails (false) with the status box, or, during a batch run, with the
// status in the data log instead.
bool AcceptFITSReadStatus(int32_t Status, const QString& path);

// True, with a message (or, during a batch run, a data-log line), when the
// FITS library cannot take the path: it is longer than the library's limit.
bool FITSPathTooLong(const QString& path);

// Where FITS read errors are logged: the data log (tests replace it).
extern std::function<void(const QString&)> FITSDataLog;

}  // namespace FileIO
