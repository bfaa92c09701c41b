// The UCAC2 extraction on a catalogue folder made from the input: four bytes
// of field (RA, declination near +10, width, height), then the parts: the
// main index rows around that declination (or, when the flag bit is set, the
// whole index file as given), zones 200 and 201, the supplement index rows
// and supplement zone 21.
#include <cstring>

#include "fuzzsupport.h"
#include "kor32fp.h"

namespace {

// A full-sized index of zeros with the part laid over the rows of `zone`
// onwards, or the part alone as the whole file.
void writeIndex(const QString& name, const std::vector<std::string>& parts, size_t index, bool whole, int zones,
                int zone) {
    if (whole || index >= parts.size()) {
        fuzz::writePart(name, parts, index);
        return;
    }
    std::string file(size_t(zones) * 240 * 4, '\0');
    const size_t at = size_t(zone - 1) * 240 * 4;
    std::memcpy(&file[at], parts[index].data(), std::min(parts[index].size(), file.size() - at));
    fuzz::writePart(name, {file}, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const double ra = data[0] * 360.0 / 256, dec = 9 + (data[1] & 0x7f) / 64.0;
    const double width = (data[2] + 1) / 64.0, height = (data[3] + 1) / 64.0;
    const bool whole = data[1] & 0x80;
    const auto parts = fuzz::splitParts(data + 4, size - 4, 5);
    writeIndex("u2index.da", parts, 0, whole, 360, 198);
    fuzz::writePart("z200", parts, 1);
    fuzz::writePart("z201", parts, 2);
    writeIndex("bsindex.da", parts, 3, whole, 36, 20);
    fuzz::writePart("s21", parts, 4);
    const QByteArray out = fuzz::scratchPath("stars.txt").toLocal8Bit();
    const QByteArray folder = fuzz::scratchPath("").toLocal8Bit();
    (void)GetUCAC2Stars(out.constData(), ra, dec, width, height, folder.constData());
    return 0;
}
