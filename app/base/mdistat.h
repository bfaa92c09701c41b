// mdiStat: the status window of long operations: a caption saying what is
// being done, a progress bar and a Cancel button whose flag the operation
// polls. StatusSession below is the protocol every long operation follows.
#pragma once
#include <QString>
#include <QWidget>

#include "busy.h"
#include "forminstance.h"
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

namespace KOR {

// One long operation's use of the status window. It shows the window with its
// caption and range, holds KOR::Busy, lets the window paint, and unloads the
// window on every way out. step() sets the progress, lets pending events run
// through KOR::DoEvents and says whether the user asked to stop;
// setProgress() only sets it.
//
//     KOR::StatusSession status("Applying filter...", rows);
//     for (int y = 0; y < rows; ++y) {
//         ...
//         if (status.step(y + 1)) break;
//     }
class StatusSession {
public:
    enum class Button { Hidden, Cancel, Stop };

    StatusSession(const QString& caption, float maximum, Button button = Button::Cancel, float minimum = 0);
    ~StatusSession();
    StatusSession(const StatusSession&) = delete;
    StatusSession& operator=(const StatusSession&) = delete;

    void setCaption(const QString& text);
    void setRange(float minimum, float maximum);
    bool step(float value);
    // Sets the progress and lets no event run: for runs that yield only at
    // the points they name.
    void setProgress(float value);
    bool cancelled() const;

private:
    BusyGuard busy_;
};

}  // namespace KOR
