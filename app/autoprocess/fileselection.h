// The checks a new file list of the auto-process passes before a master can
// be chosen: one kind for every file, and for the colour and camera kinds one
// size. Plain code, without the window: it probes the files and answers what
// the window shows.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

namespace MultiProc {

struct FileListCheck {
    bool Accepted = false;
    // Refused: the message to show; an empty message refuses silently.
    QString Message;
    // Refused: the master list and the "Alignment" frame go off. An unreadable
    // size of the first colour file leaves them as they are.
    bool DisableControls = true;
    int32_t Kind = 0;  // ImageType of the first file
    int16_t MaxWidth = 0, MaxHeight = 0;
};

// Checks Names (bare names in Folder, in the order chosen).
FileListCheck CheckFileList(const QString& Folder, const QStringList& Names);

}  // namespace MultiProc
