// The two file lists of the multi-blink window without the window: Image Set
// A (set 0) and Image Set B (set 1), the shared list store, the pair number
// and the up-down's maximum. File i of set A and file i of set B form pair i.
#pragma once
#include <QString>
#include <QStringList>
#include <array>

namespace MultiBlink {

class FileSets {
public:
    // The store: FileList[s] holds entries 0..Upper (entry 0 unused); a
    // set's files are entries 1..NumFiles[s]. Entries past a count may hold
    // paths of an earlier, longer list of that set.
    std::array<QStringList, 2> FileList{QStringList{QString()}, QStringList{QString()}};
    std::array<int, 2> NumFiles{0, 0};
    int PairIndex = 0;      // the pair last asked for, 1-based; 0 after Clear
    int PairMax = 1000;     // the up-down's maximum

    // Chosen paths joined to set s, the whole set sorted without regard to case.
    void Add(int s, const QStringList& paths);
    // A list file's entries (element 0 unused, 1..n) become set s in file
    // order. A file without one complete line gives no entry: KorError 9, the
    // set as it was.
    void Load(int s, const QStringList& files);
    // The editor's kept entries (1..k, element 0 unused) replace set s;
    // entries k + 1 .. the old count become empty.
    void Edit(int s, const QStringList& files);
    // Set s empty; the store, the up-down's maximum and PairIndex 0.
    void Clear(int s);

    // Entries 1..NumFiles[s] of set s.
    QStringList Entries(int s) const;
    QString Entry(int s, int i) const { return FileList[size_t(s)].value(i); }
    QString CountText(int s) const;
    bool BothHaveFiles() const { return NumFiles[0] > 0 && NumFiles[1] > 0; }
    int ShorterCount() const { return NumFiles[0] < NumFiles[1] ? NumFiles[0] : NumFiles[1]; }

    // The next pair: PairIndex + 1 while both sets hold it; otherwise pair 1
    // again and true (the shorter list was used up).
    bool NextPair();

private:
    // When set s is now strictly the longer, the store and the up-down's
    // maximum follow its count.
    void SizeStore(int s);
};

}  // namespace MultiBlink
