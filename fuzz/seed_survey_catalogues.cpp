// Writes the seed corpus of fuzz_survey_catalogues into the folder named by
// its argument: one valid file of each kind, with the kind byte in front.
#include <QString>
#include <cstdio>

#include "surveycatalogues.h"

using namespace SurveyCatalogues;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const Zone zone({zoneStar(6, -1, 100), zoneStar(6.1, -2, 1000000120), zoneStar(23.9, -3, -53)});
    const QByteArray seeds[4] = {
        regionsTable({region(1, 5, 7, -5, 5), region(2, 0, 24, -90, 90)}),
        regionFile({{90, 0, 10}, {90.5, 1, 12.34}, {359.9, -1, 15}}),
        zone.acc(),
        zone.cat(),
    };
    for (int k = 0; k < 4; ++k)
        if (!writeFile(out + QString("/seed%1").arg(k), char(k) + seeds[k])) return 1;
    return 0;
}
