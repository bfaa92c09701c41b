// QtUi: the Ui implementation the program installs at start-up; it shows real
// Qt message boxes, input boxes and file and folder dialogs.
#pragma once
#include <QStringList>

#include "ui.h"

class QtUi final : public Ui {
public:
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
    bool busy_ = false;
};

// The Qt name filters for a VB-style filter: "Text Files (*.txt)|*.txt" gives
// "Text Files (*.txt)"; patterns separated by ";" are listed with blanks.
QStringList qtNameFilters(const QString& vbFilter);
