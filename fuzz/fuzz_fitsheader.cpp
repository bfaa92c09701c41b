// The card collection: every 80-byte record of the input offered in turn
// until END, then the printable header.
#include "fileio/clsfitsheader.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    clsFITSHeader h;
    for (size_t at = 0; at + 80 <= size && !h.FoundEnd(); at += 80)
        h.AddHeaderLine(QString::fromLatin1(reinterpret_cast<const char*>(data + at), 80));
    (void)h.IsValid();
    (void)h.ReturnPrintableHeader();
    return 0;
}
