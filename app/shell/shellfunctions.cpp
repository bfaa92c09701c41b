/*
 * Small shell helpers: comparing two documents' sizes, searching a text for any entry of a
 * semicolon list, and removing one character everywhere.
 */
#include "shellfunctions.h"

#include <QStringList>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "base/stringops_internal.h"

namespace KOR {

bool SameImageSize(int16_t DocA, int16_t DocB) {
    const mdiDoc& a = DocManagement::Docs(DocA);
    const mdiDoc& b = DocManagement::Docs(DocB);
    return a.Xmax == b.Xmax && a.Ymax == b.Ymax;
}

bool ContainsAnyOf(const QString& Text, const QString& List) {
    if (Text.isEmpty()) return false;
    const QStringList items = List.split(QLatin1Char(';'));
    // Each list entry is trimmed of spaces before the search. Example: text "M31 galaxy" with list
    // "M42; M31" matches on "M31".
    for (const QString& item : items)
        if (Text.contains(StringOps::detail::trimSpaces(item))) return true;
    return false;
}

QString RemoveCharacter(const QString& Text, QChar Char) {
    QString out = Text;
    out.remove(Char);
    return out;
}

}  // namespace KOR
