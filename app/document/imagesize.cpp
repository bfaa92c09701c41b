/*
 * Looks up both slots through DocManagement::Docs and compares Xmax and Ymax; no other field plays
 * any part.
 */
#include "imagesize.h"

#include "document/docmanagement.h"
#include "document/mdidoc.h"

namespace KOR {

bool SameImageSize(int16_t DocA, int16_t DocB) {
    const mdiDoc& a = DocManagement::Docs(DocA);
    const mdiDoc& b = DocManagement::Docs(DocB);
    return a.Xmax == b.Xmax && a.Ymax == b.Ymax;
}

}  // namespace KOR
