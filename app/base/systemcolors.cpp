/*
 * Keeps the program's own colours in step with the kor32fp library's system-colour table for night
 * vision. SaveSystemColors must run first: it fills the global table and remembers the Qt palette
 * and the workspace brush, which RestoreSystemColors puts back. SetNightColors has the library
 * switch its table, then applyLibraryColors reads the table again and maps its entries onto the
 * application palette and the MDI area's background.
 */
#include "systemcolors.h"

#include <QApplication>
#include <QMdiArea>
#include <QPalette>
#include <optional>

#include "binder/binder.h"
#include "base/host.h"

namespace KOR {

VBArray<int32_t> SystemColors;

namespace {

const binder::Export<int32_t(SAFEARRAY**)> kfpSaveSystemColors{"libkor32fp.so", "SaveSystemColors"};
const binder::Export<int32_t(SAFEARRAY**)> kfpRestoreSystemColors{"libkor32fp.so", "RestoreSystemColors"};
const binder::Export<int32_t()> kfpSetNightColors{"libkor32fp.so", "SetNightColors"};

// The palette the program's windows had before night vision first changed it.
std::optional<QPalette> g_savedPalette;
// The child area's background brush, saved beside the palette; it stays empty when no host window
// existed at save time, and restore then leaves the background alone.
std::optional<QBrush> g_savedWorkspace;

// A COLORREF: red in the low byte; the flag byte is dropped.
QColor colorRef(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Entries of the library's table the program's own palette follows.
enum SysColor {
    scWindow = 5, scWindowText = 8, scAppWorkspace = 12, scHighlight = 13, scHighlightText = 14,
    scButtonFace = 15, scGrayText = 17, scButtonText = 18, scTooltipText = 23, scTooltipBack = 24
};

void applyLibraryColors() {
    VBArray<int32_t> now(0, 256);
    SAFEARRAY* sa = now.psa();
    // A non-zero status from the library leaves the palette and background as they are.
    if (kfpSaveSystemColors(&sa) != 0) return;
    QPalette p = QApplication::palette();
    // Window and Button take the button-face entry; the window entry goes to Base and
    // AlternateBase, the areas for edits and lists.
    p.setColor(QPalette::Window, colorRef(now(scButtonFace)));
    p.setColor(QPalette::Button, colorRef(now(scButtonFace)));
    p.setColor(QPalette::WindowText, colorRef(now(scWindowText)));
    p.setColor(QPalette::Text, colorRef(now(scWindowText)));
    p.setColor(QPalette::ButtonText, colorRef(now(scButtonText)));
    p.setColor(QPalette::Base, colorRef(now(scWindow)));
    p.setColor(QPalette::AlternateBase, colorRef(now(scWindow)));
    p.setColor(QPalette::Highlight, colorRef(now(scHighlight)));
    p.setColor(QPalette::HighlightedText, colorRef(now(scHighlightText)));
    p.setColor(QPalette::PlaceholderText, colorRef(now(scGrayText)));
    p.setColor(QPalette::ToolTipBase, colorRef(now(scTooltipBack)));
    p.setColor(QPalette::ToolTipText, colorRef(now(scTooltipText)));
    QApplication::setPalette(p);
    if (KOR::Host* main = KOR::host()) main->childArea()->setBackground(colorRef(now(scAppWorkspace)));
}

}  // namespace

void SaveSystemColors() {
    SystemColors = VBArray<int32_t>(0, 256);
    SAFEARRAY* sa = SystemColors.psa();
    kfpSaveSystemColors(&sa);  // the status is not looked at
    g_savedPalette = QApplication::palette();
    if (KOR::Host* main = KOR::host()) g_savedWorkspace = main->childArea()->background();
}

void SetNightColors() {
    kfpSetNightColors();
    applyLibraryColors();
}

void RestoreSystemColors() {
    // The library is called only when the saved table holds at least the 25 entries it fills.
    if (SystemColors.size() >= 25) {
        SAFEARRAY* sa = SystemColors.psa();
        kfpRestoreSystemColors(&sa);
    }
    // Without an earlier SaveSystemColors nothing is restored on the Qt side.
    if (g_savedPalette) QApplication::setPalette(*g_savedPalette);
    if (KOR::Host* main = KOR::host(); main && g_savedWorkspace) main->childArea()->setBackground(*g_savedWorkspace);
}

}  // namespace KOR
