// The document's own calibration member; the steps live in app/calibration.
#include "calibration/calibrate.h"
#include "mdidoc.h"

void mdiDoc::AutoCalibrate() { Calibration::Calibrate(FPDImage_); }
