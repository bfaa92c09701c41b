// mdiGradient, "Gradient Tool" (ttGradient 72): one of four background
// correction surfaces (a plane from four edge values, a Gaussian hot spot, a
// rubber sheet pinned at twelve border points, polynomials in x and y) set in
// the boxes of its pages, previewed on a reduced copy of the current image and
// applied to a copy of that image in a new window ("Apply") or to the image
// itself ("Current Image", no undo). No mouse entry on image windows; nothing
// goes to the settings store. Help context 50010.
#pragma once
#include <QWidget>
#include <array>

#include "pixeltools/gradientmodels.h"
#include "safearray/vbarray.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdigradient.h"

class QLineEdit;
class QPushButton;

class mdiGradient : public QWidget,
                    public FormInstance<mdiGradient>,
                    public ToolManagement::ToolWindow,
                    public Forms::Ui_mdiGradient {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 50010;
    static constexpr int ClientWidthTwips = 9675, ClientHeightTwips = 4635;
    static constexpr int32_t White = 16777215, Yellow = 65535, Black = 0;

    mdiGradient();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    // The reduced copy of the current image, drawn; empty with no image open.
    void Initform() override;
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // The menu item's command: loads the window or brings it to the front.
    static void Open();

    // Every input back to its default, the sketch redrawn.
    void ResetInputs();

    // The models, their inputs read from the boxes at each call.
    void CorrectPlaneGradient(VBArray<float>& ImageArray);
    void CorrectHotSpot(VBArray<float>& ImageArray, float MaxPV);
    void CorrectRubberSheet(VBArray<float>& ImageArray, float MaxPV);
    void CorrectRadialPolynomial(VBArray<float>& ImageArray, float MaxPV);

    // The boxes by their indices.
    QLineEdit* txtPlane(int Index) const { return plane_[size_t(Index)]; }
    QLineEdit* txtRubber(int Index) const { return rubber_[size_t(Index)]; }
    QPushButton* cmdApply(int Index) const { return Index == 0 ? cmdApply_0 : cmdApply_1; }

    // The preview arrays and the black and white they were drawn with.
    VBArray<float> PreviewBase, PreviewImage;
    VBArray<uint8_t> PreviewView;
    float PreviewBlack = 0, PreviewWhite = 0;

public slots:
    void cmdPreview_Click();
    void cmdApply_Click(int Index);
    void cmdReset_Click();
    void cmdClose_Click();
    // Positions in preview pixels.
    void picPreview_MouseMove(float X, float Y);
    void picPreview_MouseUp();
    void txtEdge_LostFocus(QLineEdit* box);
    void txtCenterSam_LostFocus();
    void txtCenterLin_LostFocus();
    void txtRadius_LostFocus();
    void txtHotSpot_LostFocus();
    void UpdateHotSpotSketch();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DrawPreview();
    // Runs the selected page's model on Plane.
    void RunSelectedModel(VBArray<float>& Plane, float MaxPV);
    void placeSpot(float RadiusPercent, float XPercent, float YPercent, int32_t Fill);
    void validate(QLineEdit* box);
    bool isHotSpotBox(const QObject* box) const;
    bool isEdgeBox(const QObject* box) const;

    std::array<QLineEdit*, 4> plane_{};
    std::array<QLineEdit*, 12> rubber_{};
};
