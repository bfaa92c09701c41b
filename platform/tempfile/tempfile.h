// TempFile: a temporary file the program owns. It is created empty and
// exclusively (O_EXCL, mode 0600) in the system's temporary folder (TMPDIR
// when set, else /tmp) under a fresh name "<prefix>XXXXXX.tmp", and deleted
// when its owner goes away, whichever way that happens. Movable, not copyable,
// so exactly one owner deletes it.
#pragma once
#include <QString>

class TempFile {
public:
    // A new empty file; KorError 75 when the folder refuses it.
    static TempFile create(const QString& prefix = QStringLiteral("kor"));
    // The folder new files go into, without a trailing "/".
    static QString folder();

    TempFile() = default;
    ~TempFile() { remove(); }
    TempFile(TempFile&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    TempFile& operator=(TempFile&& other) noexcept;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // The full path; empty once removed or for an empty owner.
    const QString& path() const { return path_; }
    bool isNull() const { return path_.isEmpty(); }
    // Deletes the file now (when it is still there) and empties the owner.
    void remove() noexcept;

private:
    explicit TempFile(QString path) : path_(std::move(path)) {}
    QString path_;
};
