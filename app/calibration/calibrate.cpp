/*
 * Applies the stored master frames to image planes in place. Calibrate and CalibrateColorImage
 * first use calibrationReady to check that every ticked step has its master, then run the dark or
 * bias step, then the flat, then the defect correction, in that fixed order. The pixel work goes
 * through four exports of a shared floating-point library bound by name; each takes planes as
 * SAFEARRAY pointers and returns a status, where 0 means success. Library statuses become message
 * boxes through ShowReturnCode, size mismatches through the two warnings, and exceptions through
 * the procedure-error helpers, so the single-plane steps return nothing to their callers.
 */
#include "calibration/calibrate.h"

#include "binder/binder.h"
#include "calibration/darkmatch.h"
#include "calibration/defectcorrect.h"
#include "fileio/masterstore.h"
#include "document/docengines.h"
#include "base/procerror.h"
#include "base/shellfunctions.h"
#include "ui/ui.h"

namespace Calibration {
namespace {

binder::Export<int32_t(SAFEARRAY**, float)> fpAddConst{"libkor32fp.so", "fpAddConst"};
binder::Export<int32_t(float, SAFEARRAY**, float, SAFEARRAY**, float, SAFEARRAY**)> fpMerge{"libkor32fp.so",
                                                                                          "fpMerge"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpDrkSub{"libkor32fp.so", "fpDrkSub"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpDivArrays{"libkor32fp.so", "fpDivArrays"};

const QString kWindowsTitle = QStringLiteral("KOR for Windows");

// Prefixes the procedure name with the program title, so the message reads the status followed by
// that text; a status of 0 shows nothing.
void showReturnCode(int32_t status, const char* procedure) {
    ShowReturnCode(status, QStringLiteral("KOR for Windows: ") + QString::fromLatin1(procedure));
}

// Every master a ticked step needs is present; otherwise the message.
bool calibrationReady() {
    // Auto-matching and constant scaling subtract a bias-free dark, so they also need a bias
    // source: the master bias frame, unless BiasMode is the constant.
    const bool needsBiasFrame = DarkMode == dkAutoMatch || DarkMode == dkConstScale;
    const bool missing = (DarkEnabled && !DarkLoaded) || (FlatEnabled && !FlatLoaded) ||
                         (DarkEnabled && needsBiasFrame && !BiasLoaded && BiasMode != bmConstant) ||
                         (DefectEnabled && !DefectMapLoaded);
    // One message covers any number of missing masters.
    if (missing) Ui::get().msgBox(QStringLiteral("Calibration not initialized"), Ui::OKOnly, QStringLiteral("Korvane"));
    return !missing;
}

// The flat's status text starts with a blank, unlike the others.
const QString kFlattenText = QStringLiteral(" KOR for Windows: FlattenImage");

}  // namespace

void ShowReturnCode(int32_t status, const QString& procedureText) {
    if (status == 0) return;
    Ui::get().msgBox(QStringLiteral("Error, Return Code = ") + QString::number(status) + procedureText, Ui::OKOnly);
}

void WarnDarkSize() {
    Ui::get().msgBox(QStringLiteral("Cannot subtract Darkframe from an Image of a different size!"), Ui::Exclamation,
                     kWindowsTitle);
}

void WarnBiasSize() {
    Ui::get().msgBox(QStringLiteral("Cannot subtract Biasframe from an Image of a different size!"), Ui::Exclamation,
                     kWindowsTitle);
}

float Calibrate(VBArray<float>& Plane) {
    float result = 0.0f;
    try {
        // The 0.0 return lets the caller tell a refused calibration from a dark coefficient, which
        // is never below 1.0 here except with auto-matching.
        if (!calibrationReady()) return 0.0f;
        float k = 1.0f;
        if (DarkEnabled) {
            // The simple method subtracts a dark that holds the bias; the
            // other two remove the bias themselves.
            if (DarkMode == dkSimpleSubtract) DarkSubtractImage(Plane);
            else if (DarkMode == dkAutoMatch) k = DarkMatchImage(Plane);
            else if (DarkMode == dkConstScale) ConstScaleDarkSubtractImage(Plane);
        } else if (BiasEnabled) {
            BiasSubtractImage(Plane);
        }
        // The coefficient is stored before the flat and defect steps, so an exception there still
        // returns it. An exception in the dark step returns 0.0.
        result = k;
        if (FlatEnabled) FlattenImage(Plane);
        if (DefectEnabled) DefectCorrectImage(Plane);
    } catch (...) {
        KOR::ShowErrorUnderTitle(QStringLiteral("Korvane.Calibration.Calibrate"));
    }
    return result;
}

// Only dark subtraction and flat fielding apply to colour, whatever DarkMode, BiasEnabled or
// DefectEnabled say.
bool CalibrateColorImage(VBArray<float>& Red, VBArray<float>& Green, VBArray<float>& Blue) {
    try {
        if (!calibrationReady()) return false;
        // The three plane statuses arrive summed, so one message reports them together.
        if (DarkEnabled) showReturnCode(DarkSubtractColorPlanes(Red, Green, Blue), "DarkSubtractImage");
        if (FlatEnabled) ShowReturnCode(FlattenColorPlanes(Red, Green, Blue), kFlattenText);
    } catch (...) {
        KOR::ShowProcedureError("CalibrateColorImage");
    }
    // An exception is reported by ShowProcedureError and still ends in true.
    return true;
}

int32_t DarkSubtractColorPlanes(VBArray<float>& Red, VBArray<float>& Green, VBArray<float>& Blue) {
    // No size check is made here; each plane is paired with its own master dark plane.
    int32_t status = fpDrkSub(Red.ppsa(), MasterDark.ppsa());
    status += fpDrkSub(Green.ppsa(), MasterDarkGreen.ppsa());
    return status + fpDrkSub(Blue.ppsa(), MasterDarkBlue.ppsa());
}

int32_t FlattenColorPlanes(VBArray<float>& Red, VBArray<float>& Green, VBArray<float>& Blue) {
    // All three planes are divided by the same grey master flat.
    int32_t status = fpDivArrays(Red.ppsa(), MasterFlat.ppsa());
    status += fpDivArrays(Green.ppsa(), MasterFlat.ppsa());
    return status + fpDivArrays(Blue.ppsa(), MasterFlat.ppsa());
}

void DarkSubtractImage(VBArray<float>& Plane) {
    try {
        if (!KOR::SameArraySize(Plane, MasterDark)) return WarnDarkSize();
        showReturnCode(fpDrkSub(Plane.ppsa(), MasterDark.ppsa()), "DarkSubtractImage");
    } catch (...) {
        KOR::ShowProcedureError("DarkSubtractImage");
    }
}

void BiasSubtractImage(VBArray<float>& Plane) {
    try {
        // Only the frame mode compares sizes, because the constant mode uses no master.
        if (BiasMode == bmFrame && !KOR::SameArraySize(Plane, MasterBias)) return WarnBiasSize();
        int32_t status = 0;
        // Any other BiasMode leaves status 0: nothing is changed and nothing is shown.
        if (BiasMode == bmConstant) status = fpAddConst(Plane.ppsa(), -BiasConstant);
        else if (BiasMode == bmFrame) status = fpMerge(1, Plane.ppsa(), -1, MasterBias.ppsa(), 0, Plane.ppsa());
        showReturnCode(status, "BiasSubtractImage");
    } catch (...) {
        KOR::ShowProcedureError("BiasSubtractImage");
    }
}

void ConstScaleDarkSubtractImage(VBArray<float>& Plane) {
    try {
        // The dark is checked before the bias, so a plane that fits neither shows only the dark
        // warning.
        if (!KOR::SameArraySize(Plane, MasterDark)) return WarnDarkSize();
        if (BiasMode == bmFrame && !KOR::SameArraySize(Plane, MasterBias)) return WarnBiasSize();
        SubtractScaledDark(Plane, DarkScaleConstant, "ConstScaleDarkSubtractImage");
    } catch (...) {
        KOR::ShowProcedureError("ConstScaleDarkSubtractImage");
    }
}

void SubtractScaledDark(VBArray<float>& Plane, float Factor, const char* procedure) {
    // D, the bias-free dark, stays zero without a bias option: the plane
    // then keeps its value.
    VBArray<float> D(Plane.lbound(1), Plane.ubound(1), Plane.lbound(2), Plane.ubound(2));
    // Worked example with the constant: plane 130, dark 110, bias 100, factor 0.5. The plane
    // becomes 30, D becomes 10, and the plane ends at 30 - 0.5 * 10 = 25.
    if (BiasMode == bmConstant) {
        showReturnCode(fpAddConst(Plane.ppsa(), -BiasConstant), procedure);
        D = MasterDark;
        showReturnCode(fpAddConst(D.ppsa(), -BiasConstant), procedure);
    } else if (BiasMode == bmFrame) {
        showReturnCode(fpMerge(1, Plane.ppsa(), -1, MasterBias.ppsa(), 0, Plane.ppsa()), procedure);
        // D receives MasterDark minus MasterBias as the output array, and MasterDark is passed
        // only as an input.
        showReturnCode(fpMerge(1, MasterDark.ppsa(), -1, MasterBias.ppsa(), 0, D.ppsa()), procedure);
    }
    // Runs in every mode; with a zero D it subtracts nothing.
    showReturnCode(fpMerge(1, Plane.ppsa(), -Factor, D.ppsa(), 0, Plane.ppsa()), procedure);
}

void FlattenImage(VBArray<float>& Plane) {
    try {
        if (!KOR::SameArraySize(Plane, MasterFlat)) {
            Ui::get().msgBox(QStringLiteral("Cannot divide Image by FlatFrame of a different size!"), Ui::Exclamation,
                             kWindowsTitle);
            return;
        }
        ShowReturnCode(fpDivArrays(Plane.ppsa(), MasterFlat.ppsa()), kFlattenText);
    } catch (...) {
        KOR::ShowProcedureError("FlattenImage");
    }
}

// Hooks Calibrate into the document engines' table, replacing whatever the Calibrate entry held.
void InstallDocumentEngine() { DocEngines::engines().Calibrate = Calibrate; }

}  // namespace Calibration
