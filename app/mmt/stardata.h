// MMTStarData: the star list of the magnitude measurement tool. Entry 0 is
// the target, entries 1..NumberOfCompStars the comparison, check and field
// stars; every entry has one row of standard magnitudes, one cell per filter
// band. The list is saved to and read from star data files (.STAR keyword
// cards) and read from the old comma-separated files (.VSD). A read builds a
// new list and replaces this one only when it succeeded.
#pragma once
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "mmt/keywordfile.h"

// One entry of the star list.
struct MMTStar {
    QString StarFunction;  // "V", "C1", "K", ...: any code a file holds
    QString StarName;      // identifier
    double StarRA = 0;     // decimal degrees; MMTStarData::NotGiven when not given
    double StarDEC = 0;
    float StarX = 0, StarY = 0;  // pick position in image pixels
    bool Selected = false;       // picked on the image
    int64_t SortKey = 0;         // work field of Sort
};

// One cell of the star x band table.
struct StdMagEntry {
    QString FilterName;
    float StdMag = 0;    // MMTStarData::NotGiven when not given
    float StdSigma = 0;
};

class MMTStarData {
public:
    // A coordinate, magnitude or deviation that was not given.
    static constexpr double NotGiven = -100;
    // A card keyword has 8 characters: "S999F99M".
    static constexpr int MaxStars = 999;
    static constexpr int MaxFilters = 99;

    std::vector<MMTStar> StarList;                      // 0..NumberOfCompStars
    std::vector<std::vector<StdMagEntry>> StdMagTable;  // [star][band]
    QStringList FilterNames;                            // 0..FilterMax
    int NumberOfTargets = 1;
    int NumberOfCompStars = 1;
    int FilterMax = 0;
    int CurrentStar = 1, CurrentFilter = 0;  // shown in the Current Star frame
    int PickIndex = 0;                       // the entry the next pick fills
    int CompStarsSelected = 0;               // comparison entries picked so far
    QString ChartDesignation = QStringLiteral("1000AAA");

    MMTStarData() { ClearStarList(); }

    // Entries 0 and 1, one band, every text empty and every number 0.
    void ClearStarList();
    // The minimal list with V "StarName", C1 "CompName" and band "V"; chart
    // "1000AAA"; star 1 and band 0 current.
    void DefaultStarData();
    // NumberOfTargets 1 and both counts from the sizes of the list.
    void RefreshCounts();

    // ---- Files -------------------------------------------------------------
    // FILETYPE "STARDATA" with the dialogs' texts.
    static const MMTKeywordFile::Kind& FileKind();
    // The cards of the list after FILETYPE and their values, in file order.
    MMTKeywordFile::Kind FileCards(QStringList& values) const;
    // Reads a .STAR file. Ok: the list, counts and chart replaced, PickIndex
    // 0, star 1 and band 0 current. Any other answer has shown its advisory
    // and left everything as it was. Raises KorError 13 or 6 for a value that
    // is no number and 9 for NUMSTARS outside 1..999 or NUMFILTE outside
    // 1..99, with the list unchanged.
    MMTKeywordFile::Opened ReadStarFile(const QString& path);
    // Reads an old-format file: up to five records of nine fields
    // (identifier, B, V, Rc, Ic, RA, Dec, x, y) and the chart after them.
    // Raises KorError 53 when the file cannot be read, 62 when it ends
    // inside a record, 13 or 6 for a value that is no number; the list is
    // then unchanged.
    void ReadOldStarFile(const QString& path);

    // ---- Editing -----------------------------------------------------------
    // A new last entry "C" "AUID" with the band names of row 1; false when
    // the list is full.
    bool AddStar();
    // Removes the entry; the later ones move down with their rows. False
    // for the only comparison star or an index outside 1..NumberOfCompStars.
    bool DeleteStar(int index);
    // By the number the digits of each function code form (none: the count),
    // an exchange sort in which equal keys trade places too.
    void SortStars();
    // A new list of the given sizes: V "StarName", C1.. "CompName", empty
    // band names; the chart and the pick counters stay.
    void CreateNew(int compStars, int filters);
    // The band name in FilterNames and in rows 1..NumberOfCompStars.
    void SetFilterName(int band, const QString& name);

    // The View Data text, beginning with the frame's caption.
    QString DataDump(const QString& caption) const;

    // ---- Coordinates -------------------------------------------------------
    // A coordinate card's value: empty is NotGiven; digit, blank, two digits
    // is sexagesimal (hours for RA); else a decimal number ("." or ","),
    // KorError 13 when it is none.
    static double CoordinateFromFile(const QString& value, bool ra);
    // A coordinate typed into a box: sexagesimal with blanks, ':' or unit
    // letters (hours for RA), or decimal degrees with a "."; anything else
    // is NotGiven. prompt receives the conversion for the prompt line.
    static double CoordinateFromEntry(const QString& text, bool ra, QString& prompt);
    // A coordinate as the boxes show it (empty for NotGiven): decimal
    // degrees or sexagesimal; a target's decimal declination carries "+".
    static QString RAText(double ra, bool decimal);
    static QString DecText(double dec, bool decimal, bool target);

private:
    // The list with these sizes, every value cleared.
    void resize(int compStars, int filters);
};
