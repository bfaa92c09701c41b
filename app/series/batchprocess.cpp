/*
 * Describes the batch process picker: its seven entries, the five parameter labels for each entry
 * and the output file types. The picker position and the five box texts are turned into a
 * deconvolution Process, which is then run on a document. ReadProcess accepts only entries 1 to 3,
 * whose values equal the Method numbers, and it keeps each default whose box is empty. RunProcess
 * passes the parameters unchanged to the matching document method.
 */
#include "batchprocess.h"

#include <algorithm>

#include "document/mdidoc.h"
#include "base/numberformat.h"

namespace BatchProcess {

QStringList ProcessEntries() {
    return {QStringLiteral("Calibration"),
            QStringLiteral("Van Cittert Deconvolution"),
            QStringLiteral("LR Fast Deconvolution"),
            QStringLiteral("LR Slow Deconvolution"),
            QStringLiteral("Sigmoid Brightness Scaling"),
            QStringLiteral("GammaLog Brightness Scaling"),
            QStringLiteral("Exponential Brightness Scaling")};
}

QStringList ParameterLabels(int Entry) {
    const QStringList scaling = {QStringLiteral("Black Point"), QStringLiteral("White Point"),
                                 QStringLiteral("Output Minimum"), QStringLiteral("Output Maximum")};
    switch (Entry) {
    case 0:
        // The fifth slot is empty so that every entry yields five labels.
        return {QStringLiteral("Use Bias Frame"), QStringLiteral("Subtract Dark Frame"),
                QStringLiteral("Apply Flat Frame"), QStringLiteral("Apply Defect Correx"), QString()};
    case 1:
    case 2:
    case 3:
        return {QStringLiteral("Iterations"), QStringLiteral("SigmaPSF"), QStringLiteral("NoiseReduction"),
                QStringLiteral("HighFreq"), QStringLiteral("ShowIterations")};
    case 4:
        // The four scaling labels plus the one label specific to the mode make five.
        return scaling + QStringList{QStringLiteral("50% Point")};
    case 5:
        return scaling + QStringList{QStringLiteral("GammaLog")};
    case 6:
        return scaling + QStringList{QStringLiteral("Exponent")};
    default:
        // An unknown entry still yields five labels, all of them empty.
        return QStringList(5, QString());
    }
}

QStringList FileTypeEntries() {
    return {QStringLiteral("FITS (.fts)"), QStringLiteral("FITS (.fit)"), QStringLiteral("TIFF (.tif)"),
            QStringLiteral("JPEG (.jpg)"), QStringLiteral("BMP (.bmp)")};
}

bool ReadTruth(const QString& Text) {
    const QString t = Text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0) return true;
    // Text that is neither word counts as true only when its number is non-zero, so "2" is true
    // and "0" is false.
    return NumberFormat::Val(t) != 0.0;
}

bool ReadProcess(int Entry, const QStringList& Boxes, Process& Out, QString& Refusal) {
    // The defaults are restored first, so a refusal or an unchosen picker returns a Process
    // holding only the defaults.
    Out = Process{};
    if (Entry < 0) return true;
    // Entry 0 and entries 4 to 6 are refused; a position past the list makes value() return an
    // empty name, so the message starts with " cannot".
    if (Entry < 1 || Entry > 3) {
        Refusal = ProcessEntries().value(Entry) + QStringLiteral(" cannot be run as a batch.");
        return false;
    }
    // Entries 1 to 3 equal the Method values, so the cast picks the matching deconvolution.
    Out.Kind = Method(Entry);
    // A box index past the list reads as empty text, which keeps the default.
    auto box = [&](int i) { return Boxes.value(i).trimmed(); };
    // The value is clamped to the int16 range before conversion, which then truncates toward zero,
    // so "7.9" gives 7.
    if (!box(0).isEmpty()) Out.MaxIter = int16_t(std::clamp(NumberFormat::Val(box(0)), -32768.0, 32767.0));
    if (!box(1).isEmpty()) Out.PSFSigma = float(NumberFormat::UserVal(box(1)));
    if (!box(2).isEmpty()) Out.NoiseReduction = float(NumberFormat::UserVal(box(2)));
    if (!box(3).isEmpty()) Out.HFOnly = ReadTruth(box(3));
    if (!box(4).isEmpty()) Out.ShowIter = ReadTruth(box(4));
    return true;
}

void RunProcess(mdiDoc& Doc, const Process& P) {
    switch (P.Kind) {
    case Method::VanCittert:
        Doc.Deconvolution_VanCittert(P.MaxIter, P.PSFSigma, P.NoiseReduction, P.HFOnly, P.ShowIter);
        break;
    case Method::FastRichardsonLucy:
        Doc.Deconvolution_FastRichardsonLucy(P.MaxIter, P.PSFSigma, P.NoiseReduction, P.HFOnly, P.ShowIter);
        break;
    case Method::SlowRichardsonLucy:
        Doc.Deconvolution_SlowRichardsonLucy(P.MaxIter, P.PSFSigma, P.NoiseReduction, P.HFOnly, P.ShowIter);
        break;
    }
}

}  // namespace BatchProcess
