// Small pieces the StringOps source files share; not for other callers.
#pragma once
#include <QString>

#include "ui/ui.h"

namespace StringOps::detail {

// The characters of text that are in allowed, in their order.
inline QString keepOnly(const QString& text, const QString& allowed) {
    QString out;
    for (QChar c : text)
        if (allowed.contains(c)) out += c;
    return out;
}

// VB's Trim: spaces only (tabs stay).
inline QString trimSpaces(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.mid(b, e - b);
}

// An advisory: informs, OK only, and the caller goes on.
inline void advise(const QString& text) {
    Ui::get().message({text, QStringLiteral("Korvane advisory."), Ui::OKOnly, Ui::NoIcon, 1});
}

}  // namespace StringOps::detail
