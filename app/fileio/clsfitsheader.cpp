#include "fileio/clsfitsheader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

// The value of a card: from column 11 up to its comment, blanks trimmed. A
// slash inside a quoted text is part of the text, not a comment.
QString cardValue(const QString& card) {
    QString v = card.mid(10);
    bool quoted = false;
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] == QLatin1Char('\'')) quoted = !quoted;  // a doubled quote toggles twice
        else if (v[i] == QLatin1Char('/') && !quoted) {
            v.truncate(i);
            break;
        }
    }
    return v.trimmed();
}

// A number written with "." (FITS also allows a D exponent); none for text
// that is not a finite number.
std::optional<double> number(const QString& text) {
    std::string s = text.toLatin1().toStdString();
    for (char& c : s)
        if (c == 'D' || c == 'd') c = 'E';
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') {
        ++b;
        if (b != e && (*b == '+' || *b == '-')) return std::nullopt;
    }
    double v = 0;
    auto [end, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || end != e || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Stores a value that fits a 16-bit integer, halves rounding to even.
void setInt16(int16_t& field, const QString& value) {
    if (auto v = number(value)) {
        double r = std::nearbyint(*v);
        if (r >= std::numeric_limits<int16_t>::min() && r <= std::numeric_limits<int16_t>::max())
            field = int16_t(r);
    }
}

void setFloat(float& field, const QString& value) {
    if (auto v = number(value)) {
        if (std::fabs(*v) <= std::numeric_limits<float>::max()) field = float(*v);
    }
}

}  // namespace

void clsFITSHeader::AddHeaderLine(const QString& Headerline) {
    if (Headerline.size() != 80) return;
    if (cards_.size() >= MaxCards) {
        foundEnd_ = true;
        return;
    }
    cards_.append(Headerline);

    // A value that does not parse leaves its field as it was: the card is
    // still held, and reading the rest of the header goes on.
    const QString keyword = Headerline.left(8).toUpper();
    const QString value = cardValue(Headerline);
    if (keyword == QLatin1String("SIMPLE  ")) simple_ = value == QLatin1String("T");
    else if (keyword == QLatin1String("BITPIX  ")) setInt16(bitpix_, value);
    else if (keyword == QLatin1String("NAXIS   ")) setInt16(naxis_, value);
    else if (keyword == QLatin1String("NAXIS1  ")) setInt16(naxis1_, value);
    else if (keyword == QLatin1String("NAXIS2  ")) setInt16(naxis2_, value);
    else if (keyword == QLatin1String("NAXIS3  ")) setInt16(naxis3_, value);
    else if (keyword == QLatin1String("BZERO   ")) setFloat(bzero_, value);
    else if (keyword == QLatin1String("BSCALE  ")) setFloat(bscale_, value);
    else if (keyword == QLatin1String("END     ")) foundEnd_ = true;
}

bool clsFITSHeader::IsValid() const {
    const bool bitpixOk = bitpix_ == 8 || bitpix_ == 16 || bitpix_ == 32 || bitpix_ == 64 || bitpix_ == -32 ||
                          bitpix_ == -64;
    return simple_ && bitpixOk && naxis_ >= 1 && naxis_ <= 3 && naxis1_ > 0 && naxis2_ > 0 && naxis3_ <= 3;
}

QString clsFITSHeader::ReturnPrintableHeader() const {
    QString text;
    text.reserve(cards_.size() * 82);
    for (const QString& c : cards_) text += c + QLatin1String("\r\n");
    return text;
}
