/*
 * Keeps both sets' file lists in one store of two QStringLists indexed from 1, with NumFiles as
 * each set's count. Add, Load and Edit rewrite one set. SizeStore resizes both lists together when
 * a set becomes the longer one, and NextPair steps the shared pair number.
 */
#include "series/multiblinksets.h"

#include "error/korerror.h"
#include "base/stringops.h"

namespace MultiBlink {

void FileSets::SizeStore(int s) {
    const int other = NumFiles[size_t(1 - s)];
    // Example: with set A at 5 and set B growing to 8, both lists get 9 entries and PairMax
    // becomes 8. A set that stays shorter or equal changes neither the store nor PairMax.
    if (other >= NumFiles[size_t(s)]) return;
    for (QStringList& list : FileList) {
        while (list.size() > NumFiles[size_t(s)] + 1) list.removeLast();
        while (list.size() < NumFiles[size_t(s)] + 1) list.append(QString());
    }
    PairMax = NumFiles[size_t(s)];
}

void FileSets::Add(int s, const QStringList& paths) {
    QStringList work{QString()};
    work += Entries(s);
    work += paths;
    StringOps::SortTextIgnoreCase(work);
    NumFiles[size_t(s)] += int(paths.size());
    SizeStore(s);
    // The count is raised and the store resized before the copy, so every sorted entry has a
    // place.
    for (int i = 1; i < work.size(); ++i) FileList[size_t(s)][i] = work[i];
}

void FileSets::Load(int s, const QStringList& files) {
    if (files.size() < 2) throw KorError::standard(9);
    NumFiles[size_t(s)] = int(files.size()) - 1;
    SizeStore(s);
    for (int i = 1; i < files.size(); ++i) FileList[size_t(s)][i] = files[i];
}

void FileSets::Edit(int s, const QStringList& files) {
    const int k = int(files.size()) - 1;
    QStringList& list = FileList[size_t(s)];
    for (int i = 1; i <= k; ++i) list[i] = files[i];
    for (int i = k + 1; i <= NumFiles[size_t(s)]; ++i) list[i] = QString();
    NumFiles[size_t(s)] = k;
}

void FileSets::Clear(int s) {
    NumFiles[size_t(s)] = 0;
    PairIndex = 0;
}

QStringList FileSets::Entries(int s) const { return FileList[size_t(s)].mid(1, NumFiles[size_t(s)]); }

QString FileSets::CountText(int s) const {
    return QStringLiteral("List contains %1 file(s)").arg(NumFiles[size_t(s)]);
}

bool FileSets::NextPair() {
    if (PairIndex < NumFiles[0] && PairIndex < NumFiles[1]) {
        ++PairIndex;
        return false;
    }
    PairIndex = 1;
    return true;
}

}  // namespace MultiBlink
