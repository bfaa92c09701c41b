// Cameras.dat as the program reads it at start-up (a missing or bad table
// shows its message and would end the program; here it only returns).
#include "fuzzsupport.h"
#include "settings/cameras.h"
#include "settings/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        KOR::EndProgram = [] {};
        KOR::DataPath = fuzz::scratchPath("");
        return true;
    }();
    (void)once;
    fuzz::writeInput("Cameras.dat", data, size);
    fuzz::ui().calls.clear();
    (void)KOR::LoadCameraTable();
    KOR::Cameras = {KOR::UnknownCamera()};
    return 0;
}
