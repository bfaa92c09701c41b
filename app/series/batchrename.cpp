#include "batchrename.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace BatchRename {

QString NewName(const QString& Name, const QString& Text, bool Prepend) { return Prepend ? Text + Name : Name + Text; }

QString Check(const QString& Folder, const QStringList& Names, const QString& Text, bool Prepend) {
    if (Text.isEmpty()) return QStringLiteral("Type the text to add to the file names.");
    const QDir dir(Folder);
    for (const QString& name : Names) {
        const QString target = NewName(name, Text, Prepend);
        auto refuse = [&](const QString& reason) {
            return QStringLiteral("Cannot rename ") + name + QStringLiteral(": ") + reason + QLatin1Char('.');
        };
        // "/" would move the file into another folder; "\", a character of
        // names here, stays refused in the added text as it always was.
        if (Text.contains(QLatin1Char('/')) || Text.contains(QLatin1Char('\\')))
            return refuse(QStringLiteral("the text may not contain \"/\" or \"\\\""));
        // A NUL would cut the name short where the system reads it; the other
        // control characters make names no one can type or list.
        if (std::any_of(Text.begin(), Text.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
            return refuse(QStringLiteral("the text may not contain control characters"));
        if (target == QLatin1String(".") || target == QLatin1String(".."))
            return refuse(QStringLiteral("\"") + target + QStringLiteral("\" is not a file name"));
        if (target.toUtf8().size() > 255) return refuse(QStringLiteral("the new name is longer than 255 bytes"));
        if (QFileInfo(dir.filePath(target)).exists() || QFileInfo(dir.filePath(target)).isSymLink())
            return refuse(QStringLiteral("a file named ") + target + QStringLiteral(" already exists"));
    }
    return {};
}

bool RenameExclusive(const QString& From, const QString& To, QString& Reason) {
    const QByteArray from = QFile::encodeName(From), to = QFile::encodeName(To);
    // The system takes the name up to its first NUL, and a character the file
    // name encoding cannot hold is replaced: either way the file would get
    // another name than the one asked for.
    if (to.contains('\0') || QFile::decodeName(to) != To) {
        Reason = QStringLiteral("the new name cannot be given to a file as it stands");
        return false;
    }
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
    int err = errno;
    // File systems without the exclusive rename: a hard link also fails on
    // an existing target, and the old name is removed once the new one stands.
    if (err == EINVAL || err == ENOSYS) {
        if (::link(from.constData(), to.constData()) == 0) {
            if (::unlink(from.constData()) == 0) return true;
            err = errno;
            ::unlink(to.constData());
        } else {
            err = errno;
        }
    }
    Reason = QString::fromLocal8Bit(std::strerror(err));
    return false;
}

QString RenameAll(const QString& Folder, const QStringList& Names, const QString& Text, bool Prepend) {
    if (QString refusal = Check(Folder, Names, Text, Prepend); !refusal.isEmpty()) return refusal;
    const QDir dir(Folder);
    int done = 0;
    for (const QString& name : Names) {
        QString reason;
        if (!RenameExclusive(dir.filePath(name), dir.filePath(NewName(name, Text, Prepend)), reason))
            return QStringLiteral("Cannot rename ") + name + QStringLiteral(": ") + reason + QStringLiteral(". ") +
                   QString::number(done) + (done == 1 ? QStringLiteral(" file was") : QStringLiteral(" files were")) +
                   QStringLiteral(" renamed.");
        ++done;
    }
    return {};
}

}  // namespace BatchRename
