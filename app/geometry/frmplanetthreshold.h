// frmPlanetThreshold, "Set Planetary Disk Threshold" (Transform > "Center
// &Planet", help context 41010): the disk threshold as slider and percent
// box; OK centres the planetary disk of the current image in place. The
// threshold rows of this dialog and of the planetary window behave alike
// through ThresholdRow.
#pragma once
#include <QDialog>

#include "ui_frmplanetthreshold.h"

class QLineEdit;
class QScrollBar;

namespace Planetary {

// A threshold slider (1..100) with its percent box, over the fraction it sets.
class ThresholdRow {
public:
    ThresholdRow() = default;
    ThresholdRow(QScrollBar* slider, QLineEdit* box, float* threshold) : slider_(slider), box_(box), t_(threshold) {}
    // The slider moved: "35%" and 0.35.
    void sliderChanged();
    // Enter or leaving the box: the number limited to 1..100 and shown with
    // "%"; the slider follows when the whole percent differs, which rounds
    // the text and the fraction; otherwise the fraction keeps its decimals.
    void commitText();
    // Back to 20 %.
    void reset();

private:
    QScrollBar* slider_ = nullptr;
    QLineEdit* box_ = nullptr;
    float* t_ = nullptr;
};

// Watches a box for Enter and for leaving it.
bool IsCommit(QEvent* event);

}  // namespace Planetary

class frmPlanetThreshold : public QDialog, public Forms::Ui_frmPlanetThreshold {
    Q_OBJECT
public:
    frmPlanetThreshold();

    // The menu command: the dialog, modal, centred on the main window.
    static void ShowModal();

    float Threshold = 0.2f;

public slots:
    void hsbThreshold_Change();
    void txtThreshold_Commit();
    // Centres the current image; an error is reported and the dialog stays.
    void cmdOK_Click();
    void cmdClose_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Planetary::ThresholdRow row_;
};
