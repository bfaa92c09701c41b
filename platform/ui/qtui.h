// QtUi: the Ui implementation the program installs at start-up; it shows real
// Qt message boxes, input boxes and file and folder dialogs.
#pragma once
#include <QStringList>
#include <functional>

#include "ui.h"

class QtUi final : public Ui {
public:
    // beforeDialog runs as each dialog is about to go up. A modal dialog
    // blocks every other window, and Qt drops the window system's close of a
    // blocked window; the program takes what already waits for its windows
    // there. Empty: the dialog goes up at once.
    explicit QtUi(std::function<void()> beforeDialog = {}) : beforeDialog_(std::move(beforeDialog)) {}

    Answer message(const Message& m) override;
    InputResult input(const Input& in) override;
    OpenResult openFiles(const OpenRequest& r) override;
    SaveResult saveFile(const SaveRequest& r) override;
    QString chooseFolder(const QString& title, const QString& initialFolder) override;
    bool printSetup(QPrinter& printer) override;
    PrintResult print(QPrinter& printer, const PrintRequest& r) override;
    void beep() override;
    void setBusy(bool on) override;
    bool isBusy() const override { return busy_; }

private:
    void beforeDialog() const {
        if (beforeDialog_) beforeDialog_();
    }

    std::function<void()> beforeDialog_;
    bool busy_ = false;
};

// The Qt name filters for a VB-style filter: "Text Files (*.txt)|*.txt" gives
// "Text Files (*.txt)"; patterns separated by ";" are listed with blanks.
QStringList qtNameFilters(const QString& vbFilter);
