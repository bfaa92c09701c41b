// The document table: every open image document in a slot (slot 0 is never
// used), a slot record per slot, the current document, and the running number
// every document of the run takes. Every command that makes an image window
// goes through CreateNewInstance or CreateNewDocument.
//
// A creator, in order: CreateNewInstance (or CreateNewDocument); InitDoc or
// CopyDocument; the pixels; SetCaption("[" + Number + "] ..."); AddFITSHistory;
// DisplayImage.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "settings/doclinks.h"  // RecentFiles, Links, links()

class DocHandle;
class mdiDoc;
class QMdiArea;

namespace DocManagement {

struct DocSlot {
    bool Free = false;  // the slot's window was closed; the slot may be reused
    QString Caption;    // the window caption as last stored
};

extern int16_t CurrentDoc;       // slot of the current document
extern bool DocsExist;           // at least one document window exists
extern int32_t DocCounter;       // number of the last document created
extern int16_t SelectedImage;    // slot chosen in the single-image picker, 0 = cancelled
extern std::vector<DocSlot> DocSlots;  // 0 To UBoundDocs(); element 0 unused

// The upper bound of the table; -1 before it was first built.
int16_t UBoundDocs();
// The open document of slot i; KorError 9 for a slot that is free or out of
// the table, so a closed slot is never read as a document.
mdiDoc& Docs(int16_t i);
// The same, or nullptr.
mdiDoc* DocOrNull(int16_t i);

// Creates a document of ImageType in the first free slot (or a new one),
// numbers it and makes it current; NewIndex := its slot. A failure shows the
// error box titled "KOR for Windows: CreateNewInstance" and leaves NewIndex.
void CreateNewInstance(int16_t& NewIndex, int32_t ImageType);
// CreateNewInstance for a document a window makes for its own use and keeps
// out of sight until it shows it (the multi-blink window's display and pair
// documents): its window is not shown and it does not become current, so the
// image the user works on stays current with its menus and panel; with no
// other image open there is no current document (CurrentDoc 0).
void CreateHiddenInstance(int16_t& NewIndex, int32_t ImageType);
// CreateNewInstance, then InitDoc(NewWidth, NewHeight, NewPV) on the new
// document; returns its slot. Planes that cannot be made (out of memory)
// leave no document: the error is raised after the half-made one is gone.
int16_t CreateNewDocument(int16_t NewWidth, int16_t NewHeight, float NewPV, int32_t ImageType);
// InitDoc on a document CreateNewInstance has just made; when it fails the
// document is discarded (DiscardHalfMade) and the error raised again.
void InitNewDocument(int16_t slot, int16_t NewWidth, int16_t NewHeight, float NewPV);
// Removes a document whose creation failed part-way and frees its slot; the
// document current before it was created is current again.
void DiscardHalfMade(int16_t slot);
int16_t FindFreeSlot();
// The lowest open slot; 0 when no document is open.
int16_t FirstOpenDoc();
// The slot holds an open document the user can see: not one a window keeps
// hidden (CreateHiddenInstance) until it shows it.
bool InSight(int16_t slot);
// The open greyscale documents (ImageType 1) in slot order: what the image
// pickers offer.
std::vector<int16_t> GreyscaleSlots();
// Closes the document of one slot (its window too), as the user closing it:
// the first open document becomes current. Asked for while a command below
// yields, the close is kept and carried out once the command has returned.
void CloseDoc(int16_t slot);
// The one rule of every image window's close, whoever asks for it: while a
// command yields below (KOR::YieldDepth), the close of slot's document is
// kept (once, by its handle) and carried out from the main event loop once
// nothing holds it; true when kept. A close with no yield below, made by the
// running command's own code, goes ahead.
bool KeepCloseWhileYielding(int16_t slot);
// True while a close of that document is kept.
bool ClosePending(const DocHandle& doc);
// Closes a document the program made or opened for itself (a tool's own
// document, a run's work copy or frame, a failed open): the image the user
// works on stays current, that is the current document when another one
// closes, else the image window the user activated last (without windows,
// the first open document).
void CloseToolDoc(int16_t slot);
// The document that becomes current when the document in slot closes: the
// first open one, or the one a CloseToolDoc in progress chose; never one a
// window keeps hidden (0 when only such documents are left).
int16_t CurrentAfterClose(int16_t slot);
void CloseAllDocs();
// The document window's close: runs the document's close handler and ends it.
void WindowClosed(int16_t slot);

// The whole source document into the destination: size and planes (InitDoc
// first), display and window state, camera, statistics, dates, plate solution,
// FITS texts and lines; then its statistics are computed anew.
void CopyDocument(int16_t SrcIndex, int16_t DestIndex);
// Header, camera, date and display attributes and the header lines; no size, no planes.
void CopyDocAttributes(int16_t SrcIndex, int16_t DestIndex);

// Newest first into RecentFiles (settings/doclinks.h), at most 8.
void AddRecentFile(const QString& FileName);

// Where document windows live: the main window's MDI area, or the area given
// to SetWindowHost (nullptr: no windows, as in headless runs and tests).
// Without a host documents have no window.
void SetWindowHost(QMdiArea* area);
QMdiArea* WindowHost();

// Links and links() (settings/doclinks.h) carry what the table tells windows
// that are built elsewhere.
void SetMenusForImageType(int32_t imageType);

// Closes every document without asking and forgets the table and the
// counters, as at start-up (tests and shutdown).
void ResetForStartup();

}  // namespace DocManagement
