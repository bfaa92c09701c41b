/*
 * Cuts the longest number-shaped prefix (sign, digits, point, exponent) after removing blanks and
 * tabs, and converts it with Settings::TextToNumber.
 */
#include "leadingnumber.h"

#include <cctype>
#include <string>

#include "settings/settingsstore.h"

namespace KOR::detail {

double LeadingNumber(const QString& text) {
    std::string s;
    // Blanks are dropped anywhere, so "1 2" reads as 12.
    for (QChar c : text)
        if (c != ' ' && c != '\t') s += c.toLatin1() ? c.toLatin1() : '?';
    auto digit = [&](size_t i) { return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); };
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    for (; digit(i); ++i) ++digits;
    if (i < s.size() && s[i] == '.')
        for (++i; digit(i); ++i) ++digits;
    // A sign or point alone gives 0.
    if (digits == 0) return 0;
    size_t end = i;
    // An exponent counts only with a digit after it: "2e" passes "2", while "2e3" passes whole.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (digit(j)) {
            while (digit(j)) ++j;
            end = j;
        }
    }
    return Settings::TextToNumber(QString::fromStdString(s.substr(0, end))).value_or(0);
}

}  // namespace KOR::detail
