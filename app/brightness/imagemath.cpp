/*
 * Builds a new grey image from two open documents, either by one of eight pixel operations
 * (ImageMath) or by mixing them through a third mask image (ImageMask). Each Apply first checks
 * that the documents are still open and have matching sizes. It then copies their floating-point
 * planes and computes the result plane. Only after that does it create a new document, copy
 * document A into it, replace the plane, set the caption and display it. A refusal or a failing
 * library call therefore returns 0 before any document exists.
 */
#include "imagemath.h"

#include <cmath>

#include "binder/binder.h"
#include "document/convolutions.h"
#include "document/docmanagement.h"
#include "document/documenttypes.h"
#include "document/mdidoc.h"
#include "document/procerror.h"
#include "error/korerror.h"
#include "ui/ui.h"

namespace ImageMath {
namespace {

constexpr const char* kKor32fp = "libkor32fp.so";
// Entry points of the floating-point library, bound by name. As used below, each call writes its
// result into its first array, or into the last array for fpMerge, and returns 0 on success.
const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpAddArrays{kKor32fp, "fpAddArrays"};
const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpMultArrays{kKor32fp, "fpMultArrays"};
const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpDivArrays{kKor32fp, "fpDivArrays"};
const binder::Export<int32_t(SAFEARRAY**, float)> fpMultConst{kKor32fp, "fpMultConst"};
const binder::Export<int32_t(float, SAFEARRAY**, float, SAFEARRAY**, float, SAFEARRAY**)> fpMerge{kKor32fp, "fpMerge"};

// The fpDivArrays status that reports zero divisors in B. ComputePlane treats it as success.
constexpr int32_t kDivideByZero = 7;

const QString kSelectTwo = QStringLiteral("You must select two images...");
const QString kDifferentSizes = QStringLiteral("Images are of different sizes");

struct Names {
    const char* caption;  // between "[n]" and "[a]"
    const char* between;  // between "[a]" and "[b]"
    const char* history;
};
constexpr Names kNames[] = {
    {" Added: ", " + ", "Added "},
    {" Subtracted: ", " - ", "Subtracted "},
    {" Multiplied: ", " * ", "Multiplied by "},
    {" Divided: ", " / ", "Divided by "},
    {" Merged: ", " & ", "Merged with "},
    {" Averaged: ", " & ", "Averaged with "},
    {" Absolute difference: ", " & ", "Absolute difference with "},
    {": ", " Convolved with ", "Convolved with "},
};

// A failing library call: its status text, and nothing is made.
bool failed(int32_t status) {
    // Any nonzero status is shown in a message box with its library text, and the caller then
    // returns an empty plane.
    if (status == 0) return false;
    Ui::get().msgBox(KOR::FPStatusText(status), Ui::Exclamation,
                     QStringLiteral("KOR for Windows: ImageMath"));
    return true;
}

// The difference is taken in double, so two finite floats can give a result beyond float range.
// Only that case throws. For example, 3e38 and -3e38 differ by 6e38, which becomes infinity as a
// float. An infinite input simply passes through.
void absoluteDifference(VBArray<float>& P, const VBArray<float>& Q) {
    float* p = P.data();
    const float* q = Q.data();
    for (size_t i = 0, n = P.size(); i < n; ++i) {
        const float d = float(std::fabs(double(p[i]) - double(q[i])));
        if (std::isinf(d) && std::isfinite(p[i]) && std::isfinite(q[i]))
            throw KorError::standard(6, "mdiImageMath.cmdOK_Click");
        p[i] = d;
    }
}

// For example, 12 gives "[12]".
QString numbered(int32_t n) { return QStringLiteral("[") + QString::number(n) + QStringLiteral("]"); }

}  // namespace

void Advise(const QString& text) {
    Ui::get().msgBox(text, Ui::OKOnly, QStringLiteral("Korvane advisory."));
}

VBArray<float> ComputePlane(VBArray<float>& A, VBArray<float>& B, int16_t op, const MergeCoefficients& k) {
    VBArray<float> P = A, Q = B;
    int32_t status = 0;
    switch (op) {
    case Plus:
        status = fpAddArrays(P.ppsa(), Q.ppsa());
        break;
    case Minus:
        // Subtraction is done as B × -1 and then A + B. The negation is written into Q.
        status = fpMultConst(Q.ppsa(), -1.0f);
        if (status == 0) status = fpAddArrays(P.ppsa(), Q.ppsa());
        break;
    case Multiply:
        status = fpMultArrays(P.ppsa(), Q.ppsa());
        break;
    case Divide:
        // Pixels where B is 0 keep A's value; the status saying so is no failure.
        status = fpDivArrays(P.ppsa(), Q.ppsa());
        if (status == kDivideByZero) status = 0;
        break;
    case Merge:
        status = fpMerge(k.a, P.ppsa(), k.b, Q.ppsa(), k.c, P.ppsa());
        break;
    case Average:
        status = fpAddArrays(P.ppsa(), Q.ppsa());
        // The average is (A + B) × 0.5, and the halving runs only after a successful add.
        if (status == 0) status = fpMultConst(P.ppsa(), 0.5f);
        break;
    case AbsDiff:
        absoluteDifference(P, Q);
        break;
    case Convolve: {
        double sum = 0;
        // The kernel is summed in double. A kernel that sums to zero is refused with an advisory
        // and an empty plane, so the library is never called.
        for (float v : Q.vec()) sum += v;
        if (sum == 0) {
            Advise(QStringLiteral("The kernel image (B) sums to zero and cannot be used to convolve."));
            return {};
        }
        Convolutions::ConvolveWithKernal(P, Q, &status);
        break;
    }
    default:
        // An op outside Plus..Convolve throws before any library call.
        throw KorError::standard(9, "mdiImageMath.cmdOK_Click");
    }
    if (failed(status)) return {};
    return P;
}

int16_t Apply(const DocHandle& A, const DocHandle& B, int16_t op, const MergeCoefficients& k) {
    mdiDoc* a = A.get();
    mdiDoc* b = B.get();
    if (!a || !b) {
        Advise(kSelectTwo);
        return 0;
    }
    // Convolve skips the size check because B is the kernel and may be smaller than A.
    if (op != Convolve && (a->ImageWidth != b->ImageWidth || a->ImageHeight != b->ImageHeight)) {
        Advise(kDifferentSizes);
        return 0;
    }
    VBArray<float> P, Q;
    {
        // The busy cursor lasts only while the planes are copied and computed.
        BusyCursor hourglass;
        a->CopyFromFPDImage(P);
        b->CopyFromFPDImage(Q);
        P = ComputePlane(P, Q, op, k);
    }
    // An empty plane means the refusal or error message has already been shown.
    if (P.empty()) return 0;

    // CreateNewDocument gives no result of its own. An unchanged DocCounter means no document was
    // made.
    const int32_t before = DocManagement::DocCounter;
    DocManagement::CreateNewDocument(a->ImageWidth, a->ImageHeight, 0, itImageFrame);
    if (DocManagement::DocCounter == before) return 0;
    const int16_t slot = DocManagement::CurrentDoc;
    // The new document starts as a full copy of A, and only its plane is replaced after that.
    DocManagement::CopyDocument(A.slot(), slot);
    mdiDoc& made = DocManagement::Docs(slot);
    made.CopyToFPDImage(P);
    if (op == AbsDiff) made.ClearHistory();
    // kNames is indexed by op in enum order. For example, Plus with new document 5, A 2 and B 3
    // gives the caption "[5] Added: [2] + [3]" and the HISTORY line "Added " followed by B's file
    // name.
    const Names& n = kNames[op];
    made.SetCaption(numbered(made.Number) + QString::fromLatin1(n.caption) + numbered(a->Number) +
                    QString::fromLatin1(n.between) + numbered(b->Number));
    made.AddFITSHistory(QString::fromLatin1(n.history) + b->FileName);
    made.DisplayImage(true, false, false, 0, 0);
    return slot;
}

}  // namespace ImageMath

namespace ImageMask {

// The result is written back into Mask. For example, a weight of 0.25 with A 100 and B 200 gives
// 0.75 × 200 + 0.25 × 100 = 175.
void MixPlanes(const VBArray<float>& A, const VBArray<float>& B, VBArray<float>& Mask) {
    const float* a = A.data();
    const float* b = B.data();
    float* m = Mask.data();
    for (size_t i = 0, n = Mask.size(); i < n; ++i) {
        float w = m[i];
        // A NaN weight fails the comparison and becomes 0, so B is taken unchanged.
        if (!(w >= 0)) w = 0;
        if (w > 1) w = 1;
        const float rest = float(1.0 - double(w));
        m[i] = float(double(rest) * b[i] + double(w) * a[i]);
    }
}

int16_t Apply(const DocHandle& A, const DocHandle& B, const DocHandle& Mask) {
    mdiDoc* a = A.get();
    mdiDoc* b = B.get();
    mdiDoc* m = Mask.get();
    if (!a || !b || !m) {
        ImageMath::Advise(QStringLiteral("You must select three images..."));
        return 0;
    }
    if (a->ImageWidth != b->ImageWidth || a->ImageHeight != b->ImageHeight || a->ImageWidth != m->ImageWidth ||
        a->ImageHeight != m->ImageHeight) {
        ImageMath::Advise(QStringLiteral("Images are of different sizes"));
        return 0;
    }
    VBArray<float> PA, PB, PM;
    {
        BusyCursor hourglass;
        a->CopyFromFPDImage(PA);
        b->CopyFromFPDImage(PB);
        m->CopyFromFPDImage(PM);
        MixPlanes(PA, PB, PM);
    }
    int16_t slot = 0;
    // The new instance takes A's image type. A slot of 0, or a slot with no document, means
    // nothing was made.
    DocManagement::CreateNewInstance(slot, a->ImageType);
    if (slot == 0 || !DocManagement::DocOrNull(slot)) return 0;
    DocManagement::CopyDocument(A.slot(), slot);
    mdiDoc& made = DocManagement::Docs(slot);
    made.CopyToFPDImage(PM);
    made.SetCaption(QStringLiteral("[%1] Masked: [%2] & [%3]").arg(made.Number).arg(a->Number).arg(b->Number));
    made.DisplayImage(true, false, false, 0, 0);
    return slot;
}

}  // namespace ImageMask
