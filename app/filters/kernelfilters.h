// The Enhance menu's fixed neighbourhood filters and the result-document step
// the filter commands share. ApplyKernelFilter copies the current document's
// float plane, filters it and shows the result in a new document that is a
// full copy of the source; the source is not changed.
#pragma once
#include <QString>
#include <cstdint>

#include "safearray/vbarray.h"

class DocHandle;

namespace Filters {

// The filter number each of the fifteen menu items passes.
enum KernelFilter : int32_t {
    kfCrispen = 0,
    kfSharpen = 1,
    kfSmooth = 2,
    kfBlur = 3,
    kfBasRelief = 4,
    kfFreiChenEdge = 5,
    kfFreiChenLine = 6,
    kfFreiChenPoint = 7,
    kfFreiChenRipple = 8,
    kfEmboss5x5 = 9,
    kfEmboss3x3 = 10,
    kfGradient = 11,
    kfLaplacian = 12,
    kfPrewitt = 13,
    kfSobel = 14,
};

// The HISTORY text that names a filter ("Sharpening filter applied").
QString KernelHistoryText(KernelFilter FilterIndex);

// Filters the current document into a new document captioned
// "[new] <history text>: [source]". A failing library call shows its status
// text and makes no document; KorError 11 (a Frei & Chen divisor of 0) and 6
// (a finite neighbourhood overflowing) also end it before any document.
void ApplyKernelFilter(KernelFilter FilterIndex);

// The program's own kernels. Each writes Dest (of Source's bounds, lower
// bounds 0) only at pixels one pixel (two for the 5 x 5 emboss) inside every
// edge and leaves the rest as it was; nothing is clipped.
void BasRelief(const VBArray<float>& Source, VBArray<float>& Dest);
void FreiChenEdge(const VBArray<float>& Source, VBArray<float>& Dest);
void FreiChenLine(const VBArray<float>& Source, VBArray<float>& Dest);
void FreiChenPoint(const VBArray<float>& Source, VBArray<float>& Dest);
void FreiChenRipple(const VBArray<float>& Source, VBArray<float>& Dest);
void Emboss5x5(const VBArray<float>& Source, VBArray<float>& Dest);
void Emboss3x3(const VBArray<float>& Source, VBArray<float>& Dest);
void GradientKernel(const VBArray<float>& Source, VBArray<float>& Dest);
void LaplacianKernel(const VBArray<float>& Source, VBArray<float>& Dest);
void PrewittKernel(const VBArray<float>& Source, VBArray<float>& Dest);
void SobelKernel(const VBArray<float>& Source, VBArray<float>& Dest);

// The 3 x 3 noise filter of the noise window on the current document, into a
// new document "[new] Noise Filtered: [source]" with the HISTORY line
// "Noise filter applied, deviation = <Deviation>". False when the library
// failed (its status shown, no document made).
bool ApplyNoiseFilter(float Deviation);

// ---- Shared by the filter commands ----

// Shows a failing kor32fp status (titled "KOR for Windows: <procedure>");
// true when status is 0.
bool LibraryCallSucceeded(int32_t status, const char* procedure);

// A new document of the source's size as a full copy of the Source document
// with Result as its float plane, captioned
// "[new] <CaptionText><Separator>[source]", with one HISTORY line, shown; it
// becomes the current document. A source that has gone (before, or while the
// new window appears) leaves no new document and shows the handle's message
// ("Image [n] has been closed."); false then.
bool ShowFilteredDocument(const DocHandle& Source, const VBArray<float>& Result, const QString& CaptionText,
                          const QString& History, const QString& Separator = QStringLiteral(": "));

}  // namespace Filters
