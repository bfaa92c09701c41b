// mdiPixelTool, "   Pixel Tool" (ttPixelTool 7): the statistics of the pixels
// of a region of the current image (a circle, rectangle, annulus, hollow
// square or the entire image) chosen by a drag on it; the histogram of that
// sample with a readout of the bin under the mouse, and the sample's block in
// the data log. It changes no image; its marks are overlay glyphs of tool 7.
// Its parameters (shape, inner and outer radius) are kept in the settings
// section "PixelTool". Help context 5000.
#pragma once
#include <QWidget>
#include <array>
#include <cstdint>

#include "document/dochandle.h"
#include "pixeltools/pixelsample.h"
#include "safearray/vbarray.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdipixeltool.h"

class QLineEdit;
class QRadioButton;
class mdiDoc;

class mdiPixelTool : public QWidget,
                     public FormInstance<mdiPixelTool>,
                     public ToolManagement::ToolWindow,
                     public Forms::Ui_mdiPixelTool {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 5000;
    // The window's width with the histogram hidden and shown.
    static constexpr int NarrowTwips = 2880, WideTwips = 12000;
    int fittedWidth(int twips) const;

    mdiPixelTool();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    // Re-binds to the current document, restores the stored shape and radii
    // and sets the current document's mouse mode.
    void Initform() override;
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // The menu item's command: loads the window or brings it to the front.
    static void Open();

    // The release entry (and "Entire image (slow)"): the region of the
    // selected shape from the current document's press and release points,
    // its marks, sample, location and statistics, and the histogram redrawn.
    void GetPixelStatistics();
    void FillPixelPatchArray();
    void DisplayLocation();
    void DisplayStatistics();

    // The option buttons and radius boxes by their indices.
    QRadioButton* opbShapeChoice(int Index) const { return opbShape[size_t(Index)]; }
    QLineEdit* txtRad(int Index) const { return Index == 0 ? txtRad_0 : txtRad_1; }
    // The index of the selected shape option.
    int16_t SelectedShape() const;

    // The last sample, in scan order until its statistics sort it.
    VBArray<float> PixelPatch;
    int64_t NumPixels = 0;
    int16_t SampledShape = 0;  // the shape the sample was gathered with
    PixelTools::SampleRegion Sample;
    PixelTools::SampleStats Stats;
    PixelTools::SampleHistogram SampleHistogram;
    // The document current when the window was last loaded, activated or
    // re-initialised, and the one before the last re-binding.
    DocHandle BoundDoc, PreviousDoc;

public slots:
    void opbShapeChoice_Click(int Index);
    void txtRad_Change(int Index);
    void updRad_Click(int Index, int Step);
    void cmdCancel_Click();
    void cmdShowHistogram_Click();
    void cmdSaveInDataLog_Click();
    void picHistogram_MouseMove(float X, float Y);
    // A click in a range box marks it as edited; Enter redraws.
    void txtRange_Click(QLineEdit* box);
    void txtRange_KeyPress(int KeyAscii);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DrawHistogram(float BlackEnd, float WhiteEnd, float Increment);
    void RedrawHistogram();
    bool histogramShown() const;
    void drawMarks(mdiDoc& d, int16_t shape);

    std::array<QRadioButton*, 6> opbShape{};
    // Set while the Outer box writes the bound image's limit: the limit then
    // stands even below Inner + 1, where the two corrections would undo each
    // other for ever on an image narrower than the inner radius.
    bool writingLimit_ = false;
};
