#include "datalogger.h"

#include "frmmlog.h"
#include "settings/toolregistry.h"
#include "ui/ui.h"

namespace DataLogger {

namespace {

const QString LogTitle = QStringLiteral("KOR for Windows: DataLog");

// The log is full: the user saves it (and it is emptied) or declines twice
// (and it is emptied unsaved). Returns when the log has room again.
void saveFullLog(frmMLog& log) {
    Ui& ui = Ui::get();
    ui.msgBox(QStringLiteral("DataLog buffer is full, please save your logfile now and the buffer will be cleared."),
              Ui::OKOnly, LogTitle);
    for (;;) {
        const frmMLog::SaveOutcome o = log.saveLog(QStringLiteral("Save Measurement Log as:"));
        if (o == frmMLog::SaveOutcome::Saved) break;
        // Refusing to replace a file picks another one.
        if (o == frmMLog::SaveOutcome::NotOverwritten) continue;
        if (ui.msgBox(QStringLiteral("If you do not save the log then the data it contains will be lost. "
                                     "Do you wish to save the log data?"),
                      Ui::YesNo, LogTitle) != Ui::Yes)
            break;
    }
    log.clearText();
}

}  // namespace

void DataLog(const QString& text) {
    frmMLog& log = frmMLog::get();
    if (!log.appendText(text)) {
        saveFullLog(log);
        // The text that did not fit goes into the emptied log.
        log.appendText(text);
    }
    log.show();
    ToolManagement::MLogLoaded = true;
}

bool HeadingNeeded(int32_t tool) { return frmMLog::get().LastTool != tool; }

bool HeadingNeeded(int32_t tool, int16_t doc) {
    const frmMLog& log = frmMLog::get();
    return log.LastTool != tool || log.Last != doc;
}

bool DocumentHeadingNeeded(int16_t doc) { return frmMLog::get().Last != doc; }

void HeadingWritten(int32_t tool, int16_t doc) {
    frmMLog& log = frmMLog::get();
    log.LastTool = tool;
    log.Last = doc;
}

}  // namespace DataLogger
