// clsAstrometricPlateSolution: the plate solution tool's engine. In this
// version it keeps a copy of the plane it is given and hands it back
// multiplied by 10, logging each step.
#pragma once
#include <QString>

#include "safearray/vbarray.h"

class clsAstrometricPlateSolution {
public:
    // The kept plane becomes a copy of FPDarray.
    void AcceptImage(const VBArray<float>& FPDarray);
    // Multiplies the kept plane by 10 (single precision) and copies it into
    // FPDarray. A value whose tenfold a float cannot hold raises KorError 6
    // before anything changes.
    void ReturnImage(VBArray<float>& FPDarray);
    // The log so far, one line per step.
    QString Feedback() const { return log_; }

private:
    void log(const char* line);

    VBArray<float> kept_;
    QString log_;
};
