// What every harness shares: the program's set-up done once per process
// (offscreen Qt, a scripted Ui, a settings file and a scratch folder of this
// process's own), and the input written to a file, since every reader takes
// a path as a user's open does.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "ui/scriptedui.h"

namespace fuzz {

// The input in a file of the scratch folder, named `name` (the suffix picks
// the reader where the program goes by suffix); the same path on every call.
QString writeInput(const QString& name, const uint8_t* data, size_t size);
// A path in the scratch folder without writing anything.
QString scratchPath(const QString& name);
// The Ui that answers every box and dialog; its record is emptied per call.
ScriptedUi& ui();
// Empties the Ui's record and the staging record, as a new open starts, and
// destroys the windows an earlier input unloaded.
void freshOpen();

// For readers of more than one file: the input cut at each "KORPART" into at
// most `count` parts (the last keeps any further separators); missing parts
// are absent files.
std::vector<std::string> splitParts(const uint8_t* data, size_t size, size_t count);
// Writes the part under `name`, or removes that file when the part is absent.
QString writePart(const QString& name, const std::vector<std::string>& parts, size_t index);

}  // namespace fuzz

// The once-per-process set-up (libFuzzer calls it; the seed writer too).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
