/*
 * Wires the two channel-join windows to their controls and passes the chosen grey images to
 * ChannelJoin. connectControls stores the lists in index order with one flag each, which Initform
 * clears and cboSelIm_Click sets. chosen reads that flag, so a refilled list that nobody has
 * picked from yields an empty handle, not one kept from an earlier choice. Each constructor runs
 * setupUi before connectControls, and Form_Load runs Initform after LoadToolWindow.
 */
#include "mdijoinchannels.h"

#include <QCloseEvent>
#include <QSignalBlocker>

#include "settings/toolwindowload.h"
#include "channeljoin.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "base/reporterror.h"

// ---- What both windows share ----

void JoinChannelsWindow::connectControls(std::vector<QComboBox*> lists, QPushButton* join, QPushButton* close) {
    cboSelIm = std::move(lists);
    SourceChosen.assign(cboSelIm.size(), false);
    for (int i = 0; i < int(cboSelIm.size()); ++i)
        connect(cboSelIm[size_t(i)], &QComboBox::activated, this, [this, i] { cboSelIm_Click(i); });
    connect(join, &QPushButton::clicked, this, [this] {
        // Nothing in the join traps; what escapes is reported as from the event loop.
        try {
            cmdJoinRGB_Click();
        } catch (...) {
            KOR::ReportCurrentError(0);
        }
    });
    connect(close, &QPushButton::clicked, this, [this] { UnloadTool(); });
}

void JoinChannelsWindow::Initform() {
    for (size_t i = 0; i < cboSelIm.size(); ++i) {
        QComboBox* box = cboSelIm[i];
        QSignalBlocker quiet(box);
        box->clear();
        for (int16_t slot : DocManagement::GreyscaleSlots())
            box->addItem(DocManagement::Docs(slot).Caption(), int(slot));
        // Index -1 shows no selection, matching the flag cleared below.
        box->setCurrentIndex(-1);
        SourceChosen[i] = false;
    }
}

void JoinChannelsWindow::cboSelIm_Click(int Index) {
    QComboBox* box = cboSelIm[size_t(Index)];
    // With no selection (index -1), both the handle and the flag stay as they were.
    if (box->currentIndex() < 0) return;
    // The slot stored as item data when the list was filled becomes a DocHandle, which is what the
    // join later receives.
    image(Index) = DocHandle::ofSlot(int16_t(box->currentData().toInt()));
    SourceChosen[size_t(Index)] = true;
}

DocHandle& JoinChannelsWindow::image(int Index) { return Index == 0 ? ImageR : Index == 1 ? ImageG : ImageB; }

DocHandle JoinChannelsWindow::chosen(int Index) { return SourceChosen[size_t(Index)] ? image(Index) : DocHandle(); }

void JoinChannelsWindow::activated() {
    // A minimised window reports ttNone as the active tool instead of its own type.
    ToolManagement::ToolActivated(KOR::IsMinimised(this) ? ToolManagement::ttNone : tool_);
}

void JoinChannelsWindow::unloaded() { ToolManagement::ToolUnloaded(QString::fromLatin1(name_)); }

void JoinChannelsWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // The title-bar close takes the same unload path as cmdClose.
    UnloadTool();
}

// ---- mdiJoinRGBChannels ----

mdiJoinRGBChannels::mdiJoinRGBChannels() : JoinChannelsWindow(ToolManagement::ttJoinRGBChannels, "mdiJoinRGBChannels") {
    setupUi(this);
    connectControls({cboSelIm_0, cboSelIm_1, cboSelIm_2}, cmdJoinRGB, cmdClose);
}

void mdiJoinRGBChannels::Form_Load() {
    LoadToolWindow(this, "mdiJoinRGBChannels", "JoinRGBChannels", ToolManagement::ttJoinRGBChannels);
    Initform();
}

void mdiJoinRGBChannels::cmdJoinRGB_Click() { ChannelJoin::JoinRGB(chosen(0), chosen(1), chosen(2)); }

// ---- mdiJoinLRGBChannels ----

mdiJoinLRGBChannels::mdiJoinLRGBChannels()
    : JoinChannelsWindow(ToolManagement::ttJoinLRGBChannels, "mdiJoinLRGBChannels") {
    setupUi(this);
    connectControls({cboSelIm_0, cboSelIm_1, cboSelIm_2, cboSelIm_3}, cmdJoinRGB, cmdClose);
}

void mdiJoinLRGBChannels::Form_Load() {
    LoadToolWindow(this, "mdiJoinLRGBChannels", "JoinLRGBChannels", ToolManagement::ttJoinLRGBChannels);
    Initform();
}

// The luminance is list 3 here but goes first to ChannelJoin.
void mdiJoinLRGBChannels::cmdJoinRGB_Click() { ChannelJoin::JoinLRGB(chosen(3), chosen(0), chosen(1), chosen(2)); }
