/*
 * The hub window that launches the synthetic-image generator windows. The constructor pairs each
 * adding button with its generator's static Open and connects the clicks. Form_Load and
 * Form_Activate enable those buttons only while DocManagement reports an open document, and
 * opening the sky generator enables them directly. The Close button unloads every generator listed
 * in kCloseOrder that is open and loaded, then the hub; the close box unloads only the hub.
 */
#include "synthetic/mdisyntheticimages.h"

#include <QCloseEvent>

#include "document/docmanagement.h"
#include "settings/placement.h"
#include "synthetic/mdicreateobjects.h"
#include "synthetic/mdicreateoneobject.h"
#include "synthetic/mdicreateonestar.h"
#include "synthetic/mdicreaterealstarfield.h"
#include "synthetic/mdicreatesky.h"
#include "synthetic/mdicreatestargrid.h"
#include "synthetic/mdicreatestars.h"
#include "synthetic/mdisyntheticccdimage.h"

namespace {
// The generator windows the hub's Close unloads, in this order.
const char* const kCloseOrder[] = {
    "mdiCreateSky",           "mdiCreateOneStar", "mdiCreateStarGrid", "mdiCreateStars",
    "mdiCreateRealStarfield", "mdiCreateOneObject", "mdiCreateObjects",  "mdiSyntheticCCDImage",
};
}  // namespace

mdiSyntheticImages::mdiSyntheticImages() {
    setupUi(this);
    generators_ = {
        {cmdAddOneStar, &mdiCreateOneStar::Open},
        {cmdAddStarGrid, &mdiCreateStarGrid::Open},
        {cmdAddManyStars, &mdiCreateStars::Open},
        {cmdAddRealStarfield, &mdiCreateRealStarfield::Open},
        {cmdAddOneObject, &mdiCreateOneObject::Open},
        {cmdAddManyObjects, &mdiCreateObjects::Open},
        {cmdCCDImage, &mdiSyntheticCCDImage::Open},
    };
    // Only entries with a Show function get connected, and the lambda captures its own copy of
    // Show, so a click does not read generators_ again.
    for (const Generator& g : generators_)
        if (g.Show) connect(g.Button, &QPushButton::clicked, this, [show = g.Show] { show(); });
    connect(cmdCreateSky, &QPushButton::clicked, this, &mdiSyntheticImages::cmdCreateSky_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiSyntheticImages::cmdClose_Click);
}

void mdiSyntheticImages::Form_Load() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("SyntheticImages"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiSyntheticImages"), this);
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, {});
    // A FirstOpenDoc result of 0 means no document, so the adding buttons start disabled.
    enableGenerators(DocManagement::FirstOpenDoc() != 0);
}

void mdiSyntheticImages::Form_Activate() {
    // The check is repeated on each activation because documents may have been opened or closed
    // while another tool was active.
    ToolManagement::ActiveTool = ToolManagement::ttSyntheticImages;
    enableGenerators(DocManagement::FirstOpenDoc() != 0);
}

void mdiSyntheticImages::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiSyntheticImages")); }

void mdiSyntheticImages::BringToFront() { KOR::BringChildToFront(this); }
float mdiSyntheticImages::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiSyntheticImages::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiSyntheticImages::Open() { KOR::ActivateChild(&showForm()); }

void mdiSyntheticImages::enableGenerators(bool enable) {
    // An entry with an empty Show stays disabled even when enable is true.
    for (const Generator& g : generators_) g.Button->setEnabled(enable && g.Show);
}

void mdiSyntheticImages::cmdCreateSky_Click() {
    mdiCreateSky::Open();
    // The buttons are enabled without consulting FirstOpenDoc, straight after the sky window is
    // opened.
    enableGenerators(true);
}

// The close box leaves the generator windows open; this button closes them.
void mdiSyntheticImages::cmdClose_Click() {
    for (const char* name : kCloseOrder) {
        const QString window = QString::fromLatin1(name);
        const bool* open = ToolManagement::OpenFlag(window);
        // A window is unloaded only when its open flag exists and is set, and a window is also
        // registered as loaded under that name.
        if (open && *open)
            if (ToolManagement::ToolWindow* w = ToolManagement::LoadedWindow(window)) w->UnloadTool();
    }
    unload();
}

void mdiSyntheticImages::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}
