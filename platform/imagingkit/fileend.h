// Whether a picture file holds every row its header declares, as the reader
// takes them. Qt's BMP, GIF and XBM readers stop at the end of a file cut
// short and report no error, and its JPEG reader fills the rows it lacks with
// grey, so the load asks the file's bytes as well. Formats Qt refuses when
// cut short are not asked.
#pragma once
#include <QByteArray>
#include <QSize>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace ImagingKit {

// Unknown: the format or a header out of the ordinary gives no answer, and
// the reader's verdict stands. Misread: the reader takes pixels from bytes
// that are not the picture's (an XBM value inside a comment, or no array).
enum class FileEnd { Whole, Short, Unknown, Misread };

// format: Qt's name for the file's format ("bmp", "jpeg", "gif", "xbm");
// picture: the size the reader gave (an XBM's values are counted by it).
FileEnd CheckFileEnd(const QByteArray& format, const uint8_t* data, size_t size, QSize picture);
// The same for a file on disk, read through a mapping where it can be.
FileEnd CheckFileEnd(const QString& path, const QByteArray& format, QSize picture);

}  // namespace ImagingKit
