// mdiHistogram: the histogram window (ttHistogram). 1001 bins of the current
// document's pixel values between a chosen Min and Max, drawn as bars on a
// log10 count scale with decade grid lines, the readout of the bin under the
// pointer, the pixels under and over the range, and the table for the data
// log. Every activation recomputes it for the current document; it never
// changes a document.
#pragma once
#include <QWidget>
#include <array>
#include <cstdint>

#include "safearray/vbarray.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdihistogram.h"

class QLineEdit;
class QRadioButton;

class mdiHistogram : public QWidget,
                     public FormInstance<mdiHistogram>,
                     public ToolManagement::ToolWindow,
                     public Forms::Ui_mdiHistogram {
    Q_OBJECT
public:
    static constexpr int32_t BinCount = 1000;  // bins 0 To BinCount

    mdiHistogram();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    // Preset "Black and White", computed and drawn for the current document.
    void Initform() override;
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;

    QRadioButton* opbSelectMinMax(int index) const;

    // The state the window shows, read by tests.
    float Min = 0, Max = 0, Inc = 0;
    int64_t PixelTotal = 0;  // pixels at or above Min: the percentiles' denominator
    // Whole counts: a float stops counting one by one at 2^24 pixels.
    std::array<int64_t, BinCount + 1> Counts{};
    std::array<float, BinCount + 1> Heights{}, Cumulative{};
    int32_t YTop = 0;  // the plot's top decade
    bool Computed = false;

public slots:
    void opbSelectMinMax_Click(int Index);
    void txtUserMin_Click();
    void txtUserMax_Click();
    void txtUser_Enter();
    void picHistogram_MouseMove(double X, double Y);
    void cmdRefresh_Click();
    void cmdClose_Click();
    void cmdSaveInDataLog_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DrawHistogram();
    void customBoxClicked(QLineEdit* box);

    VBArray<float> image_;
};
