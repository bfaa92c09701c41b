// mdiDeconvolution (" Deconvolution", ttDeconvolution): deconvolves the
// current image into a new document with a Gaussian point-spread function of
// a typed sigma, of the mean sigma of stars clicked in the image, or with a
// kernel built from those stars; its "Batch Mode" tab deconvolves a list of
// files with the same settings and saves each result in a chosen folder.
#pragma once
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "multiscale/deconvolutionpsf.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdideconvolution.h"

class QRadioButton;

class mdiDeconvolution : public QWidget,
                         public FormInstance<mdiDeconvolution>,
                         public ToolManagement::ToolWindow,
                         public Forms::Ui_mdiDeconvolution {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 0;

    // Tool state, from the window's load to its unload.
    float StarSigma = 1.6f;
    int StarCount = 0;
    std::vector<float> StarSigmas;  // in picking order
    int PSFHalfWidth = 7;
    VBArray<float> PSFKernalArray;  // (0..14, 0..14): the summed star patches

    // The batch: the chosen files (full paths), the output type (the index of
    // cboFileType), the overwrite question, and the result document's slot.
    int Files = 0;
    QStringList FileNames;
    int FileType = 0;
    bool PromptOverWrite = true;
    int16_t NewDoc = 0;
    // The options window of an output type, shown modal when a batch starts
    // (FITS preferences for 0 and 1, TIFF for 2, JPEG for 3); tests replace it.
    static std::function<void(int FileType)>& TypeOptions();

    mdiDeconvolution();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void GetPSFofStarImage();
    void DrawRealStarImage(float Xstar, float Ystar, float Max, float Sky);
    void DrawRealStarPSF();
    void DrawGaussianPSF();
    void MakeTestPSFKernalArray();
    void FlipPSFKernalArray();
    void Initform();
    void SaveImage(const QString& SourceFilename);

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    std::array<QRadioButton*, 3> opbPSFMethod{};
    std::array<QRadioButton*, 4> opbPercentage{};
    std::array<QRadioButton*, 3> opbProcess{};

public slots:
    void txtStarSigma_Enter();
    void updStarSigma_Click(bool up);
    void opbPercentage_Click();
    void cmdClearStars_Click();
    void cmdExecute_Click();
    void cmdCancel_Click();
    void cmdSelectFiles_Click();
    void cmdFolder_Click();
    void cmdBatch_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int psfMethod() const;
    // The picture V at the chosen zoom in picPSF, centred in fraPic; an empty
    // V clears it.
    void drawPicture(const VBArray<uint8_t>& V);
    // The tool's run settings as Execute reads them; the iterations slider
    // raised to 1 when below.
    DeconvolutionPSF::RunSettings runSettings();
    // False, after telling why, when the settings' PSF cannot be used: the
    // star kernel with no star picked, or a Gaussian sigma not above 0.
    bool psfUsable(const DeconvolutionPSF::RunSettings& s);
    void execute();
    void runBatch();
};

namespace DeconvolutionBatch {
// The output of a source in Folder: its file title (the name up to its last
// dot) with the extension of FileType 0..4 (".fts", ".fit", ".tif", ".jpg",
// ".bmp"); empty for any other type.
QString OutputPath(const QString& Folder, const QString& SourceFilename, int FileType);
// Both paths name one existing file.
bool IsSameFile(const QString& a, const QString& b);
}  // namespace DeconvolutionBatch
