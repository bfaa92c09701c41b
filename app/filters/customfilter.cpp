/*
 * Holds the Custom Filter window's kernel, size, multiplier and adder in module values, and
 * converts a filter file between bytes and a FilterFile. ReadFilterFile reads at most one
 * full-size file and hands the bytes to ParseFilterFile; FilterFileBytes writes the same fields in
 * the same order. CustomConvolve passes the module kernel to the 3 x 3 or 5 x 5 library routine,
 * with the factor from CustomFactor.
 */
#include "filters/customfilter.h"

#include <QFile>

#include "binder/binder.h"
#include "base/littleendian.h"
#include "wholefile/wholefile.h"

namespace Filters {

std::array<float, 25> CustomKernel{};
int16_t CustomSize = 0;
float CustomMultiplier = 0;
float CustomAdder = 0;

namespace {

using namespace LittleEndian;

using KernelFilterExport = binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, float, float)>;
const KernelFilterExport fpCust3{"libkor32fp.so", "fpCust3"};
const KernelFilterExport fpCust5{"libkor32fp.so", "fpCust5"};

constexpr int kHeaderBytes = 12;
// 12 + 100 = 112 bytes, the 5 x 5 file; ReadFilterFile never loads more, so any trailing bytes are
// never read.
constexpr int kLongestFile = kHeaderBytes + 25 * 4;

}  // namespace

std::optional<FilterFile> ParseFilterFile(const QByteArray& bytes) {
    // The header must be present before its size field can say how many kernel floats to expect.
    if (bytes.size() < kHeaderBytes) return std::nullopt;
    FilterFile f;
    f.Size = int16At(bytes, 0);
    f.Multiplier = singleAt(bytes, 2);
    f.Adder = singleAt(bytes, 6);
    f.Mode = int16At(bytes, 10);
    // Size 3 needs 12 + 36 = 48 bytes; any other size needs 112.
    if (bytes.size() < kHeaderBytes + 4 * f.Count()) return std::nullopt;
    for (int i = 0; i < f.Count(); ++i) f.Kernel[size_t(i)] = singleAt(bytes, kHeaderBytes + 4 * i);
    return f;
}

// The fields go in the order ParseFilterFile reads them, so parsing the result gives the same
// values back; Size 3 gives 48 bytes.
QByteArray FilterFileBytes(const FilterFile& f) {
    QByteArray b;
    putInt16(b, f.Size);
    putSingle(b, f.Multiplier);
    putSingle(b, f.Adder);
    putInt16(b, f.Mode);
    for (int i = 0; i < f.Count(); ++i) putSingle(b, f.Kernel[size_t(i)]);
    return b;
}

float CustomFactor(bool Divisor) {
    if (!Divisor) return CustomMultiplier;
    // A divisor of 4 gives 0.25; the reciprocal is taken in double and then rounded to float.
    return CustomMultiplier == 0 ? 0.0f : float(1.0 / double(CustomMultiplier));
}

int32_t CustomConvolve(VBArray<float>& Source, VBArray<float>& Result, float Factor) {
    VBArray<float> kernel(0, 24);
    // All 25 values are copied even for a 3 x 3 kernel.
    std::copy(CustomKernel.begin(), CustomKernel.end(), kernel.vec().begin());
    // Any CustomSize other than 3 selects the 5 x 5 routine.
    const KernelFilterExport& f = CustomSize == 3 ? fpCust3 : fpCust5;
    return f(Source.ppsa(), Result.ppsa(), kernel.ppsa(), Factor, CustomAdder);
}

std::optional<FilterFile> ReadFilterFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return ParseFilterFile(file.read(kLongestFile));
}

bool WriteFilterFile(const QString& path, const FilterFile& f) {
    // Written beside the target and renamed over it only when complete.
    return WriteWholeFile(path, FilterFileBytes(f));
}

}  // namespace Filters
