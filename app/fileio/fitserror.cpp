/*
 * Turns FITS library status codes into text and decides how a FITS failure reaches the user: a
 * message box, or a data-log line during a batch run or when FITS errors are not to be told.
 */
#include "fileio/fitserror.h"

#include "fileio/fitsbridge.h"
#include "fileio/fitstext.h"
#include "settings/startup.h"
#include "settings/datalogger.h"
#include "ui/ui.h"

namespace FITSIO {

QString CFITSIOErrorText(int32_t Status) {
    if (Status <= 0) return QStringLiteral("SAFEARRAY Error");
    char text[41] = {};
    FITSGetErrstatus(Status, text);
    return QString::fromLatin1(text);
}

void ShowCFITSIOError(int32_t Status) {
    Ui::get().msgBox(CFITSIOErrorText(Status), Ui::OKOnly, QStringLiteral("KOR for Windows: CFITSIO Library"));
}

}  // namespace FITSIO

namespace FileIO {

std::function<void(const QString&)> FITSDataLog = [](const QString& text) { DataLogger::DataLog(text); };

bool AcceptFITSReadStatus(int32_t Status, const QString& path) {
    if (Status == 0) return true;
    const QString line = QStringLiteral("FITS read error in %1: %2").arg(path, FITSIO::CFITSIOErrorText(Status));
    // With FITSErrNoTell set, the failure is only logged and the read still counts as done, so the
    // caller goes on with whatever the planes hold.
    if (KOR::FITSErrNoTell) {
        FITSDataLog(line);
        return true;
    }
    if (KOR::BatchRunning) FITSDataLog(line);
    else FITSIO::ShowCFITSIOError(Status);
    return false;
}

bool FITSPathTooLong(const QString& path) {
    // A relative path is charged two extra bytes against the limit; an empty path counts as
    // absolute.
    const bool relative = !path.isEmpty() && !path.startsWith(QLatin1Char('/'));
    if (path.toUtf8().size() + (relative ? 2 : 0) <= FITSIO::kMaxPathBytes) return false;
    const QString text = QStringLiteral("The path is too long for the FITS library (more than %1 bytes): %2")
                             .arg(FITSIO::kMaxPathBytes)
                             .arg(path);
    // During a batch run the message goes to the data log instead of a box.
    if (KOR::BatchRunning) FITSDataLog(text);
    else Ui::get().msgBox(text, Ui::OKOnly, QStringLiteral("KOR for Windows: CFITSIO Library"));
    return true;
}

}  // namespace FileIO
