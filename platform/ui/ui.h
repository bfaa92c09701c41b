// Ui: the one way the program raises message boxes, input boxes, file and
// folder dialogs, beeps and the busy cursor. The Qt implementation shows real
// dialogs; ScriptedUi (scriptedui.h) records every call and answers from a
// script, so every window and batch path is testable headless. No other code
// calls QMessageBox or QFileDialog. A cancelled dialog is an empty result.
#pragma once
#include <QString>
#include <QStringList>

class QPrinter;

class Ui {
public:
    // MsgBox buttons, icons and answers keep VB's values.
    enum Buttons { OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
    enum Icon { NoIcon = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
    enum Answer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

    struct Message {
        QString text;
        QString title;              // empty: the application title
        Buttons buttons = OKOnly;
        Icon icon = NoIcon;
        int defaultButton = 1;      // 1 to 3, as vbDefaultButton1..3
    };

    struct Input {
        QString prompt;
        QString title;
        QString defaultText;
    };
    struct InputResult {
        bool ok = false;            // false: cancelled (VB gives "")
        QString text;
    };

    struct OpenRequest {
        QString title;
        QString filter;             // VB style: "FITS (*.fit;*.fits)|*.fit;*.fits|All (*.*)|*.*"
        int filterIndex = 1;        // 1-based, as the common dialog counts
        QString initialFolder;
        QString initialName;
        bool multiple = false;
    };
    struct OpenResult {
        QStringList paths;          // empty: cancelled
        QString folder;             // the folder the files were chosen in
        int filterIndex = 1;
        bool cancelled() const { return paths.isEmpty(); }
    };

    struct SaveRequest {
        QString title;
        QString filter;
        int filterIndex = 1;
        QString initialFolder;
        QString initialName;
        QString defaultSuffix;      // without the dot
        bool overwritePrompt = true;
    };
    struct SaveResult {
        QString path;               // empty: cancelled
        int filterIndex = 1;
        bool cancelled() const { return path.isEmpty(); }
    };

    // The print dialog's page range.
    struct PrintRequest {
        int minPage = 1, maxPage = 1, fromPage = 1, toPage = 1;
    };
    struct PrintResult {
        bool ok = false;            // false: cancelled
        int copies = 0;
        bool cancelled() const { return !ok; }
    };

    virtual ~Ui() = default;

    virtual Answer message(const Message& m) = 0;
    virtual InputResult input(const Input& in) = 0;
    virtual OpenResult openFiles(const OpenRequest& r) = 0;
    virtual SaveResult saveFile(const SaveRequest& r) = 0;
    virtual QString chooseFolder(const QString& title, const QString& initialFolder) = 0;
    // The printer set-up dialog: its choices become the printer's. False: cancelled.
    virtual bool printSetup(QPrinter& printer) = 0;
    // The print dialog (no print to file, no selection) on the printer; the
    // number of copies chosen.
    virtual PrintResult print(QPrinter& printer, const PrintRequest& r) = 0;
    virtual void beep() = 0;
    // The busy (hourglass) cursor; BusyCursor below remembers and restores it.
    virtual void setBusy(bool on) = 0;
    virtual bool isBusy() const = 0;

    // Shorthand for the common box: MsgBox text, buttons + icon, title.
    Answer msgBox(const QString& text, int buttonsAndIcon = OKOnly, const QString& title = {});

    // The installed implementation. Before any is installed: a headless one
    // that answers every box with its default button and cancels dialogs.
    static Ui& get();
    // Installs ui (not owned); nullptr goes back to the headless default.
    static void install(Ui* ui);

    // The printer of the run: made on first use, kept with its settings.
    static QPrinter& printer();

    // The title message boxes show when they set none of their own.
    static QString applicationTitle() { return QStringLiteral("KORVANE"); }
};

// The answer a box gives for its default button (1-based) and buttons.
Ui::Answer defaultAnswer(Ui::Buttons buttons, int defaultButton);
// Splits a VB-style filter "Desc|pattern|Desc|pattern" into its pairs.
QList<QPair<QString, QString>> splitFilter(const QString& filter);

// Sets the busy cursor for a scope and restores the previous state on every way out.
class BusyCursor {
public:
    BusyCursor() : was_(Ui::get().isBusy()) { Ui::get().setBusy(true); }
    ~BusyCursor() { Ui::get().setBusy(was_); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool was_;
};
