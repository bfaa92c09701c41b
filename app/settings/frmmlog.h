// frmMLog: the data log, the program's running report. Tools append to it
// only through DataLogger::DataLog (datalogger.h); the user can clear it or
// save it as a text file. It is a top-level window, not a child of the main
// window, and shows its text in a fixed-pitch font so columns stay aligned.
#pragma once
#include <QMainWindow>
#include <cstdint>

#include "base/forminstance.h"
#include "ui_frmmlog.h"

class frmMLog : public QMainWindow, public FormInstance<frmMLog>, public Forms::Ui_frmMLog {
    Q_OBJECT
public:
    // Document-table index and tool id of the last heading written; both 0
    // after the window loads, so the first report after (re)opening always
    // writes its heading. Clearing the log keeps them.
    int16_t Last = 0;
    int32_t LastTool = 0;

    // The characters the log holds; an append beyond it fails.
    static inline qsizetype Capacity = 8'000'000;

    enum class SaveOutcome { Saved, Cancelled, NotOverwritten, Failed };

    frmMLog();
    void Form_Load();
    void Form_Unload();

    // The log text exactly as appended (report writers use CR LF).
    const QString& logText() const { return text_; }
    // Appends text unchanged; false (and nothing added) when it does not fit.
    bool appendText(const QString& text);
    void clearText();

    // Asks "Save DataLog?" when the log holds text and saves on Yes. Unloads
    // the window and returns true, except when the user answered Yes and the
    // save did not happen: then the window and its text stay and it returns false.
    bool CheckSave();

    // Asks for a file (dialog title as given), asks before replacing an
    // existing one, and writes the whole log text followed by CR LF; a failed
    // write is reported to the user. The log text stays as it was.
    SaveOutcome saveLog(const QString& dialogTitle);

public slots:
    void mnuClrLog_Click();
    void mnuLogSave_Click();

protected:
    // The close box asks as CheckSave does, so text is never lost unasked.
    void closeEvent(QCloseEvent* event) override;

private:
    bool mayClose();
    QString text_;
};
