#include "wholefile.h"

bool WholeFile::open() {
    if (file_.open(QIODevice::WriteOnly)) return true;
    failed_ = true;
    why_ = file_.errorString();
    return false;
}

void WholeFile::fail(const QString& why) {
    // A write the disk cut short sets no system error; Qt then says "Unknown error".
    const bool unnamed = why.isEmpty() || why == QLatin1String("Unknown error");
    if (!failed_) why_ = unnamed ? QStringLiteral("Only part of the file could be written") : why;
    failed_ = true;
    if (file_.isOpen()) file_.cancelWriting();
}

bool WholeFile::write(const char* data, qint64 size) {
    if (failed_ || !file_.isOpen()) return false;
    if (size <= 0) return true;
    // A short count is a full disk or a size limit: the rest never arrives.
    if (file_.write(data, size) != size) {
        fail(file_.error() == QFileDevice::NoError ? QString() : file_.errorString());
        return false;
    }
    return true;
}

void WholeFile::cancel() { fail(QStringLiteral("Writing cancelled")); }

bool WholeFile::commit() {
    if (!file_.isOpen()) return false;
    if (!failed_ && (!file_.flush() || file_.error() != QFileDevice::NoError)) fail(file_.errorString());
    // After a cancel commit() removes the temporary file and answers false.
    if (file_.commit() && !failed_) return true;
    if (!failed_) fail(file_.errorString());
    return false;
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* why) {
    WholeFile f(path);
    const bool ok = f.open() && f.write(bytes) && f.commit();
    if (!ok && why) *why = f.errorString();
    return ok;
}
