/*
 * Implements the list-membership test and the character remover; list items lose only their spaces
 * through the shared StringOps trim, so tabs stay part of an item.
 */
#include "shellfunctions.h"

#include <QStringList>

#include "base/stringops_internal.h"

namespace KOR {

bool ContainsAnyOf(const QString& Text, const QString& List) {
    if (Text.isEmpty()) return false;
    const QStringList items = List.split(QLatin1Char(';'));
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
