/*
 * Maps a pattern name to its BayerType, and a BayerType to its colour-filter descriptor, warning
 * when a type has no pattern.
 */
#include "cameraraw/bayertype.h"

#include "ui/ui.h"

namespace DSLR {

BayerType BayerTypeFromName(const QString& Name) {
    static const struct {
        const char* name;
        BayerType type;
    } names[] = {{"RGGB", btRGGB}, {"BGGR", btBGGR}, {"GRBG", btGRBG}, {"GBRG", btGBRG}};
    // Matching is by prefix, so any text starting "GBRG" gives btGBRG; the names share no prefix,
    // so at most one matches.
    for (const auto& n : names)
        if (Name.startsWith(QLatin1String(n.name), Qt::CaseSensitive)) return n.type;
    return btNone;
}

uint32_t BayerTypeToFilters(int32_t Type) {
    switch (Type) {
    case btRGGB: return 0x94949494u;
    case btBGGR: return 0x16161616u;
    case btGRBG: return 0x61616161u;
    case btGBRG: return 0x49494949u;
    default:
        Ui::get().msgBox(QStringLiteral("Invalid Bayer Type, aborting conversion"), Ui::OKOnly,
                         QStringLiteral("Korvane Advisory"));
        return 0;
    }
}

}  // namespace DSLR
