/*
 * Keeps decoded pictures in a map under integer handles and serves the kit's calls on them:
 * loading and saving through Qt's readers and writers, copying areas in and out, the clipboard,
 * printing, and drawing into a locked pixel target. Each public call that runs begin() first
 * empties the shared error list, then returns fail(...) or done(), so its result is the count of
 * records it left for IG_error_get. IG_error_check, IG_error_get and IG_file_dimensions_get skip
 * begin() and leave the list as the previous call made it. Stored images are only ever RGB888 or
 * Grayscale8, and the area, bitmap and display code rely on those two layouts. The options map
 * filled by IG_image_control_set is read only when a JPEG is saved.
 */
#include "imagingkit.h"

#include "binder/binder.h"
#include "fileend.h"
#include "wholefile/wholefile.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace ImagingKit {
namespace {

// One stored image. bits is what IG_image_dimensions_get reports and can differ from the stored
// layout: a Mono file is kept one byte a pixel but reports 1, and a Grayscale16 file is kept at 8
// bits but reports 16.
struct KitImage {
    QImage pixels;        // Format_RGB888 (24-bit) or Format_Grayscale8
    int32_t bits = 24;    // depth reported for the file
    // Set by IG_device_rect_set; while absent, IG_display_image draws at full size from the top
    // left.
    std::optional<Rect> deviceRect;
    // Emptied by IG_DIB_area_set, so the next IG_image_DIB_pntr_get rebuilds it from the changed
    // pixels.
    std::vector<uint8_t> dib;  // IG_image_DIB_pntr_get's bitmap, made on first use
};

struct ErrorRecord {
    int32_t code;
    QString text;
};

// Owns every image. std::map keeps element addresses stable, so a KitImage* from find() stays
// usable while other images are stored.
std::map<int32_t, KitImage> images;
int32_t nextHandle = 1;
// Records of the current call only; begin() clears them.
std::vector<ErrorRecord> errors;
// Option number to value, kept across calls and never cleared; only the JPEG quality and save type
// are read.
std::map<int32_t, int32_t> controls;

// Every call starts with an empty error list and returns its length.
int32_t begin() {
    errors.clear();
    return 0;
}
// Appends a record and returns the new count, so a call that returns at its first fail(...)
// reports 1.
int32_t fail(int32_t code, const QString& text) {
    errors.push_back({code, text});
    return int32_t(errors.size());
}
int32_t done() { return int32_t(errors.size()); }

KitImage* find(int32_t handle) {
    auto it = images.find(handle);
    return it == images.end() ? nullptr : &it->second;
}

// Hands out the next handle, counting up from 1, and moves the image into the map under it.
int32_t store(KitImage img) {
    int32_t h = nextHandle++;
    if (nextHandle <= 0) nextHandle = 1;
    images[h] = std::move(img);
    return h;
}

// Decides which of the two layouts a picture takes. Single-channel formats are grey outright.
// Mono, MonoLSB and Indexed8 count as grey only when allGray() finds every palette entry grey, so
// a black-and-white file qualifies but a red-and-white one becomes 24-bit.
bool isGreyFormat(const QImage& img) {
    switch (img.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_Alpha8:
        return true;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        return img.allGray();  // a palette of greys only
    default:
        return false;
    }
}

// The kit's two layouts: a colour file becomes 24-bit, a single-channel file
// one byte a pixel with its own depth reported.
KitImage normalise(const QImage& img) {
    KitImage k;
    if (isGreyFormat(img)) {
        k.bits = img.depth();
        k.pixels = img.convertToFormat(QImage::Format_Grayscale8);
    } else {
        k.bits = 24;
        k.pixels = img.convertToFormat(QImage::Format_RGB888);
    }
    return k;
}

// Rectangles are inclusive, so right and bottom must be below width and height: on a 100x50 image
// {0,0,99,49} is the whole picture and {0,0,100,49} is refused. Inverted rectangles are refused
// too, which keeps the sizes in areaBytes and the copy loops positive.
bool rectInside(const KitImage& k, const Rect& r) {
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right < k.pixels.width() &&
           r.bottom < k.pixels.height();
}

// Bytes the caller's buffer must hold, unpadded. For example, 10 pixels by 5 rows on a colour
// image need 10*5*3 = 150.
size_t areaBytes(const KitImage& k, const Rect& r) {
    size_t px = k.pixels.format() == QImage::Format_RGB888 ? 3 : 1;
    return size_t(r.right - r.left + 1) * size_t(r.bottom - r.top + 1) * px;
}

// Qt's name for the format a suffix stands for; empty when Qt writes none.
QByteArray writerFormat(const QString& path) {
    // For "photo.JPG" the suffix is lower-cased to "jpg", mapped to "jpeg", then kept only if Qt
    // lists a writer for it.
    QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "jpg" || suffix == "jpe") suffix = "jpeg";
    else if (suffix == "tif") suffix = "tiff";
    else if (suffix == "bm") suffix = "xbm";
    QByteArray f = suffix.toLatin1();
    return QImageWriter::supportedImageFormats().contains(f) ? f : QByteArray();
}

void applyJpegOptions(QImageWriter& w) {
    // Gives the value set through IG_image_control_set, or the fallback when the option was never
    // set.
    auto opt = [](int32_t option, int32_t fallback) {
        auto it = controls.find(option);
        return it == controls.end() ? fallback : it->second;
    };
    int32_t type = opt(IG_CONTROL_JPG_SAVE_TYPE, 0);
    // A stored 0 becomes 1 and 150 becomes 100.
    int32_t quality = std::clamp(opt(IG_CONTROL_JPG_QUALITY, 85), 1, 100);
    if (type == 1) quality = 100;  // no lossless JPEG in Qt: the nearest is the best quality
    w.setQuality(quality);
    w.setProgressiveScanWrite(type == 2);
}

// Bound by name from a shared library for IG_display_image. The lock returns the target's 32-bit
// pixels and fills in its width and height; the unlock is called once drawing has ended.
binder::Export<uint32_t*(int32_t, int32_t*, int32_t*)> kdtLockPixels{"libkordraw.so", "kdtLockPixels"};
binder::Export<void()> kdtUnlockPixels{"libkordraw.so", "kdtUnlockPixels"};

// Lays out the packed bitmap that IG_image_DIB_pntr_get returns. Rows are padded to 4 bytes: a
// 5-pixel colour row takes 15 bytes in a stride of 16, and a 5-pixel grey row takes a stride of 8.
// The buffer starts zeroed, so padding and each grey entry's fourth byte stay 0.
void buildDib(KitImage& k) {
    const bool colour = k.pixels.format() == QImage::Format_RGB888;
    const int w = k.pixels.width(), h = k.pixels.height();
    const size_t px = colour ? 3 : 1;
    const size_t stride = (size_t(w) * px + 3) & ~size_t(3);
    const size_t table = colour ? 0 : 256 * 4;
    BitmapInfoHeader hdr;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biBitCount = uint16_t(colour ? 24 : 8);
    hdr.biSizeImage = uint32_t(stride * size_t(h));
    hdr.biClrUsed = colour ? 0 : 256;
    k.dib.assign(sizeof hdr + table + stride * size_t(h), 0);
    std::memcpy(k.dib.data(), &hdr, sizeof hdr);
    uint8_t* p = k.dib.data() + sizeof hdr;
    // Entry i is (i, i, i, 0), so each grey pixel byte indexes its own shade.
    for (size_t i = 0; i < table / 4; ++i) p[4 * i] = p[4 * i + 1] = p[4 * i + 2] = uint8_t(i);
    p += table;
    for (int y = 0; y < h; ++y) {
        // Bitmap row 0 is the picture's bottom row, matching the positive biHeight.
        const uint8_t* in = k.pixels.constScanLine(h - 1 - y);
        uint8_t* out = p + stride * size_t(y);
        if (!colour) {
            std::memcpy(out, in, size_t(w));
            continue;
        }
        for (int x = 0; x < w; ++x, in += 3, out += 3) {
            // Qt's RGB888 holds red, green, blue; the bitmap wants blue, green, red.
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
}

// Qt's JPEG reader tells of data that ended before the last row only as a
// warning on the terminal. While a read runs, this takes those warnings (the
// load reports them as its error) and passes every other message on.
class EarlyEndWarnings {
public:
    // Installs itself as Qt's message handler and remembers the one before; the destructor puts
    // that one back, so only the one read inside the scope is watched. active and previous are
    // static because a Qt handler is a plain function, so one instance can be live at a time.
    EarlyEndWarnings() {
        active = this;
        previous = qInstallMessageHandler(&EarlyEndWarnings::handle);
    }
    ~EarlyEndWarnings() {
        qInstallMessageHandler(previous);
        active = nullptr;
    }
    EarlyEndWarnings(const EarlyEndWarnings&) = delete;
    EarlyEndWarnings& operator=(const EarlyEndWarnings&) = delete;
    const QString& text() const { return text_; }

private:
    // Only the two early-end messages are kept, the last one overwriting text_. Every other
    // message goes to the earlier handler, when there was one.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (active && (message.contains(QLatin1String("premature end of data segment"), Qt::CaseInsensitive) ||
                       message.contains(QLatin1String("premature end of JPEG file"), Qt::CaseInsensitive))) {
            active->text_ = message;
            return;
        }
        if (previous) previous(type, context, message);
    }
    static inline EarlyEndWarnings* active = nullptr;
    static inline QtMessageHandler previous = nullptr;
    QString text_;
};

// Built once, as a function-local static, by the first IG_load_file. The limit is in megabytes and
// holds for every QImageReader from then on.
struct LimitSetter {
    // The program opens images up to 32767 pixels a side; Qt's default cap
    // (256 MB) would refuse large frames.
    LimitSetter() { QImageReader::setAllocationLimit(4096); }
};

}  // namespace

int32_t IG_load_file(const QString& path, int32_t& handle) {
    static LimitSetter limit;
    begin();
    // A missing path or a directory fails before any reader is made.
    if (!QFileInfo(path).isFile()) return fail(IGE_FILE_CANT_BE_OPENED, "File not found: " + path);
    QImageReader reader(path);
    // The content, not the suffix, picks the reader, so a PNG named .jpg is read as PNG.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();  // empty once the read is done
    QImage img;
    QString earlyEnd;
    // Only the JPEG reader is watched for warnings; short files in the other formats are caught by
    // CheckFileEnd below.
    if (format == "jpeg") {
        EarlyEndWarnings warnings;
        img = reader.read();
        earlyEnd = warnings.text();
    } else {
        img = reader.read();
    }
    if (img.isNull()) {
        // An unrecognised format gives IGE_FORMAT_NOT_SUPPORTED; any other failure, such as a
        // damaged file, gives IGE_READ_FAILED.
        bool unknown = reader.error() == QImageReader::UnsupportedFormatError;
        return fail(unknown ? IGE_FORMAT_NOT_SUPPORTED : IGE_READ_FAILED, reader.errorString());
    }
    // A file cut short is refused like one the reader cannot read, never
    // shown with rows that are not in it.
    if (!earlyEnd.isEmpty()) return fail(IGE_READ_FAILED, earlyEnd);
    // Whole and Unknown both let the load go on with the reader's picture; only Short and Misread
    // refuse it.
    const FileEnd fileEnd = CheckFileEnd(path, format, img.size());
    if (fileEnd == FileEnd::Short)
        return fail(IGE_READ_FAILED, "The file ends before the last row of its picture: " + path);
    if (fileEnd == FileEnd::Misread)
        return fail(IGE_READ_FAILED, "The reader takes pixels from text that is not the picture's: " + path);
    KitImage k = normalise(img);
    // normalise's conversion yields a null image when it cannot allocate the new pixels.
    if (k.pixels.isNull()) return fail(IGE_OUT_OF_MEMORY, "Not enough memory for the image");
    handle = store(std::move(k));
    return done();
}

int32_t IG_image_is_valid(int32_t handle) {
    begin();
    const KitImage* k = find(handle);
    return k && !k->pixels.isNull() ? 1 : 0;
}

// Without begin(), the previous call's errors stay. QImageReader::size() reads only the header;
// when it cannot tell, the size is invalid and both sides come back -1.
void IG_file_dimensions_get(const QString& path, int32_t& width, int32_t& height) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    width = size.isValid() ? size.width() : -1;
    height = size.isValid() ? size.height() : -1;
}

int32_t IG_image_dimensions_get(int32_t handle, int32_t& width, int32_t& height, int32_t& bitsPerPixel) {
    begin();
    const KitImage* k = find(handle);
    if (!k) return fail(IGE_INVALID_IMAGE, "Invalid image handle");
    width = k->pixels.width();
    height = k->pixels.height();
    bitsPerPixel = k->bits;
    return done();
}

int32_t IG_DIB_area_get(int32_t handle, const Rect& rect, uint8_t* buffer, size_t bufferBytes, int32_t format) {
    begin();
    const KitImage* k = find(handle);
    if (!k) return fail(IGE_INVALID_IMAGE, "Invalid image handle");
    // All checks run before any byte is written, so a refused call leaves buffer untouched.
    if (format != IG_DIB_AREA_DIB || !buffer || !rectInside(*k, rect) || bufferBytes < areaBytes(*k, rect))
        return fail(IGE_INVALID_ARGUMENT, "Area does not fit the image or the buffer");
    bool colour = k->pixels.format() == QImage::Format_RGB888;
    size_t w = size_t(rect.right - rect.left + 1);
    uint8_t* out = buffer;
    // Rows go top-down with no padding, w pixels each, the same layout IG_DIB_area_set reads and
    // areaBytes counts.
    for (int32_t y = rect.top; y <= rect.bottom; ++y) {
        const uint8_t* row = k->pixels.constScanLine(y);
        if (colour) {
            const uint8_t* p = row + size_t(rect.left) * 3;
            for (size_t x = 0; x < w; ++x, p += 3, out += 3) {
                // Stored red, green, blue leave as blue, green, red.
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
            }
        } else {
            std::memcpy(out, row + rect.left, w);
            out += w;
        }
    }
    return done();
}

int32_t IG_image_create_DIB_ex(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t, int32_t,
                               int32_t& handle) {
    begin();
    // Any other depth is refused, so created images are always RGB888.
    if (width < 1 || height < 1 || bitsPerPixel != 24)
        return fail(IGE_INVALID_ARGUMENT, "Only 24-bit images of at least one pixel are made");
    KitImage k;
    k.pixels = QImage(width, height, QImage::Format_RGB888);
    if (k.pixels.isNull()) return fail(IGE_OUT_OF_MEMORY, "Not enough memory for the image");
    // A new QImage's memory is uninitialised; filling it gives the black the header promises.
    k.pixels.fill(Qt::black);
    handle = store(std::move(k));
    return done();
}

int32_t IG_DIB_area_set(int32_t handle, const Rect& rect, const uint8_t* buffer, size_t bufferBytes,
                        int32_t format) {
    begin();
    KitImage* k = find(handle);
    if (!k) return fail(IGE_INVALID_IMAGE, "Invalid image handle");
    if (format != IG_DIB_AREA_DIB || !buffer || !rectInside(*k, rect) || bufferBytes < areaBytes(*k, rect))
        return fail(IGE_INVALID_ARGUMENT, "Area does not fit the image or the buffer");
    // Without this, the cached bitmap would still show the old pixels.
    k->dib.clear();
    bool colour = k->pixels.format() == QImage::Format_RGB888;
    size_t w = size_t(rect.right - rect.left + 1);
    const uint8_t* in = buffer;
    for (int32_t y = rect.top; y <= rect.bottom; ++y) {
        uint8_t* row = k->pixels.scanLine(y);
        if (colour) {
            uint8_t* p = row + size_t(rect.left) * 3;
            for (size_t x = 0; x < w; ++x, p += 3, in += 3) {
                p[0] = in[2];
                p[1] = in[1];
                p[2] = in[0];
            }
        } else {
            std::memcpy(row + rect.left, in, w);
            in += w;
        }
    }
    return done();
}

int32_t IG_image_control_set(int32_t option, int32_t value) {
    begin();
    // Any option number is stored; saving reads only quality and save type.
    controls[option] = value;
    return done();
}

int32_t IG_save_file(int32_t handle, const QString& path, int32_t) {
    begin();
    const KitImage* k = find(handle);
    if (!k) return fail(IGE_INVALID_IMAGE, "Invalid image handle");
    // Only the path's suffix picks the writer; the format argument is not read.
    QByteArray fmt = writerFormat(path);
    if (fmt.isEmpty()) return fail(IGE_FORMAT_NOT_SUPPORTED, "No writer for the format of " + path);
    // Qt's image writers do not check their writes' counts: the picture is
    // formed in memory and goes to the file through the checked path.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, fmt);
    if (fmt == "jpeg") applyJpegOptions(writer);
    if (!writer.write(k->pixels)) return fail(IGE_WRITE_FAILED, writer.errorString());
    // The file is opened only after the picture has fully encoded, so a writer failure never
    // touches it.
    WholeFile file(path);
    if (!file.open()) return fail(IGE_FILE_CANT_BE_OPENED, file.errorString());
    if (!file.write(encoded.data()) || !file.commit()) return fail(IGE_WRITE_FAILED, file.errorString());
    return done();
}

int32_t IG_clipboard_copy(int32_t handle, const Rect& rect) {
    begin();
    const KitImage* k = find(handle);
    if (!k) return fail(IGE_INVALID_IMAGE, "Invalid image handle");
    if (!rectInside(*k, rect)) return fail(IGE_INVALID_ARGUMENT, "Area does not fit the image");
    // QGuiApplication::clipboard() needs a QGuiApplication; under a plain QCoreApplication, as in
    // a headless run, the call is refused here.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return fail(IGE_NO_CLIPBOARD, "No clipboard without a graphical session");
    QImage part = k->pixels.copy(rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1);
    QGuiApplication::clipboard()->setImage(part);
    return done();
}

int32_t IG_clipboard_paste_available(int32_t& available) {
    begin();
    // Set before the check, so a failed call still reports 0.
    available = 0;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return fail(IGE_NO_CLIPBOARD, "No clipboard without a graphical session");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    available = data && data->hasImage() ? 1 : 0;
    return done();
}

int32_t IG_clipboard_paste(int32_t& handle) {
    begin();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return fail(IGE_NO_CLIPBOARD, "No clipboard without a graphical session");
    const QImage img = QGuiApplication::clipboard()->image();
    // An empty clipboard, or one holding no picture, gives a null QImage.
    if (img.isNull()) return fail(IGE_INVALID_ARGUMENT, "No picture on the clipboard");
    // Same layout rule as a load: a grey picture becomes one byte a pixel, any other becomes
    // 24-bit.
    KitImage k = normalise(img);
    if (k.pixels.isNull()) return fail(IGE_OUT_OF_MEMORY, "Not enough memory for the image");
    handle = store(std::move(k));
    return done();
}

int32_t IG_image_resolution_get(int32_t handle, int32_t& xNumerator, int32_t& xDenominator, int32_t& yNumerator,
                                int32_t& yDenominator, int32_t& unit) {
    begin();
    const KitImage* k = find(handle);
    if (!k) return fail(IGE_INVALID_IMAGE, "Invalid image handle");
    // Dots per inch, as most files keep it.
    xNumerator = int32_t(std::lround(k->pixels.dotsPerMeterX() * 0.0254));
    yNumerator = int32_t(std::lround(k->pixels.dotsPerMeterY() * 0.0254));
    xDenominator = yDenominator = 1;
    unit = 2;
    return done();
}

int32_t IG_print_page(int32_t handle, QPagedPaintDevice* device, int32_t, int32_t, int32_t) {
    begin();
    const KitImage* k = find(handle);
    if (!k) return fail(IGE_INVALID_IMAGE, "Invalid image handle");
    if (!device) return fail(IGE_INVALID_ARGUMENT, "No printer");
    QPainter painter;
    if (!painter.begin(device)) return fail(IGE_PRINT_FAILED, "The printer cannot be opened");
    QRect page = painter.viewport();
    // A 2000x1000 image on a 4800x6400 viewport scales to 4800x2400 and is placed (6400 - 2400) /
    // 2 = 2000 pixels down, leaving equal margins. The last three arguments are not read.
    QSize size = k->pixels.size().scaled(page.size(), Qt::KeepAspectRatio);
    QRect target(page.x() + (page.width() - size.width()) / 2, page.y() + (page.height() - size.height()) / 2,
                 size.width(), size.height());
    painter.drawImage(target, k->pixels);
    // end() reports whether painting to the device finished.
    if (!painter.end()) return fail(IGE_PRINT_FAILED, "The page could not be printed");
    return done();
}

int32_t IG_info_get(const QString& path, int32_t& format, int32_t& compression, BitmapInfoHeader& header) {
    begin();
    if (!QFileInfo(path).isFile()) return fail(IGE_FILE_CANT_BE_OPENED, "File not found: " + path);
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QSize size = reader.size();
    if (!reader.canRead() || !size.isValid()) return fail(IGE_FORMAT_NOT_SUPPORTED, reader.errorString());
    const QList<QByteArray> known = QImageReader::supportedImageFormats();
    // The format number is the reader's format's 1-based place in the list Qt returns. A format
    // missing from the list gets indexOf's -1, so 0, and is then given the number one past the
    // list.
    format = int32_t(known.indexOf(reader.format())) + 1;
    if (format < 1) format = int32_t(known.size()) + 1;
    compression = 0;
    header = BitmapInfoHeader{};
    header.biWidth = size.width();
    header.biHeight = size.height();
    QImage::Format f = reader.imageFormat();
    // Derived from the reader's pixel format, e.g. 8 for Indexed8; 24 when the header gives none.
    header.biBitCount = uint16_t(f == QImage::Format_Invalid ? 24 : QImage::toPixelFormat(f).bitsPerPixel());
    return done();
}

// Without begin(), it returns the count the previous call left.
int32_t IG_error_check() { return int32_t(errors.size()); }

int32_t IG_error_get(int32_t index, QString& text, int32_t& line, int32_t& code, int32_t& value1,
                     int32_t& value2) {
    // An index with no record returns 1 and leaves the outputs as they were.
    if (index < 0 || size_t(index) >= errors.size()) return 1;
    text = errors[size_t(index)].text;
    line = 0;
    code = errors[size_t(index)].code;
    value1 = value2 = 0;
    return 0;
}

int32_t IG_image_delete(int32_t handle) {
    begin();
    // erase returns how many entries it removed: 0 for an unknown handle. The image's cached
    // bitmap goes with it.
    if (!images.erase(handle)) return fail(IGE_INVALID_IMAGE, "Invalid image handle");
    return done();
}

int32_t IG_device_rect_set(int32_t handle, const Rect& rect) {
    begin();
    KitImage* k = find(handle);
    if (!k) return fail(IGE_INVALID_IMAGE, "Invalid image handle");
    // Only an inverted rectangle is refused; one lying partly or wholly off the target is kept,
    // and drawing clips it.
    if (rect.left > rect.right || rect.top > rect.bottom) return fail(IGE_INVALID_ARGUMENT, "Empty rectangle");
    k->deviceRect = rect;
    return done();
}

int32_t IG_display_image(int32_t handle, int32_t target) {
    begin();
    const KitImage* k = find(handle);
    if (!k) return fail(IGE_INVALID_IMAGE, "Invalid image handle");
    int32_t w = 0, h = 0;
    // A target of 0 is never locked.
    uint32_t* p = target ? kdtLockPixels(target, &w, &h) : nullptr;
    if (!p) return fail(IGE_INVALID_ARGUMENT, "Invalid device context");
    // With a zero-sized target nothing is drawn, but the unlock below still runs because the lock
    // succeeded.
    if (w > 0 && h > 0) {
        // Wraps the locked pixels in place, 4 bytes a pixel with no row padding, so the painter
        // writes straight into the target.
        QImage device(reinterpret_cast<uchar*>(p), w, h, w * 4, QImage::Format_RGB32);
        // The painter lives only inside this block, so it has finished writing before
        // kdtUnlockPixels runs.
        QPainter painter(&device);
        const Rect r = k->deviceRect.value_or(Rect{0, 0, k->pixels.width() - 1, k->pixels.height() - 1});
        painter.drawImage(QRect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1), k->pixels);
    }
    kdtUnlockPixels();
    return done();
}

int32_t IG_image_DIB_pntr_get(int32_t handle, const void*& dib) {
    begin();
    KitImage* k = find(handle);
    if (!k) return fail(IGE_INVALID_IMAGE, "Invalid image handle");
    // Built on first request and then reused until IG_DIB_area_set clears it.
    if (k->dib.empty()) buildDib(*k);
    dib = k->dib.data();
    return done();
}

int ImageCount() { return int(images.size()); }

}  // namespace ImagingKit
