// The keyword files of the magnitude measurement tool (observer, instrument,
// aperture, star data): the cards written in a fixed order after the
// FILETYPE card, the Save as and Recall dialogs in the data folder, and the
// check of FILETYPE when a file is read. The cards themselves are
// clsHeaderParser's.
#pragma once
#include <QString>
#include <QStringList>

#include <vector>

#include "fileio/clsheaderparser.h"

namespace MMTKeywordFile {

// One card of a file: the keyword as the writer passes it (the card writer
// upper-cases it) and its comment.
struct Card {
    QString keyword;
    QString comment;
};

// What a file of one kind holds: its FILETYPE value and comment, the cards
// after it, and the dialogs' texts.
struct Kind {
    QString fileType;     // "OBSERVER"
    QString typeComment;  // "Observer properties file"
    std::vector<Card> cards;
    QString saveTitle, openTitle, filter, defaultName;
    QString openFilter;     // the Recall dialog's filter; empty: filter
    QString wrongKindText;  // empty: "Not an <TYPE> file."
};

// Starts a new list with the FILETYPE card and, only when that succeeds, one
// card per value in the order of kind.cards. A value longer than 20
// characters leaves its card out; the upper-cased keywords left out.
QStringList Build(clsHeaderParser& cards, const Kind& kind, const QStringList& values);

// "Save as...": the save dialog in the data folder; the list built from the
// values is written to the chosen path. The chosen name without folder, or
// empty when the dialog was cancelled or the file could not be written.
// Cards left out are named afterwards ("Not saved, longer than 20
// characters: ...").
QString SaveAs(const Kind& kind, const QStringList& values);

// "Recall...": the open dialog in the data folder with the remembered name;
// the chosen path, empty when cancelled.
QString AskRecall(const Kind& kind, const QString& rememberedName);

enum class Opened { Ok, CannotOpen, NotMMT, OtherKind };
// Reads the file and checks its FILETYPE against kind; every failure shows
// its advisory ("Error opening file.", "Not an Korvane MMT data file.",
// "Not an <TYPE> file." or the kind's own text) under "Korvane advisory.".
Opened Open(clsHeaderParser& cards, const QString& path, const Kind& kind);

}  // namespace MMTKeywordFile
