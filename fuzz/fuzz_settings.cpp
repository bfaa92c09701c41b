// The settings store on an INI file someone edited: reading keys through the
// plain and typed readers, then saving one (which rewrites the whole file).
#include "error/korerror.h"
#include "fuzzsupport.h"
#include "settings/settingsstore.h"
#include "settings/typedreaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeInput("settings.ini", data, size);
    fuzz::ui().calls.clear();
    try {
        (void)Settings::GetSetting("Korvane", "Version", "x");
        (void)ToolManagement::GetSettingInteger("S", "K", -5, 5, 1);
        (void)ToolManagement::GetSettingLong("S", "L", -100000, 100000, 2);
        (void)ToolManagement::GetSettingSingle("S", "F", -1e6f, 1e6f, 0.5f);
        (void)ToolManagement::GetSettingBoolean("S", "B", true);
        Settings::SaveSetting("S", "New", "value with \"quotes\" and = sign");
        (void)Settings::GetSetting("S", "New", "");
        Settings::DeleteSetting("S", "K");
    } catch (const KorError&) {
    }
    return 0;
}
