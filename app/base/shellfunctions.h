// The main module's small functions other subsystems call: the plane size
// comparison, the list-membership test and the character remover (the
// document size comparison is in document/imagesize.h).
#pragma once
#include <QString>
#include <cstdint>

#include "safearray/vbarray.h"

namespace KOR {

// True when the largest x indexes and the largest y indexes agree; the lower
// bounds are not compared.
template <typename A, typename B>
bool SameArraySize(const VBArray<A>& a, const VBArray<B>& b) {
    return a.ubound(1) == b.ubound(1) && a.ubound(2) == b.ubound(2);
}

// List split at every ";", each item trimmed of blanks; true when Text holds
// any item (case-sensitive). An empty item is in every non-empty Text; an
// empty Text holds none.
bool ContainsAnyOf(const QString& Text, const QString& List);

// Text with every occurrence of the character Char removed.
QString RemoveCharacter(const QString& Text, QChar Char);

}  // namespace KOR
