// mdiView, "Image Display Control": the display control panel. It lists the
// open images, shows the pixel under the mouse, and on three tabs carries the
// display adjustments of the current image ("Display"), the display defaults
// and their storage ("Defaults"), and the current image's imager values with
// the monitor gamma ("Imager"). It keeps the display state every display of
// the current document exchanges with it (PanelValues), and is the installed
// DisplayPanel from its load until it is destroyed with the main window.
#pragma once
#include <QString>
#include <QWidget>

#include "displaypanel.h"
#include "safearray/vbarray.h"

class QLineEdit;
class QRadioButton;
class QPushButton;

namespace Forms {
class Ui_mdiView;
}

class mdiView : public QWidget, public PanelValues {
    Q_OBJECT
public:
    // Creates the panel (in the main window's MDI area when there is one, at
    // its top left, without a close box), runs its load and shows it; the
    // loaded panel when it exists.
    static mdiView& load();
    static mdiView* ifLoaded();

    explicit mdiView(QWidget* parent = nullptr);
    ~mdiView() override;

    Forms::Ui_mdiView* ui;

    // ---- Public variables: the imager of the current image ----
    QString ImageSource;
    float PixelWidth = 1, PixelHeight = 1, AspectRatio = 1, Gain = 1, ReadoutNoise = 10;

    // ---- The panel's own state (its step controls read it) ----
    float ChangeSpeed = 10;     // divisor of the level steps, 2 to 100
    float ReferenceLevel = 0;   // the current document's median
    VBArray<float> ViewHisto{0, 255};

    // ---- DisplayPanel ----
    void GetDefaultDisplayValues() override;
    void GetBoxBlackWhite(float& NewBlack, float& NewWhite) override;
    void UpdateDocList() override;
    void UpdateView() override;
    void UpdateNoDocsLeft() override;
    void UpdateCameraSpecs() override;
    void UpdateXYPV() override;
    void UpdateXYColor() override;
    void ClearDocList() override;
    void RenameListedDoc(int16_t slot, const QString& caption) override;
    int PanelWidth() override;
    void UpdateViewHistogram(float NewBlack, float NewWhite) override;
    void MouseBrightnessAndContrast(float DeltaX, float DeltaY) override;
    void updZoom_UpClick() override;
    void updZoom_DownClick() override;
    void Zoom100Pct() override;
    void ShowPanel() override;
    void EnablePanel() override;

    void Form_Load();
    // Applies the Display tab's boxes to the current document and redisplays it.
    void DisplayUserBlackWhiteGammaNegZoom();
    // Reads, clamps and rewrites every default box and the monitor gamma.
    void RangeCheckSettings();

public slots:
    // Image list
    void cboCurrent_Click();
    // Display tab
    void txtBlack_Enter();
    void txtWhite_Enter();
    void txtGamma_Enter();
    void txtZoom_Enter();
    void txtBlack_DblClick();
    void txtWhite_DblClick();
    void updBlack_UpClick();
    void updBlack_DownClick();
    void updWhite_UpClick();
    void updWhite_DownClick();
    void cmdBandC_Click(int Index);
    void sldChangingSpeed_Change();
    void updGamma_UpClick();
    void updGamma_DownClick();
    void chkNegative_Click();
    void cmdAuto_Click();
    void cmdAutoMinMax_Click();
    void cmdUnStretch_Click();
    // Defaults tab
    void opbDefaultDisplayMode_Click(int Index);
    void txtMonitorGamma_Enter();
    void cmdDefaultCurrent_Click();
    void cmdDefaultAll_Click();
    void cmdSaveSettings_Click();
    void cmdRetrieveSettings_Click();
    void cmdDefaultSettings_Click();
    // Imager tab
    void cboCamera_Click();
    void cmdSetPixelSize_Click();
    void chkGuessCamera_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectControls();
    // A box marked as holding a pending edit (light yellow), and back.
    static void markPending(QLineEdit* box);
    static void clearPending(QLineEdit* box);
    void showLevels();
    void stepLevels(float black, float white);
    void stepOneLevel(bool white, bool up);
    void stepGamma(bool up);
    void stepZoom(bool up);
    void redisplay();
    // The defaults applied to one document (levels by mode, values, display).
    void applyDefaultsTo(mdiDoc& doc, bool PixelValuesHaveChanged);
    void tickMode(int mode);
    void showDefaults();
    void takeDefaults();
    void fillCameraList();
    // The value of a percentage box, or Kept when it cannot be read.
    static float percentOr(QLineEdit* box, float Kept);

    QRadioButton* opbDefaultDisplayMode(int i) const;
    QPushButton* cmdBandC(int i) const;
    bool listing_ = false;  // UpdateDocList is running
    bool shown_ = false;    // ShowPanel has run: the panel has been on screen
};
