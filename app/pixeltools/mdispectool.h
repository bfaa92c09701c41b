// mdiSpecTool, "Spectroscopy Tool" (ttSpecTool 65): a spectrum running along
// the rows of an image, summed column by column over a band of rows, its sky
// background from two sky bands ("Slit": the median of each column's sky
// rows; "Objective": one mean of the middle half of all sky pixels)
// subtracted, plotted on a linear or logarithmic value axis and saved as
// text. The six row markers are inverted lines on the bound image's picture.
// It has no mouse entry and changes no image. Help context 42050.
#pragma once
#include <QWidget>
#include <array>
#include <cstdint>

#include "document/dochandle.h"
#include "pixeltools/spectrum.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdispectool.h"

class QLineEdit;
class QRadioButton;
class QScrollBar;

class mdiSpecTool : public QWidget,
                    public FormInstance<mdiSpecTool>,
                    public ToolManagement::ToolWindow,
                    public Forms::Ui_mdiSpecTool {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 42050;

    mdiSpecTool();
    ~mdiSpecTool() override;
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    // Markers back to row 0 for the bound image, the chart to ten zeros.
    void Initform() override;
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // The menu item's command: loads the window when it is not open.
    static void Open();

    void SpectrumExtraction();

    QLineEdit* txtLine(int Index) const { return txtLines_[size_t(Index)]; }
    QScrollBar* hsbLine(int Index) const { return hsbLines_[size_t(Index)]; }
    int16_t DrawnLine(int Index) const { return drawnLine_[size_t(Index)]; }

    // The bound image and its zoom when it was bound.
    DocHandle Active;
    float Zoom = 1;
    // The last extracted spectrum (minsam, maxsam and the three arrays).
    PixelTools::SpectrumArrays Samples;

public slots:
    void cmdOK_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void hsbLine_Change(int Index);
    void txtLine_KeyPress(int Index, int KeyAscii);
    void txtLine_LostFocus(int Index);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void bindCurrent();
    void drawMarker(int16_t row);
    void txtLine_Commit(int Index);

    std::array<QLineEdit*, 6> txtLines_{};
    std::array<QScrollBar*, 6> hsbLines_{};
    std::array<int16_t, 6> drawnLine_{};
};
