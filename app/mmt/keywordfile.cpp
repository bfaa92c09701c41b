/*
 * Writes and reads the small keyword files described by a Kind. Build fills a caller-owned
 * clsHeaderParser with the FILETYPE card and then one card per value. SaveAs asks for a path and
 * writes that list there. AskRecall only asks which file to read, and Open reads it and sorts it
 * by its FILETYPE value. Both dialogs start in KOR::DataPath, and the advisories here share one
 * message-box title.
 */
#include "mmt/keywordfile.h"

#include <QFileInfo>

#include "settings/startup.h"
#include "ui/ui.h"

namespace MMTKeywordFile {

namespace {
const QString kAdvisoryTitle = QStringLiteral("Korvane advisory.");
void adviseKeywordFile(const QString& text) { Ui::get().msgBox(text, Ui::OKOnly, kAdvisoryTitle); }

// A save or open dialog of the kind's files in the data folder.
template <typename Request>
Request request(const QString& title, const Kind& kind, const QString& name) {
    Request r;
    r.title = title;
    r.filter = kind.filter;
    r.filterIndex = 1;
    r.initialFolder = KOR::DataPath;
    r.initialName = name;
    return r;
}
}  // namespace

QStringList Build(clsHeaderParser& cards, const Kind& kind, const QStringList& values) {
    // Clearing first means a parser that is reused starts empty, so FILETYPE is always the first
    // card.
    cards.ClearAll();
    QStringList leftOut;
    // When FILETYPE itself is refused, no value card is tried and the returned list is empty.
    if (!cards.AppendKeyword(QStringLiteral("filetype"), kind.fileType, kind.typeComment)) return leftOut;
    for (std::size_t i = 0; i < kind.cards.size(); ++i) {
        const Card& c = kind.cards[i];
        // A missing value becomes an empty string. With 6 cards and 4 values, cards 5 and 6 are
        // still appended, with empty values.
        const QString value = i < std::size_t(values.size()) ? values[qsizetype(i)] : QString();
        if (!cards.AppendKeyword(c.keyword, value, c.comment)) leftOut << c.keyword.toUpper();
    }
    return leftOut;
}

QString SaveAs(const Kind& kind, const QStringList& values) {
    const Ui::SaveResult chosen =
        Ui::get().saveFile(request<Ui::SaveRequest>(kind.saveTitle, kind, kind.defaultName));
    if (chosen.cancelled()) return {};
    clsHeaderParser cards;
    const QStringList leftOut = Build(cards, kind, values);
    // A failed write returns empty with no advisory, and the cards left out are then not named.
    if (!cards.SaveDataFile(chosen.path)) return {};
    // This is reached only after a successful write, so the list of cards left out describes a
    // file that now exists.
    if (!leftOut.isEmpty())
        adviseKeywordFile(QStringLiteral("Not saved, longer than 20 characters: ") + leftOut.join(QStringLiteral(", ")) + '.');
    return QFileInfo(chosen.path).fileName();
}

QString AskRecall(const Kind& kind, const QString& rememberedName) {
    Ui::OpenRequest r = request<Ui::OpenRequest>(kind.openTitle, kind, rememberedName);
    // A kind may read a wider or different set of files than it writes.
    if (!kind.openFilter.isEmpty()) r.filter = kind.openFilter;
    const Ui::OpenResult chosen = Ui::get().openFiles(r);
    // Only the first chosen path is used, even if the result holds several.
    return chosen.cancelled() ? QString() : chosen.paths.first();
}

Opened Open(clsHeaderParser& cards, const QString& path, const Kind& kind) {
    if (!cards.OpenDataFile(path)) {
        adviseKeywordFile(QStringLiteral("Error opening file."));
        return Opened::CannotOpen;
    }
    QString type;
    if (!cards.FindKeyword(QStringLiteral("FILETYPE"), type)) {
        adviseKeywordFile(QStringLiteral("Not an Korvane MMT data file."));
        return Opened::NotMMT;
    }
    // The comparison is exact, so a file of another kind returns OtherKind even though it has a
    // valid FILETYPE card.
    if (type != kind.fileType) {
        adviseKeywordFile(kind.wrongKindText.isEmpty() ? QStringLiteral("Not an ") + kind.fileType + QStringLiteral(" file.")
                                            : kind.wrongKindText);
        return Opened::OtherKind;
    }
    return Opened::Ok;
}

}  // namespace MMTKeywordFile
