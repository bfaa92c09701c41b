// mdiColorImageTool, "  Color Image Tool": re-balances a colour image. The
// source's colours are converted once into red, green and blue planes; each
// build stretches copies of them from their black to their white points onto
// the output range, joins them into the work image, scales the saturation and
// stretches the luminance with gamma. The "Levels" tab shows 4096-bin
// histograms of the channels (and a luminance histogram estimated from them)
// with draggable black and white markers; "Auto" sets the channel points at
// histogram fractions. Source and work image are held by DocHandle, so a
// closed one is never mistaken for a document that later took its slot.
// Tool window ttColorImageTool.
#pragma once
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>
#include <array>
#include <functional>

#include "document/dochandle.h"
#include "safearray/vbarray.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "base/plotbox.h"

class QFrame;
class UpDown;

// The histogram picture: PlotBox with the left button's press, move and
// release handed on with VB's Button bits and X in user coordinates (bins).
class HistogramPicture : public PlotBox {
public:
    using PlotBox::PlotBox;
    std::function<void(int16_t Button, double X)> MouseMoveHandler, MouseUpHandler;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class mdiColorImageTool : public QWidget, public FormInstance<mdiColorImageTool>, public ToolManagement::ToolWindow {
public:
    mdiColorImageTool();

    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override { KOR::BringChildToFront(this); }
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    // Takes the current document as source and every value back to its start.
    // Anything but a colour document current leaves the tool without a source
    // ("No images available." / "No color images available.").
    void Initform() override;
    void InitializeColorArrays();
    void FillHistogramArrays();
    // Channel points of red, green and blue at the fractions LoPt and HiPt of
    // each plane's statistics region; the luminance points stay.
    void DetermineBlackWhitePoints(float LoPt, float HiPt);

    // Handlers, public so that the scripted tests drive them as the controls do.
    void cmdNewSource_Click();
    void cmdRefreshColorImage_Click();
    void cmdNewWorkImage_Click();
    void optOutput_Click(int Index);
    void sldSat_Change();
    void sldLumGam_Click();
    void optLRGB_Click(int Index);
    void picHistogram_MouseMove(int16_t Button, float X);
    void picHistogram_MouseUp(int16_t Button, float X);
    void cmdAutoColor_Click();
    void updLoInput_UpClick() { stepFraction(LoFractionIndex, 1, LoFractionList, txtLoInput); }
    void updLoInput_DownClick() { stepFraction(LoFractionIndex, -1, LoFractionList, txtLoInput); }
    void updHiInput_UpClick() { stepFraction(HiFractionIndex, 1, HiFractionList, txtHiInput); }
    void updHiInput_DownClick() { stepFraction(HiFractionIndex, -1, HiFractionList, txtHiInput); }
    void txtLoInput_KeyPress(int KeyAscii) { limitFraction(KeyAscii, txtLoInput); }
    void txtHiInput_KeyPress(int KeyAscii) { limitFraction(KeyAscii, txtHiInput); }

    // ---- State ----
    DocHandle SourceDoc, WorkDoc;
    int16_t ChannelMode = 0;
    float SourceXmax = 0, SourceYmax = 0;
    VBArray<float> RedPlane, GreenPlane, BluePlane;
    // By channel index: 0 luminance, 1 red, 2 green, 3 blue; source pixel units.
    std::array<float, 4> BlackPoint{}, WhitePoint{};
    float LuminanceGamma = 1, SaturationFactor = 1;
    float InputRangeMax = 65535, OutputRangeMax = 65535;
    float IgnoreFraction = 0;
    float LuminanceScale = 0;  // set by each build that stretches the luminance

    VBArray<int32_t> RedCounts, GreenCounts, BlueCounts, LumCounts;
    VBArray<float> RedCumulative, GreenCumulative, BlueCumulative, LumCumulative;
    QStringList LoFractionList, HiFractionList;
    int16_t LoFractionIndex = 7, HiFractionIndex = 4;
    // Left edges of the markers, in bins, and their common width.
    float BlackMarkerLeft = 0, WhiteMarkerLeft = 4095;
    static constexpr float MarkerWidth = 20;

    // ---- Controls ----
    QTabWidget* sstColorImageTool;
    QLabel *lblSource, *lblSourceImageDimensions, *lblSourceImageBitDepth;
    QPushButton* cmdNewSource;
    HistogramPicture* picHistogram;
    QFrame *shaBlack, *shaWhite;
    std::array<QRadioButton*, 4> optLRGB;
    QLabel *lblBlack, *lblWhite, *lblCumulativeBlack, *lblCumulativeWhite;
    QPushButton* cmdAutoColor;
    QSlider *sldSat, *sldLumGam;
    QLabel *lblSat, *lblLumGam;
    std::array<QLineEdit*, 4> txtPVblack, txtPVwhite;
    QLineEdit *txtLoInput, *txtHiInput;
    UpDown *updLoInput, *updHiInput;
    std::array<QRadioButton*, 3> optOutput;
    QLineEdit* txtNewImageName;
    QPushButton *cmdRefreshColorImage, *cmdNewWorkImage, *cmdClose;
    QLabel* lblStatus;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void connectControls();
    void BuildColorImage();
    void CreateWorkImage();
    void SetBusyState(bool Busy);
    void InitializeFractionLists();
    void status(const QString& text);
    // The luminance histogram: the channels stretched by their own points onto
    // the 4096 bins and added; a channel whose points are equal is a step there.
    void combineLuminance();
    const VBArray<int32_t>& counts(int Index) const;
    const VBArray<float>& cumulative(int Index) const;
    // x in bins limited to 0..4095, as a point value of the source's range.
    float pointValue(float x) const;
    bool near(float markerLeft, float x) const;
    void placeMarkers();
    void stepFraction(int16_t& index, int step, const QStringList& list, QLineEdit* box);
    void limitFraction(int KeyAscii, QLineEdit* box);
    // The build's busy scope: buttons off, busy flag and hourglass on; all
    // restored on every way out.
    class BusyScope;
};
