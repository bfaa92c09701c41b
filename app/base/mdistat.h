// mdiStat: the status window of long operations: a caption saying what is
// being done, a progress bar and a Cancel button whose flag the operation
// polls. KOR::StatusSession (statussession.h) is the protocol every long
// operation follows.
#pragma once
#include <QString>
#include <QWidget>

#include "busy.h"
#include "forminstance.h"
#include "statussession.h"
#include "ui_mdistat.h"

class mdiStat : public QWidget, public FormInstance<mdiStat>, public Forms::Ui_mdiStat {
    Q_OBJECT
public:
    // Heights the callers use: room for the caption and the progress bar, or
    // for the button below them as well.
    static constexpr int CompactTwips = 1080;
    static constexpr int WithButtonTwips = 1560;
    static constexpr int WidthTwips = 5400;

    // True once the button was pressed since the window was last loaded.
    bool Cancel = false;

    mdiStat();
    void Form_Load();

    void setCaption(const QString& text);
    void setHeightTwips(int twips);
    // The progress bar's minimum, maximum and value, as single-precision
    // numbers; a value outside the range shows as the nearer end.
    void setProgressRange(float minimum, float maximum);
    void setProgress(float value);
    float progress() const { return value_; }

public slots:
    void cmdCancel_Click();

protected:
    // The close box asks the operation to stop, as the button does; the
    // operation unloads the window.
    void closeEvent(QCloseEvent* event) override;

private:
    void showProgress();
    float min_ = 0, max_ = 100, value_ = 0;
};
