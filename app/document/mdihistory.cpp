/*
 * Runs the processing history tool window. On load it becomes a child tool window placed under the
 * "History" key, registers with ToolManagement, and watches its window state: activation makes
 * ttHistory the active tool unless the window is minimised, and the second handler sets no active
 * tool. ShowLines replaces the caption and the text. The Update button asks the current document's
 * ShowHistory to run again. Resizing keeps the text box at the top and the Update strip near the
 * bottom, measured in twips from the inner height.
 */
#include "mdihistory.h"

#include <QCloseEvent>
#include <algorithm>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "settings/placement.h"

namespace {
// The Update strip's top and the text box's height, below the inner height.
constexpr int ButtonFromBottomTwips = 420;
constexpr int TextShorterTwips = 528;
}  // namespace

mdiHistory::mdiHistory() {
    setupUi(this);
    connect(cmdUpdate, &QPushButton::clicked, this, &mdiHistory::cmdUpdate_Click);
}

void mdiHistory::Form_Load() {
    KOR::MakeChildWindow(this);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("History"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiHistory"), this);
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
}

void mdiHistory::Form_Activate() {
    ToolManagement::ActiveTool = KOR::IsMinimised(this) ? ToolManagement::ttNone : ToolManagement::ttHistory;
}

void mdiHistory::Form_Resize() {
    // A minimised window gets no layout and is no longer the active tool.
    if (KOR::IsMinimised(this)) {
        ToolManagement::ActiveTool = ToolManagement::ttNone;
        return;
    }
    // For a window 4500 twips high, the text box is 3972 twips tall and the button's top is at
    // 4080 twips.
    const int h = height() * KOR::TwipsPerPixel;
    // The max keeps the height at zero when the window is shorter than 528 twips.
    txtHistory->setGeometry(0, 0, width(), std::max(0, KOR::TwipsToPixels(h - TextShorterTwips)));
    cmdUpdate->setGeometry(0, KOR::TwipsToPixels(h - ButtonFromBottomTwips), width(), cmdUpdate->height());
}

void mdiHistory::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiHistory")); }

void mdiHistory::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiHistory::ShowLines(int32_t number, const QStringList& lines) {
    txtHistory->clear();
    setWindowTitle(QStringLiteral("Processing History of [%1]").arg(number));
    QString text;
    // Every line ends with a newline, and an empty list gives empty text.
    for (const QString& line : lines) text += line + QLatin1Char('\n');
    txtHistory->setPlainText(text);
}

void mdiHistory::cmdUpdate_Click() {
    // With no documents open, Update does nothing.
    if (!DocManagement::DocsExist) return;
    DocManagement::Docs(DocManagement::CurrentDoc).ShowHistory();
}

void mdiHistory::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void mdiHistory::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}
