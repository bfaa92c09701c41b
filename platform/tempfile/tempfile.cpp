/*
 * Makes each file with mkstemps, keeping only its path, and deletes it through remove, which move
 * assignment and the destructor share; an empty path means there is nothing to delete.
 */
#include "tempfile.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "error/korerror.h"

QString TempFile::folder() {
    const QByteArray env = qgetenv("TMPDIR");
    QString dir = env.isEmpty() ? QStringLiteral("/tmp") : QString::fromLocal8Bit(env);
    while (dir.size() > 1 && dir.endsWith('/')) dir.chop(1);
    return dir;
}

TempFile TempFile::create(const QString& prefix) {
    // mkstemps fills in the six X's of name in place; its 4 counts the ".tmp" suffix, which stays
    // as it is.
    QByteArray name = QFile::encodeName(folder() + '/' + prefix + QStringLiteral("XXXXXX.tmp"));
    // mkstemps opens with O_CREAT | O_EXCL and mode 0600.
    const int fd = mkstemps(name.data(), 4);
    if (fd < 0)
        throw KorError(75, "Path/File access error: cannot create a temporary file in " +
                               folder().toStdString() + " (" + std::strerror(errno) + ")",
                       "TempFile");
    ::close(fd);
    return TempFile(QFile::decodeName(name));
}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

void TempFile::remove() noexcept {
    if (path_.isEmpty()) return;
    ::unlink(QFile::encodeName(path_).constData());
    path_.clear();
}
