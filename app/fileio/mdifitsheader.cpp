#include "mdifitsheader.h"

#include <QCloseEvent>

#include "shell/placement.h"

mdiFITSHeader::mdiFITSHeader() {
    setupUi(this);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    txtFITS->setFont(fixed);
}

void mdiFITSHeader::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::Sizable);
    KOR::PlaceToolWindow(this, QStringLiteral("FITS"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiFITSHeader"), this);
    KOR::OnChildActivated(this, [this] { Form_Activate(); });
}

void mdiFITSHeader::Form_Activate() {
    ToolManagement::ActiveTool =
        KOR::OuterWindow(this)->isMinimized() ? ToolManagement::ttNone : ToolManagement::ttFITSHeader;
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

void mdiFITSHeader::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

// A minimised header window is no active tool.
void mdiFITSHeader::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && KOR::OuterWindow(this)->isMinimized())
        ToolManagement::ActiveTool = ToolManagement::ttNone;
    QWidget::changeEvent(event);
}
