// WholeFile: the one way a file the program replaces is put in place. The new
// text goes to a temporary file beside the target, and the target is replaced
// only when every byte reached that file: each write must take all its bytes,
// and the buffered end is flushed and checked before the rename. Anything
// less removes the temporary file and leaves the target as it was.
//
// The checks are ours because QSaveFile's commit answers true after its own
// final flush fails (Qt 6.4 remembers only the errors of earlier writes), and
// a write that the disk cuts short returns a short count with no error at all.
#pragma once
#include <QByteArray>
#include <QSaveFile>
#include <QString>

class WholeFile {
public:
    explicit WholeFile(const QString& target) : file_(target) {}

    // Creates the temporary file; false when the folder refuses it.
    bool open();
    // False, and the file given up, unless every byte was taken. A write after
    // a failed one does nothing and answers false.
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    bool write(const char* data, qint64 size);
    // Flushes, checks the flush and the file's error state, then renames the
    // file over the target. False leaves the target untouched.
    bool commit();
    // Gives the new file up; the target stays as it was.
    void cancel();

    // What went wrong first, in the system's words.
    QString errorString() const { return why_.isEmpty() ? file_.errorString() : why_; }

private:
    void fail(const QString& why);

    QSaveFile file_;
    bool failed_ = false;
    QString why_;
};

// The whole of bytes in place of path, or false with the target as it was;
// why, when given, receives what went wrong.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* why = nullptr);
