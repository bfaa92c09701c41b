#include "calibration/calcommands.h"

#include <QString>
#include <functional>

#include "calibration/calibrate.h"
#include "calibration/darkmatch.h"
#include "calibration/defectcorrect.h"
#include "fileio/mastermenus.h"
#include "fileio/masterstore.h"
#include "cameraraw/dslr.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "base/procerror.h"
#include "base/numberformat.h"
#include "base/reporterror.h"
#include "base/shellfunctions.h"
#include "ui/ui.h"

namespace Calibration {
namespace {

using NumberFormat::DecimalPoint;

// What a command writes into its new window: "[" + new number + CaptionText
// + source number + CaptionEnd, and one HISTORY line.
struct Outcome {
    QString CaptionText, CaptionEnd, History;
};

// The matched dark coefficient: the caption in the user's number style, the
// HISTORY card with "." in every locale.
Outcome withDarkCoeff(float k) {
    const QString picture = QStringLiteral("0.###");
    return {QStringLiteral("] Calibrated: ["),
            QStringLiteral("], Dark Coeff = ") + NumberFormat::Format(k, picture),
            QStringLiteral("Calibrated, Dark Coeff = ") + NumberFormat::Format(k, picture, DecimalPoint::Dot)};
}

Outcome plain(const char* captionText, const char* history) {
    return {QString::fromLatin1(captionText), QStringLiteral("]"), QString::fromLatin1(history)};
}

void refuse(const char* text, const char* title) {
    Ui::get().msgBox(QString::fromLatin1(text), Ui::OKOnly, QString::fromLatin1(title));
}

// The result in a new window: a full copy of the source document S (type,
// header lines and plate solution included) whose pixels PutResult replaces.
void showInNewWindow(int16_t S, int32_t ImageType, const std::function<void(mdiDoc&)>& PutResult,
                     const Outcome& o) {
    const mdiDoc& src = DocManagement::Docs(S);
    const int16_t slot = DocManagement::CreateNewDocument(src.ImageWidth, src.ImageHeight, 0, ImageType);
    DocManagement::CopyDocument(S, slot);
    mdiDoc& made = DocManagement::Docs(slot);
    PutResult(made);
    made.SetCaption(QStringLiteral("[") + QString::number(made.Number) + o.CaptionText + QString::number(src.Number) +
                    o.CaptionEnd);
    made.AddFITSHistory(o.History);
    DisplayPanel::get().UpdateDocList();
    made.DisplayImage(true, false, false, 0, 0);
}

void showGrey(int16_t S, const VBArray<float>& Work, const Outcome& o) {
    showInNewWindow(S, itImageFrame, [&](mdiDoc& made) { made.CopyToFPDImage(Work); }, o);
}

// The colour planes of a document and their way back into its new window.
struct ColourPlanes {
    VBArray<float> R, G, B;

    // False when the library refused the document's planes (it has shown why).
    bool takeFrom(mdiDoc& d) {
        for (VBArray<float>* p : {&R, &G, &B}) *p = VBArray<float>(0, d.Xmax, 0, d.Ymax);
        return d.Color_ConvertLumHueSat_to_RGBImages(R, G, B);
    }
    void show(int16_t S, const Outcome& o) {
        showInNewWindow(
            S, itColor, [this](mdiDoc& made) { made.Color_CombineRGBImages_to_LumHueSat(R, G, B, 0, 0, 0, 1, 1, 1); },
            o);
    }
};

// The current document's slot and a copy of its plane.
struct Source {
    int16_t Slot = DocManagement::CurrentDoc;
    VBArray<float> Work;

    Source() { DocManagement::Docs(Slot).CopyFromFPDImage(Work); }
};

// A colour procedure: the current document's red, green and blue planes,
// Work on them (false: stop without a window), the result in a new window.
void colourCommand(const std::function<bool(ColourPlanes&)>& Work, const Outcome& o) {
    const int16_t S = DocManagement::CurrentDoc;
    ColourPlanes c;
    if (!c.takeFrom(DocManagement::Docs(S)) || !Work(c)) return;
    c.show(S, o);
}

// A library step on the three planes whose summed status is shown (and the
// window made all the same).
using ColourStep = int32_t (*)(VBArray<float>&, VBArray<float>&, VBArray<float>&);
void colourStep(ColourStep Step, const char* procedureText, const Outcome& o) {
    colourCommand(
        [&](ColourPlanes& c) {
            ShowReturnCode(Step(c.R, c.G, c.B), QString::fromLatin1(procedureText));
            return true;
        },
        o);
}

// The procedures trap every error and report it with module 0; their work
// planes go with the stack.
template <typename F>
void trapped(F command) {
    try {
        command();
    } catch (...) {
        KOR::ReportCurrentError(0);
    }
}

bool darkNeedsBias() { return DarkMode == dkAutoMatch || DarkMode == dkConstScale; }

}  // namespace

void AutoCalibrateActiveImage() {
    trapped([] {
        Source s;
        const float k = Calibrate(s.Work);
        // Not ready (the message was shown) or failed: a window would offer
        // an unchanged copy as calibrated.
        if (k == 0.0f) return;
        showGrey(s.Slot, s.Work, DarkMode == dkAutoMatch ? withDarkCoeff(k) : plain("] Calibrated: [", "Calibrated"));
    });
}

void AutoCalibrateActiveColorImage() {
    trapped([] {
        colourCommand([](ColourPlanes& c) { return CalibrateColorImage(c.R, c.G, c.B); },
                      plain("] Calibrated: [", "Calibrated"));
    });
}

void SubtractDarkActiveImage() {
    trapped([] {
        if (!DarkLoaded || (darkNeedsBias() && !BiasLoaded)) return refuse("Calibration not initialized", "KOr32");
        Source s;
        if (!KOR::SameArraySize(s.Work, MasterDark)) return WarnDarkSize();
        if (darkNeedsBias() && !KOR::SameArraySize(s.Work, MasterBias)) return WarnBiasSize();
        float k = 1.0f;
        if (DarkMode == dkSimpleSubtract) DarkSubtractImage(s.Work);
        else if (DarkMode == dkAutoMatch) k = DarkMatchImage(s.Work);
        else if (DarkMode == dkConstScale) ConstScaleDarkSubtractImage(s.Work);
        showGrey(s.Slot, s.Work,
                 DarkMode == dkAutoMatch ? withDarkCoeff(k) : plain("] Dark Subtracted: [", "Calibrated"));
    });
}

void DarkSubtractColorImage() {
    trapped([] {
        if (!DarkLoaded || (darkNeedsBias() && !BiasLoaded && BiasMode != bmConstant))
            return refuse("Calibration not initialized", "Korvane");
        // Plain subtraction of the three dark planes, whatever the dark method.
        colourStep(DarkSubtractColorPlanes, "KOR for Windows: DarkSubtractColorImage",
                   plain("] Dark Subtracted: [", "Calibrated"));
    });
}

void ApplyFlatActiveImage() {
    trapped([] {
        if (!FlatLoaded) return refuse("No Flat Frame Loaded", "KOr32");
        Source s;
        if (!KOR::SameArraySize(s.Work, MasterFlat)) {
            Ui::get().msgBox(QStringLiteral("Cannot divide Image by a Flatframe of a different size!"),
                             Ui::Exclamation, QStringLiteral("KOR for Windows"));
            return;
        }
        FlattenImage(s.Work);
        showGrey(s.Slot, s.Work, plain("] Flat-fielded: [", "Flat-fielded"));
    });
}

void FlattenColorImage() {
    trapped([] {
        if (!FlatLoaded) return refuse("Calibration not initialized", "Korvane");
        colourStep(FlattenColorPlanes, " KOR for Windows: FlattenColorImage", plain("] Flat-fielded: [", "Calibrated"));
    });
}

void ApplyDefectMapActiveImage() {
    trapped([] {
        if (!DefectMapLoaded) return refuse("No Defect Map Loaded", "KOr32");
        Source s;
        if (!KOR::SameArraySize(s.Work, DefectMap)) return WarnDefectMapSize();
        DefectCorrectImage(s.Work);
        showGrey(s.Slot, s.Work, plain("] Defect Corrected: [", "Defect Corrected"));
    });
}

}  // namespace Calibration

namespace CalibrateMenu {
namespace {

using namespace Calibration;

// The workers of one command by image type. Camera-raw colour documents and
// Bayer mosaics are calibrated in place by the camera-raw subsystem; their
// errors reach the menu's handler.
struct Workers {
    void (*Grey)();
    void (*Colour)();
    void (*Raw)();
    void (*Bayer)();
    const char* Refusal;
};

void dispatch(const Workers& w) {
    const mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    switch (d.ImageType) {
    case itImageFrame: return w.Grey();
    case itColor:
        return d.IsBayer ? w.Raw() : w.Colour();
    case itBayer: return w.Bayer();
    default: Ui::get().msgBox(QString::fromLatin1(w.Refusal), Ui::OKOnly, QStringLiteral("Korvane"));
    }
}

// One master as a new grey window of type itImageFrame, whatever the master
// is (a colour dark shows its red plane).
void masterToImage(const VBArray<float>& Plane, int16_t Width, int16_t Height, const MasterHeader& Header,
                   bool defectMap, const char* captionText, const char* history) {
    const int16_t slot = DocManagement::CreateNewDocument(Width, Height, 0, itImageFrame);
    mdiDoc& d = DocManagement::Docs(slot);
    d.CopyToFPDImage(Plane);
    Header.putInto(d, defectMap);
    if (!defectMap) d.Exposure = Header.Exposure();
    // The image list was filled when the window was made; it keeps that entry.
    d.SetCaption(QStringLiteral("[") + QString::number(d.Number) + QString::fromLatin1(captionText));
    d.AddFITSHistory(QString::fromLatin1(history));
    d.DisplayImage(true, false, false, 0, 0);
    DocManagement::SetMenusForImageType(itImageFrame);
}

void clearDefectMap() {
    Menus::SetItemEnabled("mnuApplyDefectMap", false);
    Menus::SetItemEnabled("mnuCalDefect2Image", false);
    Menus::SetItemEnabled("mnuDefectSave", false);
    ClearDefectMap();
}

}  // namespace

void AutoCalibrate() {
    dispatch({AutoCalibrateActiveImage, AutoCalibrateActiveColorImage, DSLR::CalibrateRawImage, DSLR::CalibrateRawImage,
              "Calibration not supported for current image type."});
}

void mnuSubDark_Click() {
    dispatch({SubtractDarkActiveImage, DarkSubtractColorImage, DSLR::DarkSubtractRawImage, DSLR::DarkSubtractBayerImage,
              "Manual Dark Subtraction not supported for current image type."});
}

void mnuDivFlat_Click() {
    dispatch({ApplyFlatActiveImage, FlattenColorImage, DSLR::FlatFieldRawImage, DSLR::FlatFieldBayerImage,
              "Manual Flatfielding not supported for current image type."});
}

void mnuApplyDefectMap_Click() { ApplyDefectMapActiveImage(); }

void mnuCalDark2Image_Click() {
    masterToImage(MasterDark, DarkWidth, DarkHeight, DarkHeader, false, "] DarkFrame ",
                  "Copied from master dark frame");
}

void mnuCalFlat2Image_Click() {
    masterToImage(MasterFlat, FlatWidth, FlatHeight, FlatHeader, false, "] FlatFrame ",
                  "Copied from master flat frame");
}

void mnuCalBias2Image_Click() {
    masterToImage(MasterBias, BiasWidth, BiasHeight, BiasHeader, false, "] BiasFrame ",
                  "Copied from master bias frame");
}

void mnuCalDefect2Image_Click() {
    masterToImage(DefectMap, DefectWidth, DefectHeight, DefectHeader, true, "] Defect Map ",
                  "Copied from master defect map");
}

void mnuCalClrAll_Click() {
    for (const char* item : {"mnuCalDark2Image", "mnuCalFlat2Image", "mnuCalBias2Image", "mnuCalDefect2Image"})
        Menus::SetItemEnabled(item, false);
    Menus::SetAutoCalibrateEnabled(false);
    DarkLoaded = FlatLoaded = BiasLoaded = 0;
    ClearMasterDark();
    NewFlat();
    ToolManagement::ClearMasterBias();
    clearDefectMap();
    Protocol = cpReset;
}

void mnuCalClrDark_Click() {
    Menus::SetItemEnabled("mnuCalDark2Image", false);
    DarkLoaded = 0;
    Menus::SetAutoCalibrateEnabled(false);
    ClearMasterDark();
}

void mnuCalClrFlat_Click() {
    Menus::SetItemEnabled("mnuCalFlat2Image", false);
    if (Protocol == cpStandard || (Protocol == cpAdvanced && FlatEnabled)) {
        Menus::SetAutoCalibrateEnabled(false);
        Protocol = cpReset;
    }
    FlatLoaded = 0;
    NewFlat();
}

void mnuCalClrBias_Click() {
    Menus::SetItemEnabled("mnuCalBias2Image", false);
    if (Protocol == cpAdvanced && BiasLoaded) {
        Menus::SetAutoCalibrateEnabled(false);
        Protocol = cpReset;
    }
    BiasLoaded = 0;
    ToolManagement::ClearMasterBias();
}

void mnuCalClrDefect_Click() { clearDefectMap(); }

}  // namespace CalibrateMenu
