/*
 * Keeps the data log in text_ exactly as appended and shows a copy in txtLog with its line ends
 * turned into "\n". Closing by CheckSave or by the close box goes through mayClose, which may save
 * through saveLog; saving writes text_, so what is saved is what was appended. Form_Load and
 * Form_Unload set and clear ToolManagement::MLogLoaded.
 */
#include "frmmlog.h"

#include <QCloseEvent>
#include <QFileInfo>

#include "placement.h"
#include "settings/toolregistry.h"
#include "ui/ui.h"
#include "wholefile/wholefile.h"

namespace {

const QString LogFilter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
const QString LogTitle = QStringLiteral("KOR for Windows: DataLog");

// CR LF pairs are replaced before lone CRs; the other order would turn each CR LF into two line
// breaks. "a\r\nb\rc" shows as three lines.
QString forDisplay(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Writes through a temporary file in the same folder, so a failed write
// leaves an existing file as it was.
bool writeLogFile(const QString& path, const QString& text) {
    return WriteWholeFile(path, (text + QStringLiteral("\r\n")).toUtf8());
}

}  // namespace

// The style hint and fixed pitch let Qt pick another monospaced font when Courier New is missing.
frmMLog::frmMLog() {
    setupUi(this);
    QFont font(QStringLiteral("Courier New"), 9);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    txtLog->setFont(font);
    connect(mnuLogSave, &QAction::triggered, this, &frmMLog::mnuLogSave_Click);
    connect(mnuClrLog, &QAction::triggered, this, &frmMLog::mnuClrLog_Click);
}

void frmMLog::Form_Load() {
    KOR::CentreOnScreen(this);
    clearText();
    Last = 0;
    LastTool = 0;
    ToolManagement::MLogLoaded = true;
}

void frmMLog::Form_Unload() { ToolManagement::MLogLoaded = false; }

bool frmMLog::appendText(const QString& text) {
    // The check comes first: holding 7,999,990 characters, an 11-character text is refused and
    // nothing is added, while a 10-character text still fits.
    if (text_.size() + text.size() > Capacity) return false;
    try {
        text_ += text;
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The view is written only after text_ took the text, so it never shows text the log lacks.
    QTextCursor c(txtLog->document());
    c.movePosition(QTextCursor::End);
    c.insertText(forDisplay(text));
    return true;
}

void frmMLog::clearText() {
    text_.clear();
    txtLog->clear();
}

void frmMLog::mnuClrLog_Click() { clearText(); }

void frmMLog::mnuLogSave_Click() { saveLog(QStringLiteral("Save DataLog as:")); }

frmMLog::SaveOutcome frmMLog::saveLog(const QString& dialogTitle) {
    Ui::SaveRequest req;
    req.title = dialogTitle;
    req.filter = LogFilter;
    req.filterIndex = 1;
    req.initialName = QStringLiteral("log.txt");
    req.overwritePrompt = false;  // the question below is the program's own
    const Ui::SaveResult r = Ui::get().saveFile(req);
    if (r.cancelled()) return SaveOutcome::Cancelled;
    if (QFileInfo::exists(r.path) &&
        Ui::get().msgBox(QStringLiteral("Overwrite existing file?"), Ui::YesNo | 256) != Ui::Yes)
        return SaveOutcome::NotOverwritten;
    if (!writeLogFile(r.path, text_)) {
        Ui::get().msgBox(QStringLiteral("The DataLog could not be saved to %1.").arg(r.path),
                         Ui::Exclamation, LogTitle);
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}

// An empty log closes without asking, and No closes without saving.
bool frmMLog::mayClose() {
    if (text_.isEmpty()) return true;
    if (Ui::get().msgBox(QStringLiteral("Save DataLog?"), Ui::YesNo, QStringLiteral("KOR for Windows")) != Ui::Yes)
        return true;
    return saveLog(QStringLiteral("Save DataLog as:")) == SaveOutcome::Saved;
}

bool frmMLog::CheckSave() {
    if (!mayClose()) return false;
    unload();
    return true;
}

void frmMLog::closeEvent(QCloseEvent* event) {
    if (!mayClose()) {
        event->ignore();
        return;
    }
    event->accept();
    unload();
}
