/*
 * ErrorReportText builds the message from the standard description of the error number.
 * ReportError first puts the pointer back from busy, then shows the box under ErrorReportTitle.
 * ReportCurrentError takes its number from the exception in flight.
 */
#include "reporterror.h"

#include "error/korerror.h"
#include "ui/ui.h"

namespace KOR {

namespace {
constexpr int ImageTooLarge = 480;
}

QString ErrorReportText(int errorNumber, int moduleNumber) {
    if (errorNumber == ImageTooLarge)
        return QStringLiteral("The image resulting from this operation is too large for KORVANE to display");
    return QStringLiteral("Error number %1 occurred:\r\n%2\r\nIn module # %3")
        .arg(errorNumber)
        .arg(QString::fromStdString(KorError::standardDescription(errorNumber)))
        .arg(moduleNumber);
}

void ReportError(int errorNumber, int moduleNumber) {
    Ui& ui = Ui::get();
    ui.setBusy(false);
    // Error 480 is shown without an icon; every other number gets the exclamation icon.
    const int icon = errorNumber == ImageTooLarge ? Ui::NoIcon : Ui::Exclamation;
    ui.msgBox(ErrorReportText(errorNumber, moduleNumber), Ui::OKOnly | icon, QString::fromLatin1(ErrorReportTitle));
}

void ReportCurrentError(int moduleNumber) {
    ReportError(KorError::fromCurrentException().number(), moduleNumber);
}

}  // namespace KOR
