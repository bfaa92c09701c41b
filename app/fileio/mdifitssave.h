// mdiFITSsave, "Save Image as FITS File": the format and coercion mode of the
// staged image's FITS save. It reads its controls and calls the file core.
// The window works on its own copy of the staged image (Staged), taken when
// it opens: an open elsewhere that refills the staging record meanwhile does
// not change what Save File writes.
#pragma once
#include <QWidget>
#include <array>
#include <functional>

#include "fileio/ccdimage.h"

class QRadioButton;

namespace Forms {
class Ui_mdiFITSsave;
}

// The FITS header editor (app/document) on a staged record, as the save
// window uses it; the editor installs these (mdiFITSEdit::InstallRecordEditor)
// with the main window. FITS Edit without them raises std::logic_error
// naming the hook; a window closing without them has no editor to close.
struct FITSRecordEditor {
    // Whether the editor is open.
    std::function<bool()> InUse;
    // Opens it on record; onUnload runs when it closes.
    std::function<void(CCDImageRecord& record, std::function<void()> onUnload)> Show;
    // Closes it unwritten when it edits record.
    std::function<void(const CCDImageRecord& record)> CloseFor;
};
FITSRecordEditor& fitsRecordEditor();

class mdiFITSsave : public QWidget {
    Q_OBJECT
public:
    // onWritten runs after Save File has written the file, and only then.
    explicit mdiFITSsave(QWidget* parent = nullptr, std::function<void()> onWritten = {});
    ~mdiFITSsave() override;

    // The image, fields and header lines this window saves.
    CCDImageRecord Staged;

public slots:
    void optFormat_Click(int index);
    void optCoerce_Click(int index);
    void cmdSaveFile_Click();
    void cmdCancel_Click();
    // Opens the header editor on Staged; one editor at a time.
    void cmdFITSEdit_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setCoercionEnabled(bool on);
    void selectMode(int mode);

    Forms::Ui_mdiFITSsave* ui;
    std::function<void()> onWritten_;
    std::array<QRadioButton*, 6> optFormat{};
    std::array<QRadioButton*, 4> optCoerce{};
};
