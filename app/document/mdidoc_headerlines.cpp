// The document's FITS header lines: HISTORY texts of any length, COMMENT and
// other cards of exactly 80 characters. A card created but never written
// holds 80 NUL characters and readers treat it as absent; a card of 80 blanks
// is free and the next append reuses it.
#include <QFile>

#include "fileio/ccdimage.h"
#include "fileio/clsfitsheader.h"
#include "fileio/worldcoords.h"
#include "mdidoc.h"
#include "mdihistory.h"
#include "base/procerror.h"

namespace {

using FileIO::Card80;
using FileIO::UnfilledCard;
bool isBlankCard(const QString& line) { return line == QString(80, QLatin1Char(' ')); }

// Whether SearchString occurs in line, as a plain case-sensitive search that
// finds nothing in an empty line.
bool occurs(const QString& line, const QString& search) {
    return !line.isEmpty() && line.contains(search, Qt::CaseSensitive);
}

// Appends a card, reusing a blank last card; any failure starts the array
// again with the one card.
void appendCard(QStringList& cards, const QString& text) {
    const QString card = Card80(text);
    try {
        if (cards.isEmpty()) cards = QStringList{card};
        else if (isBlankCard(cards.last())) cards.last() = card;
        else cards.append(card);
    } catch (...) {
        cards = QStringList{card};
    }
}

QStringList sizedLines(int16_t Size, const QString& fill) {
    if (Size < 0) throw KorError::standard(9);
    return QStringList(qsizetype(Size) + 1, fill);
}

QString line(const QStringList& lines, int16_t index) {
    if (index < 0 || index >= lines.size()) throw KorError::standard(9);
    return lines[index];
}

// Lines 0..upper bound of the document's array from srcarray; the first
// missing source line ends the copy with the member's box.
void copyLinesIn(QStringList& lines, const QStringList& srcarray, bool cards, const char* member) {
    try {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i >= srcarray.size()) throw KorError::standard(9);
            lines[i] = cards ? Card80(srcarray[i]) : srcarray[i];
        }
    } catch (...) {
        KOR::ShowProcedureError(member);
    }
}

// Lines 0..upper bound into destarray, which the caller has sized.
void copyLinesOut(const QStringList& lines, QStringList& destarray, const char* member) {
    try {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i >= destarray.size()) throw KorError::standard(9);
            destarray[i] = lines[i];
        }
    } catch (...) {
        KOR::ShowProcedureError(member);
    }
}

}  // namespace

void mdiDoc::AddFITSHistory(const QString& HistString) {
    try {
        if (HistoryArray_.isEmpty()) HistoryArray_ = QStringList{HistString};
        else if (HistoryArray_.last().isEmpty()) HistoryArray_.last() = HistString;
        else HistoryArray_.append(HistString);
    } catch (...) {
        HistoryArray_ = QStringList{HistString};
    }
}

void mdiDoc::AddFITSComments(const QString& CommentString) { appendCard(CommentArray_, CommentString); }
void mdiDoc::AddFITSOther(const QString& OtherString) { appendCard(OtherArray_, OtherString); }

void mdiDoc::DeleteFITSHistoryLines(const QString& SearchString) {
    QStringList kept;
    for (const QString& l : HistoryArray_)
        if (!occurs(l, SearchString)) kept.append(l);
    HistoryArray_ = kept;
}

void mdiDoc::ReplaceFITSHistoryLine(const QString& SearchString, const QString& ReplacementLine) {
    if (HistoryArray_.size() <= 1) {
        HistoryArray_ = QStringList{ReplacementLine};
        return;
    }
    for (QString& l : HistoryArray_)
        if (occurs(l, SearchString)) {
            l = ReplacementLine;
            return;
        }
}

void mdiDoc::ClearHistory() { HistoryArray_ = QStringList{QString()}; }
void mdiDoc::ClearComments() { CommentArray_ = QStringList{UnfilledCard()}; }
void mdiDoc::ClearOther() { OtherArray_ = QStringList{UnfilledCard()}; }

void mdiDoc::ShiftWorldCoordinates(int32_t dx, int32_t dy) { FileIO::ShiftWorldCoordinateCards(OtherArray_, dx, dy); }
void mdiDoc::DropWorldCoordinates() { FileIO::DropWorldCoordinateCards(OtherArray_); }

QString mdiDoc::GetFITSHistory(int16_t index) const { return line(HistoryArray_, index); }
QString mdiDoc::GetFITSComments(int16_t index) const { return line(CommentArray_, index); }
QString mdiDoc::GetFITSOther(int16_t index) const { return line(OtherArray_, index); }

void mdiDoc::ResizeFITSHistory(int16_t Size) { HistoryArray_ = sizedLines(Size, QString()); }
void mdiDoc::ResizeFITSComments(int16_t Size) { CommentArray_ = sizedLines(Size, UnfilledCard()); }
void mdiDoc::ResizeFITSOther(int16_t Size) { OtherArray_ = sizedLines(Size, UnfilledCard()); }

void mdiDoc::CopyToHistoryArray(const QStringList& srcarray) {
    copyLinesIn(HistoryArray_, srcarray, false, "CopyToHistoryArray");
}
void mdiDoc::CopyToCommentArray(const QStringList& srcarray) {
    copyLinesIn(CommentArray_, srcarray, true, "CopyToCommentArray");
}
void mdiDoc::CopyToOtherArray(const QStringList& srcarray) {
    copyLinesIn(OtherArray_, srcarray, true, "CopyToOtherArray");
}

// Never fails: a history without lines gives one empty line.
void mdiDoc::CopyFromHistoryArray(QStringList& destarray) const {
    destarray = HistoryArray_.isEmpty() ? QStringList{QString()} : HistoryArray_;
}

void mdiDoc::CopyFromCommentArray(QStringList& destarray) {
    copyLinesOut(CommentArray_, destarray, "CopyFromCommentArray");
}
void mdiDoc::CopyFromOtherArray(QStringList& destarray) {
    copyLinesOut(OtherArray_, destarray, "CopyFromOtherArray");
}

// Reads 80-byte cards from the start of the file until the header object has
// its END card (or its card limit). A file that ends first raises error 62
// rather than reading on forever.
void mdiDoc::FITSHeaderPopulate() {
    if (!FITSHeader_) throw KorError::standard(91, "FITSHeaderPopulate");
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) throw KorError::standard(53, "FITSHeaderPopulate");
    while (!FITSHeader_->FoundEnd()) {
        QByteArray card = file.read(80);
        if (card.size() != 80) throw KorError::standard(62, "FITSHeaderPopulate");
        FITSHeader_->AddHeaderLine(QString::fromLatin1(card));
    }
}

QString mdiDoc::FITSHeaderDump() const {
    if (!FITSHeader_) throw KorError::standard(91, "FITSHeaderDump");
    return FITSHeader_->ReturnPrintableHeader();
}

void mdiDoc::ShowHistory() {
    QStringList lines;
    CopyFromHistoryArray(lines);
    mdiHistory& w = mdiHistory::showForm();
    w.ShowLines(Number, lines);
}
