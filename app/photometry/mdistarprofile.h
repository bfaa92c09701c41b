// mdiStarProfile, "Photometric Analysis": the curve of growth and the radial
// profile of the last measured star. The photometry tools feed it through
// StarImageAnalysis (which loads the window when it is not open) and clear it
// through ClearPlotWindows; it has no controls to act on.
#pragma once
#include <QWidget>

#include "safearray/vbarray.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdistarprofile.h"

class mdiStarProfile : public QWidget,
                       public FormInstance<mdiStarProfile>,
                       public ToolManagement::ToolWindow,
                       public Forms::Ui_mdiStarProfile {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 8202;

    mdiStarProfile();
    void Form_Load();
    void Form_Unload();

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // Centroids the star of document slot DocNum again (StarX and StarY
    // become the refined position when that succeeds), draws both plots and
    // their labels, or clears the plots when the chosen aperture cannot be
    // measured, and brings the window to the front. Always false.
    static bool StarImageAnalysis(int16_t DocNum, float& StarX, float& StarY, float Apert, float inner, float outer,
                                  float Gain, float ReadoutNoise, float DarkCurrent, float IntegrationTime,
                                  float Zconstant);
    // Clears both plots; the labels keep their texts.
    static void ClearPlotWindows();

    // Radius, magnitude and sigma at 1..n, with the chosen aperture A.
    void PlotCurveofGrowth(const VBArray<float>& R, const VBArray<float>& m, const VBArray<float>& S, float A);
    // Distances R and values P at 1..m, with the radii, sky and peak.
    void PlotStarProfile(float Aper, float inner, float outer, float SkyPV, float MaxPV, const VBArray<float>& R,
                         const VBArray<float>& P);

protected:
    void closeEvent(QCloseEvent* event) override;
};
