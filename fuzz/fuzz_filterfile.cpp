// Custom filter files (.flt): the parser the Load button uses.
#include <QByteArray>

#include "filters/customfilter.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto f = Filters::ParseFilterFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (f) (void)Filters::FilterFileBytes(*f);
    return 0;
}
