#include "fileio/fitsload.h"

#include <initializer_list>
#include <limits>
#include <new>
#include <vector>

#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "fileio/fitsbridge.h"
#include "fileio/fitscheck.h"
#include "fileio/fitserror.h"
#include "fileio/planesource.h"
#include "ui/ui.h"

namespace FileIO {
namespace {

constexpr int32_t TFLOAT = 42;

// The planes of the file, each in one call: one plane of a 2-axis image, or
// the planes along the third axis of a colour image. Every plane is read
// whatever the others' outcome, as one read of the whole cube converts every
// value it can; the first failure is the answer. An integer image's pixels
// equal to its BLANK are undefined and read as NaN; a floating-point image
// is read with no null check, so its infinities and tiny values stay as the
// file holds them.
int32_t readPlanes(const QString& path, std::initializer_list<VBArray<float>*> planes, int axes) {
    VBArray<int32_t> first(0, axes - 1);
    first.fill(1);
    size_t total = 0;
    for (const VBArray<float>* p : planes) total += p->size();
    if (total > size_t(std::numeric_limits<int32_t>::max())) throw KorError::standard(6);
    int32_t fptr = 0, status = 0, anyNul = 0;
    float nul = 0;
    const QByteArray p = path.toUtf8();
    FITSIO::FITSOpenFile(&fptr, p.constData(), 0, &status);
    int32_t bitpix = 0, typeStatus = status;
    FITSIO::FITSGetImgType(fptr, &bitpix, &typeStatus);
    if (typeStatus == 0 && bitpix > 0) nul = std::numeric_limits<float>::quiet_NaN();
    int32_t answer = status;
    int k = 0;
    for (VBArray<float>* plane : planes) {
        if (status != 0) break;
        if (axes == 3) first(2) = ++k;
        int32_t planeStatus = 0;
        FITSIO::FITSReadPix(fptr, TFLOAT, first.ppsa(), int32_t(plane->size()), &nul, plane->ppsa(), &anyNul,
                            &planeStatus);
        if (answer == 0) answer = planeStatus;
    }
    FITSIO::FITSCloseFile(fptr, &status);
    if (answer != 0 || status != 0) {
        // What a failed read leaves in a plane is whatever the library's
        // buffers held: the planes take what the file holds, and zeros.
        int index = 0;
        for (VBArray<float>* plane : planes) PlaneSource::ReadWhatIsThere(path, index++, *plane);
    }
    return answer != 0 ? answer : status;
}

}  // namespace

void ReportLoadError(const QString& title) {
    int number = 0;
    QString description;
    try {
        throw;
    } catch (const KorError& e) {
        number = e.number();
        description = QString::fromStdString(e.description());
    } catch (const std::bad_alloc&) {
        number = 7;
        description = QString::fromStdString(KorError::standardDescription(7));
    } catch (const std::exception& e) {
        number = 5;
        description = QString::fromUtf8(e.what());
    }
    Ui::get().msgBox(QStringLiteral("Error number %1 occurred.").arg(number) + description, Ui::Exclamation, title);
}

int16_t GetFITSAxisCount(const QString& Path) {
    try {
        int32_t fptr = 0, status = 0, naxis = 0;
        const QByteArray p = Path.toUtf8();
        FITSIO::FITSOpenFile(&fptr, p.constData(), 0, &status);
        FITSIO::FITSGetImgDim(fptr, &naxis, &status);
        if (status != 0) naxis = 0;
        VBArray<int32_t> axes(0, std::max(naxis, 0));
        FITSIO::FITSGetImgSize(fptr, naxis, axes.ppsa(), &status);
        FITSIO::FITSCloseFile(fptr, &status);
        if (status != 0) return 0;
        if (naxis == 3) return axes(2) != 1 ? 3 : 0;
        return int16_t(naxis);
    } catch (...) {
        ReportLoadError();
        return 0;
    }
}

namespace {

std::vector<VBArray<float>>& offered() {
    static std::vector<VBArray<float>> planes;
    return planes;
}

// Plane dimensioned 0..Xmax x 0..Ymax for the read that follows, from an
// offered plane of its size when there is one. An offered plane of that very
// shape keeps its values: the read writes every sample, and a failed read
// writes the file's and zeros (readPlanes). Any other plane is zeroed.
void sizePlane(VBArray<float>& Plane, int32_t Xmax, int32_t Ymax) {
    const size_t n = size_t(Xmax + 1) * size_t(Ymax + 1);
    std::vector<VBArray<float>>& o = offered();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it->size() == n) {
            Plane = std::move(*it);
            o.erase(it);
            if (Plane.dims() == 2 && Plane.lbound(1) == 0 && Plane.lbound(2) == 0 && Plane.ubound(1) == Xmax &&
                Plane.ubound(2) == Ymax)
                return;
            break;
        }
    Plane.redim2(0, Xmax, 0, Ymax);
}

// A load that ended in an error leaves its planes zeroed rather than holding
// an earlier frame's values.
void clearPlanes(std::initializer_list<VBArray<float>*> planes) {
    for (VBArray<float>* p : planes)
        if (!p->empty()) p->fill(0.0f);
}

}  // namespace

void OfferPlane(VBArray<float>&& Plane) {
    if (Plane.empty()) return;
    std::vector<VBArray<float>>& o = offered();
    if (o.size() >= 4) o.erase(o.begin());
    o.push_back(std::move(Plane));
}

void DropOfferedPlanes() {
    offered().clear();
    offered().shrink_to_fit();
}

bool LoadFITS() {
    CCDImageRecord& r = KOR::CCDImage;
    try {
        if (FITSPathTooLong(r.FileName) || FITScheck(r.FileName, 1) == -1) return false;
        sizePlane(r.FPDImage, r.Xmax, r.Ymax);
        return AcceptFITSReadStatus(readPlanes(r.FileName, {&r.FPDImage}, 2), r.FileName);
    } catch (...) {
        clearPlanes({&r.FPDImage});
        ReportLoadError();
        return false;
    }
}

bool LoadColorFITS(const QString& Path) {
    CCDImageRecord& r = KOR::CCDImage;
    try {
        r.FileName = Path;
        if (FITSPathTooLong(Path) || FITScheck(Path, 1) == -1) return false;
        // Planes follow one another along the third axis, each with x
        // fastest: each is read straight into its own plane.
        for (VBArray<float>* p : {&r.RedImage, &r.GrnImage, &r.BluImage}) sizePlane(*p, r.Xmax, r.Ymax);
        return AcceptFITSReadStatus(readPlanes(Path, {&r.RedImage, &r.GrnImage, &r.BluImage}, 3), Path);
    } catch (...) {
        clearPlanes({&r.RedImage, &r.GrnImage, &r.BluImage});
        ReportLoadError();
        return false;
    }
}

}  // namespace FileIO
