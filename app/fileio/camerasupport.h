// What the camera-file readers share: camera identification from the camera
// table, date and time from a file's modification time, the run-time error
// message and the two-digit year rule.
#pragma once
#include <QString>
#include <QVariant>
#include <cstdint>

class KorError;

namespace FileIO::Camera {

// Every entry of KOR::Cameras whose image size equals the staged image's sets
// CameraType, pixel size, gain and noise; the last match wins.
void IdentifyBySize();
// The same for every entry whose name begins with prefix (exact case).
void IdentifyByNamePrefix(const QString& prefix);

// ImageDate "yyyy-mm-dd" and ImageTime "hh:mm:ss" of the staged image from the
// file's modification time (local time), FileDateSet and FileTimeSet true,
// Exposure 0.
void DateTimeFromFile(const QString& path);
// The modification time of a file as "yyyy-mm-dd" and "hh:mm:ss"; empty texts
// when the file cannot be found.
void FileDateTime(const QString& path, QString& date, QString& time);

// "Error number <n> occurred." followed by the description, warning icon,
// title "KOR for Windows".
void ReportRunTimeError(const KorError& e);
// The message box of the camera readers: title "KOR for Windows".
void ReaderMessage(const QString& text, bool warning);



}  // namespace FileIO::Camera
