// A ZT900 log on its own (the date, time and exposure of one image).
#include <QVariant>

#include "fileio/zt900.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString p = fuzz::writeInput("log.dat", data, size);
    QVariant date, time;
    float exposure = 0;
    for (const char* name : {"IMG1.PA", "IMG1.P1", "x"}) (void)FileIO::ReadZT900Log(p, name, date, time, exposure);
    return 0;
}
