// The camera table: every imaging camera the program knows, read once at
// start-up from the fixed-column text file Cameras.dat in the data folder.
// A document's CameraType indexes it; entry 0 is the placeholder for a camera
// that cannot be identified.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

struct CameraSpec {
    QString Name;         // 25 characters, blank-padded
    int16_t Height = 0;   // image rows
    int16_t Width = 0;    // image columns
    float PixelWidth = 0;   // micrometres
    float PixelHeight = 0;  // micrometres
    float Gain = 0;         // electrons per count
    float ReadoutNoise = 0; // electrons RMS
    float DarkCurrent = 0;  // electrons per second per pixel at DarkTemp
    float DarkTemp = 0;     // degrees Celsius
    float FullWell = 0;     // electrons
    QString Note;         // 40 characters, blank-padded; also names separated by ";"

    static constexpr int NameLength = 25;
    static constexpr int NoteLength = 40;
};

namespace KOR {

// Entries 0 to n: the placeholder, then the data lines of Cameras.dat in order.
extern std::vector<CameraSpec> Cameras;

// The placeholder camera of entry 0 ("Unknown").
CameraSpec UnknownCamera();

// Reads <DataPath>/Cameras.dat into Cameras. The program cannot run without
// it: a missing or unreadable file shows its two messages and ends the
// program through EndProgram. Returns true when the table was loaded.
bool LoadCameraTable();

// Parses the text of a camera file. Throws KorError on a data line the table
// cannot take (an image-size field that is no whole 16-bit number, a value
// that overflows, more than 32767 data lines).
std::vector<CameraSpec> ParseCameraTable(const QByteArray& fileText);

// Ends the program at once. The shell installs its own way out; the default
// leaves the process. Tests replace it to observe the end.
extern std::function<void()> EndProgram;

}  // namespace KOR
