/*
 * Holds the help page path and the replaceable opener. ShowHelp opens the page only when HelpFile
 * names an existing file and the opener reports success; otherwise it shows where it looked.
 */
#include "help.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "ui/ui.h"

namespace KOR {

QString HelpFile;

std::function<bool(const QString&)> OpenHelpPage = [](const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
};

void ShowHelp() {
    const QFileInfo page(HelpFile);
    if (!HelpFile.isEmpty() && page.isFile() && OpenHelpPage && OpenHelpPage(page.absoluteFilePath())) return;
    Ui::get().msgBox(QStringLiteral("The help pages could not be opened. They are looked for in:\r\n") + HelpFile,
                     Ui::Information, QStringLiteral("Korvane"));
}

}  // namespace KOR
