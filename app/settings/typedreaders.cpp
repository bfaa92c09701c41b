#include "typedreaders.h"

#include <cfloat>
#include <cmath>
#include <optional>

#include "error/korerror.h"
#include "settings/settingsstore.h"

namespace ToolManagement {
namespace {

// The stored text, or nothing when the store cannot be read.
std::optional<QString> storedText(const QString& section, const QString& key, const QString& defText) {
    try {
        return Settings::GetSetting(section, key, defText);
    } catch (const KorError&) {
        return std::nullopt;
    }
}

std::optional<float> toSingle(const QString& text) {
    auto d = Settings::TextToNumber(text);
    if (!d || std::fabs(*d) > FLT_MAX) return std::nullopt;
    return static_cast<float>(*d);
}

// Through a 32-bit float to the nearest integer (halves to even), which must
// lie in lo..hi.
std::optional<double> toWhole(const QString& text, double lo, double hi) {
    auto f = toSingle(text);
    if (!f) return std::nullopt;
    double r = std::nearbyint(double(*f));
    if (r < lo || r > hi) return std::nullopt;
    return r;
}

// Steps common to the readers: get with the default text, convert, range
// test; a text that does not convert is replaced by the default text.
template <typename T, typename Convert>
T readTyped(const QString& section, const QString& key, T min, T max, T def, const QString& defText,
            Convert convert) {
    if (auto text = storedText(section, key, defText))
        if (auto v = convert(*text)) {
            T value = static_cast<T>(*v);
            return (min <= value && value <= max) ? value : def;
        }
    Settings::SaveSetting(section, key, defText);
    return def;
}

}  // namespace

int16_t GetSettingInteger(const QString& section, const QString& key, int16_t min, int16_t max, int16_t def) {
    return readTyped<int16_t>(section, key, min, max, def, Settings::IntegerText(def),
                              [](const QString& t) { return toWhole(t, INT16_MIN, INT16_MAX); });
}

int32_t GetSettingLong(const QString& section, const QString& key, int32_t min, int32_t max, int32_t def) {
    return readTyped<int32_t>(section, key, min, max, def, Settings::IntegerText(def),
                              [](const QString& t) { return toWhole(t, INT32_MIN, INT32_MAX); });
}

float GetSettingSingle(const QString& section, const QString& key, float min, float max, float def) {
    return readTyped<float>(section, key, min, max, def, Settings::SingleText(def), toSingle);
}

bool GetSettingBoolean(const QString& section, const QString& key, bool def) {
    auto toBool = [](const QString& text) -> std::optional<bool> {
        QString t = text.trimmed();
        if (t.compare("True", Qt::CaseInsensitive) == 0) return true;
        if (t.compare("False", Qt::CaseInsensitive) == 0) return false;
        if (auto d = Settings::TextToNumber(t)) return *d != 0;
        return std::nullopt;
    };
    return readTyped<bool>(section, key, false, true, def, BooleanText(def), toBool);
}

}  // namespace ToolManagement
