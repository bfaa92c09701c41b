// Helpers of the FITS reader beside StringOps: the card value and the
// program-wide flags it consults. The flags stand in for the KOR members of
// the same names until those are built. The card reader never fails, so a
// value that is no number does not refuse a whole header.
#pragma once
#include <QString>
#include <cstdint>

#include "settings/startup.h"  // KOR::AssumeCamera

namespace KOR {
extern bool BatchRunning;          // a batch run shows no CFITSIO error
extern bool HeaderHasObserver;     // the last camera header named an observer
extern bool HeaderHasInstrument;   // ... or an instrument

// KOR::BatchRunning for the span of a run, back on every way out.
class BatchRunningGuard {
public:
    BatchRunningGuard() : was_(BatchRunning) { BatchRunning = true; }
    ~BatchRunningGuard() { BatchRunning = was_; }
    BatchRunningGuard(const BatchRunningGuard&) = delete;
    BatchRunningGuard& operator=(const BatchRunningGuard&) = delete;

private:
    bool was_;
};
}  // namespace KOR

namespace FileIO::text {

// A card's value as a number: the last 70 characters cut before "/", either
// "." or "," as the decimal point; a 32-bit float, 0 when it is no number.
float FieldTextToSingle(const QString& card);
// The same value as a 64-bit number: the plate solution's cards carry more
// digits than a float holds.
double FieldTextToDouble(const QString& card);

}  // namespace FileIO::text
