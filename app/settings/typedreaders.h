// Typed readers of the settings store. Each reads one key as a number or a
// truth value with a default and (for numbers) a range:
// - a missing section or key gives Default and writes nothing;
// - a stored text that is no number (or overflows, or does not fit the
//   integer width), or a store that cannot be read, gives Default and saves
//   Default's text in place of the bad value;
// - a number outside Min..Max gives Default and leaves the stored text alone.
// Integer and Long texts are read as a 32-bit float first and then taken to
// the nearest integer, halves to even, before the range test. A failure to
// save the repaired value passes to the caller. No reader shows a message.
#pragma once
#include <QString>
#include <cstdint>

namespace ToolManagement {

int16_t GetSettingInteger(const QString& section, const QString& key, int16_t min, int16_t max, int16_t def);
int32_t GetSettingLong(const QString& section, const QString& key, int32_t min, int32_t max, int32_t def);
float GetSettingSingle(const QString& section, const QString& key, float min, float max, float def);
// "True" and "False" in any letter case, or a number (0 is false).
bool GetSettingBoolean(const QString& section, const QString& key, bool def);

// The store's text of a truth value: "True" or "False".
inline QString BooleanText(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace ToolManagement
