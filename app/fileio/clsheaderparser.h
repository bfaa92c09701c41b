// clsHeaderParser: a keyword-card file in memory. Each card is 80
// characters (keyword 1-8, "= ", value right-justified in 11-30, " /",
// comment from 33); the file holds one 80-byte record per card, its first
// 78 characters and CR LF, in Windows-1252, ending with an END card. The
// magnitude measurement tool keeps its observer, instrument, aperture and
// star-data files this way. No operation shows a message or raises: each
// answers false on failure.
#pragma once
#include <QString>
#include <QByteArray>
#include <QStringList>
#include <cstdint>

class clsHeaderParser {
public:
    static constexpr int MaxCards = 32767;
    static const QString EndCard;  // "END" and 77 blanks

    clsHeaderParser() { ClearAll(); }

    // Reads the file's records into cards 1..; card 0 becomes "Header Lines
    // = " and the count. Stops after a record beginning "END" (exactly,
    // upper case) or at the end of the file, where the read that meets it
    // still gives a card (the remaining bytes, blank-filled).
    bool OpenDataFile(const QString& FileName);
    // The value of the first card from 1 on that begins with Keyword (upper
    // case): a quoted value that closes and is followed by nothing but
    // blanks or a "/" comment as FITS reads it (to its closing quote, '' one
    // apostrophe, "/" inside text); otherwise columns 10-31
    // trimmed, one leading and one trailing apostrophe removed. Value is
    // emptied for each card that does not match; with no cards it keeps what
    // it held.
    bool FindKeyword(const QString& Keyword, QString& Value) const;
    // Builds a card in place of the last one and puts the END card after it.
    // A keyword over 8 or a value over 20 characters (trimmed), or a full
    // list, changes nothing and answers false.
    bool AppendKeyword(const QString& Keyword, const QString& Value, const QString& Comment);
    // The 8-bit code page of the files (Windows-1252), for other text files
    // of the same tools.
    static QString FromCodePage(const QByteArray& bytes);
    // Cards 0..CardCount, each followed by CR LF.
    bool DataArrayDump(QString& ArrayDump) const;
    // One unfilled card (80 NULs), CardCount 0.
    void ClearAll();
    // Writes every card (78 characters and CR LF) to a temporary file beside
    // FileName and renames it over the old file only when complete.
    bool SaveDataFile(const QString& FileName) const;

    int16_t CardCount = 0;
    QStringList Cards;
};
