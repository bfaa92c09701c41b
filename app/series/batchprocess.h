// BatchProcess: what the batch process tool offers and runs, apart from its
// window: the process picker's entries and labels, the output types, the
// reading of the five parameter boxes into a deconvolution, and that run.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

class mdiDoc;

namespace BatchProcess {

QStringList ProcessEntries();           // the picker's seven entries, in order
QStringList ParameterLabels(int Entry);  // the five labels an entry gives
QStringList FileTypeEntries();          // "FITS (.fts)" .. "BMP (.bmp)"

enum class Method { VanCittert = 1, FastRichardsonLucy = 2, SlowRichardsonLucy = 3 };

// The deconvolution a batch runs, with the fixed values of a batch whose
// picker was never used.
struct Process {
    Method Kind = Method::VanCittert;
    int16_t MaxIter = 5;
    float PSFSigma = 2.0f;
    float NoiseReduction = 0.1f;
    bool HFOnly = false;
    bool ShowIter = false;
};

// "True", "Yes" (either case) or a non-zero number.
bool ReadTruth(const QString& Text);

// The process of picker position Entry (-1: none chosen) with the boxes'
// texts (an empty box keeps the fixed value). False with Refusal
// ("<entry> cannot be run as a batch.") for the entries no batch runs.
bool ReadProcess(int Entry, const QStringList& Boxes, Process& Out, QString& Refusal);

// Runs the process on the document.
void RunProcess(mdiDoc& Doc, const Process& P);

}  // namespace BatchProcess
