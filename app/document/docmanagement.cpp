#include "docmanagement.h"

#include <algorithm>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopedValueRollback>

#include "displaypanel.h"
#include "dochandle.h"
#include "mdidoc.h"
#include "base/doevents.h"
#include "base/procerror.h"
#include "settings/toolregistry.h"
#include "base/host.h"

namespace DocManagement {

int16_t CurrentDoc = 0;
bool DocsExist = false;
int32_t DocCounter = 0;
int16_t SelectedImage = 0;
std::vector<DocSlot> DocSlots;

namespace {

// Parallel to DocSlots; a closed document is destroyed at its close, so a
// reused slot always starts with a new object.
std::vector<std::unique_ptr<mdiDoc>> docs;
QPointer<QMdiArea> host;
bool explicitHost = false;  // SetWindowHost was called; else the main window's area
QMetaObject::Connection activation;

Links& theLinks() { return links(); }

// Puts a fresh document into slot i and runs its load.
mdiDoc& loadNewDocument(int16_t i) {
    docs[size_t(i)] = std::make_unique<mdiDoc>();
    mdiDoc& doc = *docs[size_t(i)];
    doc.Tag = i;
    doc.Form_Load();
    return doc;
}

// The slot the last CreateNewInstance made and the document current before it.
int16_t createdSlot = 0;
int16_t currentBefore = 0;

// A creation that failed part-way leaves no half-made document in the table.
void dropHalfMade(int16_t slot) {
    if (slot < 1 || size_t(slot) >= docs.size()) return;
    docs[size_t(slot)].reset();
    DocSlots[size_t(slot)].Free = true;
    DocSlots[size_t(slot)].Caption.clear();
    int16_t first = FirstOpenDoc();
    if (first != 0) CurrentDoc = first;
    else DocsExist = false;
}

}  // namespace

void SetMenusForImageType(int32_t imageType) {
    if (theLinks().SetMenusForImageType) theLinks().SetMenusForImageType(imageType);
}

int16_t UBoundDocs() { return int16_t(int(docs.size()) - 1); }

mdiDoc* DocOrNull(int16_t i) {
    if (i < 1 || size_t(i) >= docs.size() || size_t(i) >= DocSlots.size()) return nullptr;
    if (DocSlots[size_t(i)].Free) return nullptr;
    return docs[size_t(i)].get();
}

mdiDoc& Docs(int16_t i) {
    mdiDoc* doc = DocOrNull(i);
    if (!doc) throw KorError::standard(9, "DocManagement.Docs");
    return *doc;
}

namespace {

// CreateNewInstance; a hidden document's window stays unshown and the
// document current before stays current (none: no current document).
void createInstance(int16_t& NewIndex, int32_t ImageType, bool hidden) {
    int16_t claimed = 0;
    const int16_t before = DocsExist ? CurrentDoc : int16_t(0);
    try {
        if (!DocsExist) {
            CurrentDoc = 1;
            docs.clear();
            docs.resize(2);
            DocSlots.assign(2, DocSlot{});
            claimed = 1;
            loadNewDocument(1);
            if (!hidden) ToolManagement::EnableToolWindows(-1);
        } else {
            CurrentDoc = FindFreeSlot();
            claimed = CurrentDoc;
            loadNewDocument(CurrentDoc);
        }
        NewIndex = CurrentDoc;
        createdSlot = CurrentDoc;
        currentBefore = before;
        mdiDoc& doc = *docs[size_t(CurrentDoc)];
        doc.Number = ++DocCounter;
        doc.ImageType = ImageType;
        doc.PreviouslyDisplayed = false;
        if (hidden) {
            CurrentDoc = DocOrNull(before) ? before : int16_t(0);
            // Without an image the panel stays unseen and the menus those of no image.
            if (CurrentDoc != 0) DisplayPanel::get().UpdateDocList();
            return;
        }
        if (QMdiSubWindow* w = doc.Window()) w->show();
        DisplayPanel::get().UpdateDocList();
        SetMenusForImageType(ImageType);
    } catch (...) {
        KOR::ShowProcedureError("CreateNewInstance");
        if (claimed && NewIndex != claimed) dropHalfMade(claimed);
    }
}

}  // namespace

void CreateNewInstance(int16_t& NewIndex, int32_t ImageType) { createInstance(NewIndex, ImageType, false); }

void CreateHiddenInstance(int16_t& NewIndex, int32_t ImageType) { createInstance(NewIndex, ImageType, true); }

int16_t CreateNewDocument(int16_t NewWidth, int16_t NewHeight, float NewPV, int32_t ImageType) {
    int16_t slot = 0;
    CreateNewInstance(slot, ImageType);
    InitNewDocument(slot, NewWidth, NewHeight, NewPV);
    return slot;
}

void InitNewDocument(int16_t slot, int16_t NewWidth, int16_t NewHeight, float NewPV) {
    mdiDoc& doc = Docs(slot);
    try {
        doc.InitDoc(NewWidth, NewHeight, NewPV);
    } catch (...) {
        DiscardHalfMade(slot);
        throw;
    }
}

void DiscardHalfMade(int16_t slot) {
    if (!DocOrNull(slot)) return;
    const int16_t back = slot == createdSlot ? currentBefore : int16_t(0);
    if (slot == createdSlot) createdSlot = 0;
    dropHalfMade(slot);  // its window goes with it
    if (back && DocOrNull(back)) CurrentDoc = back;
    if (!DocsExist) {
        CurrentDoc = 0;
        KOR::ImageLoaded = false;
        ToolManagement::EnableToolWindows(0);
        SetMenusForImageType(itNone);
        DisplayPanel::get().UpdateNoDocsLeft();
        return;
    }
    mdiDoc& current = *docs[size_t(CurrentDoc)];
    if (QMdiArea* area = WindowHost())
        if (QMdiSubWindow* w = current.Window()) area->setActiveSubWindow(w);
    SetMenusForImageType(current.ImageType);
    DisplayPanel::get().UpdateDocList();
}

int16_t FindFreeSlot() {
    if (docs.empty()) docs.resize(1);
    DocSlots.resize(docs.size());
    int16_t n = UBoundDocs();
    for (int16_t i = 1; i <= n; ++i) {
        if (DocSlots[size_t(i)].Free) {
            DocSlots[size_t(i)].Free = false;
            return i;
        }
    }
    docs.resize(size_t(n) + 2);
    DocSlots.resize(size_t(n) + 2);
    return int16_t(n + 1);
}

bool InSight(int16_t slot) {
    const mdiDoc* d = DocOrNull(slot);
    if (!d) return false;
    const QMdiSubWindow* w = d->Window();
    return !(w && w->isHidden());
}

int16_t FirstOpenDoc() {
    if (!DocsExist) return 0;
    for (int16_t i = 1; i <= UBoundDocs(); ++i)
        if (DocOrNull(i)) return i;
    return 0;
}

std::vector<int16_t> GreyscaleSlots() {
    std::vector<int16_t> found;
    for (int16_t i = 1; i <= UBoundDocs(); ++i) {
        const mdiDoc* d = DocOrNull(i);
        if (d && !DocSlots[size_t(i)].Free && d->ImageType == itImageFrame) found.push_back(i);
    }
    return found;
}

// The close handler, then the object goes: nothing of it is read again.
static void finishClose(int16_t slot) {
    if (slot < 1 || size_t(slot) >= docs.size() || !docs[size_t(slot)]) return;
    std::unique_ptr<mdiDoc> doc = std::move(docs[size_t(slot)]);
    doc->Form_Unload();
}

namespace {

// The current document after a CloseToolDoc in progress; 0 outside one.
int16_t closeSuccessor = 0;

// The image the user works on besides the document in slot: the current
// document, or when that is the one closing, the image window activated
// last before it.
int16_t userImageBesides(int16_t slot) {
    if (CurrentDoc != slot && InSight(CurrentDoc)) return CurrentDoc;
    QMdiArea* area = WindowHost();
    if (!area) return 0;
    const QList<QMdiSubWindow*> history = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = history.rbegin(); it != history.rend(); ++it)
        for (int16_t i = 1; i <= UBoundDocs(); ++i)
            if (i != slot && InSight(i) && docs[size_t(i)]->Window() == *it) return i;
    return 0;
}

}  // namespace

int16_t CurrentAfterClose(int16_t slot) {
    if (closeSuccessor != slot && InSight(closeSuccessor)) return closeSuccessor;
    for (int16_t i = FirstOpenDoc(); i != 0 && i <= UBoundDocs(); ++i)
        if (i != slot && InSight(i)) return i;
    return 0;
}

void CloseToolDoc(int16_t slot) {
    if (!DocOrNull(slot)) return;
    const QScopedValueRollback<int16_t> successor(closeSuccessor, userImageBesides(slot));
    CloseDoc(slot);
}

namespace {

// Closes asked for while a command yielded, in the order asked.
std::vector<DocHandle> keptCloses;

void carryOutKeptCloses() {
    const std::vector<DocHandle> asked = std::move(keptCloses);
    keptCloses.clear();
    for (const DocHandle& h : asked)
        if (h.alive()) CloseDoc(h.slot());
}

}  // namespace

bool KeepCloseWhileYielding(int16_t slot) {
    if (KOR::YieldDepth() == 0) return false;
    const DocHandle h = DocHandle::ofSlot(slot);
    if (!h.alive()) return false;
    if (!ClosePending(h)) keptCloses.push_back(h);
    KOR::WhenLoopIsFree(&keptCloses, carryOutKeptCloses);
    return true;
}

bool ClosePending(const DocHandle& doc) {
    for (const DocHandle& h : keptCloses)
        if (h.slot() == doc.slot() && h.number() == doc.number()) return true;
    return false;
}

void CloseDoc(int16_t slot) {
    mdiDoc* doc = DocOrNull(slot);
    if (!doc) return;
    if (KeepCloseWhileYielding(slot)) return;
    if (QMdiSubWindow* w = doc->Window()) {
        w->close();  // the window's close runs the same path
        if (DocOrNull(slot) != doc) return;
    }
    finishClose(slot);
}

// Called by a document window when the user (or CloseDoc) closes it.
void WindowClosed(int16_t slot) { finishClose(slot); }

void CloseAllDocs() {
    for (int16_t i = 1; i <= UBoundDocs(); ++i) {
        try {
            if (!DocOrNull(i)) continue;
            CloseDoc(i);
            if (DocOrNull(i)) continue;  // kept until the command below has returned
            if (size_t(i) < DocSlots.size()) DocSlots[size_t(i)].Free = true;
        } catch (...) {
        }
    }
    // A document whose close failed, or waits, keeps its slot record.
    if (FirstOpenDoc() == 0) {
        docs.resize(std::min<size_t>(docs.size(), 1));
        DocSlots.resize(1);
    }
    if (keptCloses.empty()) DisplayPanel::get().ClearDocList();
}

void AddRecentFile(const QString& FileName) {
    QStringList list{FileName};
    for (const QString& f : RecentFiles)
        if (f != FileName) list << f;
    RecentFiles = list.mid(0, 8);
    if (theLinks().RecentFilesChanged) theLinks().RecentFilesChanged();
}

// Activation of a document window makes its document current.
static void watchActivation(QMdiArea* area) {
    static QPointer<QMdiArea> watched;
    if (watched == area) return;
    QObject::disconnect(activation);
    watched = area;
    if (!area) return;
    activation = QObject::connect(area, &QMdiArea::subWindowActivated, [](QMdiSubWindow* w) {
        if (!w) return;
        for (int16_t i = 1; i <= UBoundDocs(); ++i) {
            mdiDoc* doc = DocOrNull(i);
            if (doc && doc->Window() == w) {
                doc->Form_Activate();
                return;
            }
        }
    });
}

void SetWindowHost(QMdiArea* area) {
    host = area;
    explicitHost = true;
    watchActivation(area);
}

QMdiArea* WindowHost() {
    QMdiArea* area = explicitHost ? host.data() : nullptr;
    if (!explicitHost)
        if (KOR::Host* main = KOR::host()) area = main->childArea();
    watchActivation(area);
    return area;
}

void ResetForStartup() {
    keptCloses.clear();
    for (auto& d : docs) d.reset();
    docs.clear();
    DocSlots.clear();
    CurrentDoc = 0;
    DocsExist = false;
    DocCounter = 0;
    SelectedImage = 0;
    RecentFiles.clear();
    KOR::ImageLoaded = false;
    SetWindowHost(nullptr);
    explicitHost = false;
}

}  // namespace DocManagement
