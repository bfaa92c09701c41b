/*
 * Reads five camera file formats into the shared staging record KOR::CCDImage, and installs these
 * readers, together with LoadZT900, into FormatReaders. Each reader sets the size fields, camera
 * identity, Bitpix and file time, and leaves float pixels in FPDImage. The pixels come either
 * straight from a library export or from an int32 array converted by stageIntegers. Most reader
 * bodies run inside guarded, which turns a KorError or allocation failure into a reported run-time
 * error and a false result. LoadSBIG first checks the file kind outside guarded.
 */
#include "fileio/cameraformats.h"

#include <QFile>
#include <QFileInfo>
#include <new>

#include "error/korerror.h"
#include "fileio/cameraexports.h"
#include "fileio/camerasupport.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/sbigheader.h"
#include "fileio/zt900.h"
#include "settings/cameras.h"

namespace FileIO {
namespace {

// SBIG pixel data begins at this byte offset, after the header.
constexpr qint64 kSBIGHeaderBytes = 2048;

void setSize(int16_t width, int16_t height) {
    CCDImageRecord& r = KOR::CCDImage;
    r.ImageWidth = width;
    r.ImageHeight = height;
    // Xmax and Ymax are last indices, one less than the width and height.
    r.Xmax = int16_t(width - 1);
    r.Ymax = int16_t(height - 1);
}

int16_t lastCameraIndex() {
    // With no camera configured this throws error 9. Otherwise it returns the last camera's index.
    if (KOR::Cameras.empty()) throw KorError::standard(9, "FileIO");
    return int16_t(KOR::Cameras.size() - 1);
}

// The integers into FPDImage (the conversion's status is not looked at).
void stageIntegers(VBArray<int32_t>& pixels) {
    CCDImageRecord& r = KOR::CCDImage;
    // FPDImage is sized from the record's current Xmax and Ymax, so setSize must run before this
    // call.
    r.FPDImage.redim2(0, r.Xmax, 0, r.Ymax);
    Exports::fpCopyLong2Single(pixels.ppsa(), r.FPDImage.ppsa());
}

QByteArray libraryPath(const QString& path) { return path.toUtf8(); }

// Runs a reader's body; a run-time error ends it with the error message.
template <typename Body>
bool guarded(Body body) {
    try {
        return body();
    } catch (const KorError& e) {
        // A reported error makes the reader return false. Exceptions of any other type pass
        // through.
        Camera::ReportRunTimeError(e);
    } catch (const std::bad_alloc&) {
        Camera::ReportRunTimeError(KorError::standard(7, "FileIO"));
    }
    return false;
}

void readFailedMessage(const QString& path) {
    Camera::ReaderMessage(QStringLiteral("An error occurred while reading the file ") + path, false);
}

// The plain rows after the header, one row per read.
void readPlainSBIG(const QString& path, VBArray<int32_t>& pixels) {
    const CCDImageRecord& r = KOR::CCDImage;
    QFile f(path);
    // A failed open or seek raises error 53, and a short row raises error 62.
    if (!f.open(QIODevice::ReadOnly) || !f.seek(kSBIGHeaderBytes)) throw KorError::standard(53, "LoadSBIG");
    const int width = r.Xmax + 1;
    QByteArray row(2 * width, 0);
    for (int y = 0; y <= r.Ymax; ++y) {
        if (f.read(row.data(), row.size()) != row.size()) throw KorError::standard(62, "LoadSBIG");
        const auto* b = reinterpret_cast<const uint8_t*>(row.constData());
        int32_t* out = &pixels(0, y);
        // Each pixel is two bytes, low byte first. For example, bytes 52 and 18 give 52 + 256 × 18
        // = 4660.
        for (int x = 0; x < width; ++x) out[x] = int32_t(b[2 * x]) + 256 * int32_t(b[2 * x + 1]);
    }
}

}  // namespace

void InstallCameraReaders() {
    FormatReaders.LoadZT900 = LoadZT900;
    FormatReaders.LoadST4 = LoadST4;
    FormatReaders.LoadSBIG = LoadSBIG;
    FormatReaders.LoadLNX = LoadLNX;
    FormatReaders.LoadMX5 = LoadMX5;
    FormatReaders.LoadPDS = LoadPDS;
}

bool LoadLNX() {
    return guarded([] {
        CCDImageRecord& r = KOR::CCDImage;
        setSize(192, 165);
        Camera::IdentifyBySize();
        r.Bitpix = 12;
        r.FPDImage.redim2(0, 191, 0, 164);
        int32_t status = Exports::fpRead12(libraryPath(r.FileName).constData(), r.FPDImage.ppsa());
        // A nonzero status from the library is reported, and the reader fails before the file time
        // is read.
        if (status != 0) {
            ReportFPError(status);
            return false;
        }
        Camera::DateTimeFromFile(r.FileName);
        Exports::fpMirY(r.FPDImage.ppsa());
        return true;
    });
}

bool LoadMX5() {
    return guarded([] {
        constexpr int kWidth = 510, kHeight = 290, kBytes = 2 * kWidth * kHeight;
        CCDImageRecord& r = KOR::CCDImage;
        setSize(kWidth, kHeight);
        Camera::IdentifyBySize();
        r.Bitpix = 16;
        r.FPDImage.redim2(0, r.Xmax, 0, r.Ymax);
        QFileInfo fi(r.FileName);
        if (!fi.isFile()) throw KorError::standard(53, "LoadMX5");
        // Bytes past the image are never used, so only the image's are read.
        if (fi.size() < kBytes) throw KorError::standard(9, "LoadMX5");
        VBArray<uint8_t> buffer(0, kBytes - 1);
        int32_t status = Exports::saReadBytes(libraryPath(r.FileName).constData(), kBytes, buffer.ppsa());
        if (status != 0) {
            ReportFPError(status);
            return false;
        }
        Camera::DateTimeFromFile(r.FileName);
        const uint8_t* b = buffer.data();
        float* out = r.FPDImage.data();
        // The two-byte pixels, low byte first, fill FPDImage in buffer order.
        for (int i = 0; i < kWidth * kHeight; ++i) out[i] = float(b[2 * i] + 256 * b[2 * i + 1]);
        return true;
    });
}

bool LoadPDS() {
    return guarded([] {
        CCDImageRecord& r = KOR::CCDImage;
        VBArray<int32_t> pixels(0, 799, 0, 799);
        // A result of -1 means the read failed. setSize comes afterwards, so a failed read leaves
        // the record's size unchanged.
        if (Exports::Get_PDS(libraryPath(r.FileName).constData(), pixels.data()) == -1) {
            readFailedMessage(r.FileName);
            return false;
        }
        setSize(800, 800);
        r.Bitpix = 8;
        r.PixelWidth = 1.0f;
        r.PixelHeight = 1.0f;
        r.AspectRatio = 1.0f;
        // The camera is set to the last configured one, which throws when there is none.
        r.CameraType = lastCameraIndex();
        r.PixelSizeSet = false;
        Camera::DateTimeFromFile(r.FileName);
        stageIntegers(pixels);
        return true;
    });
}

bool LoadST4() {
    return guarded([] {
        CCDImageRecord& r = KOR::CCDImage;
        VBArray<int32_t> pixels(0, 191, 0, 164);
        // The export is given the last indices 191 and 164, not the width and height.
        if (Exports::Get_ST4(libraryPath(r.FileName).constData(), pixels.data(), 191, 164) == -1) {
            readFailedMessage(r.FileName);
            return false;
        }
        setSize(192, 165);
        r.Bitpix = 8;
        Camera::IdentifyByNamePrefix(QStringLiteral("ST4"));
        Camera::DateTimeFromFile(r.FileName);
        stageIntegers(pixels);
        return true;
    });
}

bool LoadSBIG() {
    CCDImageRecord& r = KOR::CCDImage;
    const int16_t kind = SBIGCheck(r.FileName, 1);
    // A negative kind from SBIGCheck fails at once, without the guarded error reporting. Kind 1 is
    // read as compressed, and kind 0 as plain rows.
    if (kind < 0) return false;
    return guarded([kind] {
        CCDImageRecord& r = KOR::CCDImage;
        if (r.Xmax < 0 || r.Ymax < 0) throw KorError::standard(9, "LoadSBIG");
        // The sizes come from the header: the file must hold that many rows
        // before anything that size is made (a compressed row takes at least
        // its count, its first pixel and a byte for every further pixel).
        const qint64 width = r.Xmax + 1, height = r.Ymax + 1;
        const qint64 length = QFileInfo(r.FileName).size();
        // For example, width 100 and height 50 need 2048 + 50 × 103 = 7198 bytes for kind 1, and
        // 2048 + 50 × 200 = 12048 for kind 0.
        const qint64 least = kSBIGHeaderBytes + height * (kind == 1 ? width + 3 : 2 * width);
        const QString corrupt = QStringLiteral("File error or non-compliant SBIG format in ") + r.FileName +
                                QStringLiteral(", unable to read successfully");
        if (length < least) {
            // A short plain file throws error 62, which guarded reports. A short compressed file
            // shows the corrupt-file message instead.
            if (kind == 0) throw KorError::standard(62, "LoadSBIG");
            Camera::ReaderMessage(corrupt, true);
            return false;
        }
        VBArray<int32_t> pixels(0, r.Xmax, 0, r.Ymax);
        bool ok = true;
        if (kind == 1) {
            int16_t status = Exports::Get_SBIG(libraryPath(r.FileName).constData(), pixels.data(), r.Xmax, r.Ymax);
            if (status == -2) Camera::ReaderMessage(corrupt, true);
            // Statuses -1 and -2 mark failure, and only -2 shows the message. The pixel values are
            // converted by SBIGPixelValue only after a successful read.
            ok = status != -1 && status != -2;
        } else {
            readPlainSBIG(r.FileName, pixels);
        }
        if (ok)
            for (int32_t& v : pixels.vec()) v = SBIGPixelValue(v);
        stageIntegers(pixels);
        return ok;
    });
}

}  // namespace FileIO
