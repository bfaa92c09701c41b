// Star-atlas band files: the RA index and the 12-byte star records (layout in
// kor32.h). Nothing in the file is trusted: its length must be the size the
// caller sized its arrays from, and every index entry must point at a record
// boundary inside the file, in order.
#include <algorithm>

#include "bytefile.h"
#include "kor32.h"

namespace {
constexpr int32_t kHeader = 2048;
constexpr int32_t kEntries = 512;
constexpr int32_t kRecord = 12;
}  // namespace

KOR32_API int16_t LoadQuorrel(const char* Path, int32_t Size, int32_t* Index, int32_t* RA, int32_t* Dec,
                              int16_t* Mag) {
    if (!Path || !Index || !RA || !Dec || !Mag) return -1;
    if (Size < kHeader || (Size - kHeader) % kRecord != 0) return -1;
    // A file grown since the caller took its size is refused unread.
    const auto bytes = kor32::readWholeFile(Path, uint64_t(Size));
    if (!bytes || bytes->size() != size_t(Size)) return -1;
    const int32_t n = (Size - kHeader) / kRecord;
    const uint8_t* p = bytes->data();

    int32_t index[kEntries];
    for (int32_t e = 0; e < kEntries; ++e) {
        const int32_t v = int32_t(kor32::le32(p + 4 * e));
        if (v < 0 || v % kRecord != 0 || v / kRecord > n) return -1;
        if (e > 0 && v < index[e - 1]) return -1;
        index[e] = v;
    }
    std::copy(index, index + kEntries, Index);
    const uint8_t* r = p + kHeader;
    for (int32_t i = 0; i < n; ++i, r += kRecord) {
        RA[i] = int32_t(kor32::le32(r));
        Dec[i] = int32_t(kor32::le32(r + 4));
        Mag[i] = int16_t(kor32::le16(r + 8));
    }
    return 0;
}
