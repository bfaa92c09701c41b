/*
 * A text window for header listings, registered with the tool manager while loaded and placed as a
 * tool window; ShowText loads it when needed and fills its caption and text.
 */
#include "mdifitsheader.h"

#include <QCloseEvent>

#include "settings/placement.h"

mdiFITSHeader::mdiFITSHeader() {
    setupUi(this);
    // A fixed-pitch font keeps the header columns aligned; the TypeWriter hint picks a fixed-pitch
    // face where no font is named Monospace.
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    txtFITS->setFont(fixed);
}

void mdiFITSHeader::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::Sizable);
    KOR::PlaceToolWindow(this, QStringLiteral("FITS"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiFITSHeader"), this);
    // The first callback re-evaluates the active tool; the second sets it to none.
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
}

void mdiFITSHeader::Form_Activate() {
    // A minimised window counts as no active tool.
    ToolManagement::ActiveTool =
        KOR::IsMinimised(this) ? ToolManagement::ttNone : ToolManagement::ttFITSHeader;
}

void mdiFITSHeader::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiFITSHeader")); }

mdiFITSHeader& mdiFITSHeader::ShowText(const QString& caption, const QString& text) {
    mdiFITSHeader& w = showForm();
    w.setWindowTitle(caption);
    w.txtFITS->setPlainText(text);
    return w;
}

void mdiFITSHeader::BringToFront() { KOR::BringChildToFront(this); }

float mdiFITSHeader::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiFITSHeader::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

// Closing from the title bar takes the same unload() as UnloadTool.
void mdiFITSHeader::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}
