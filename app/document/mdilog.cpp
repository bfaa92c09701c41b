/*
 * Shows the whole text of one file, read-only, in a grey window with a fixed-width font. ShowFile
 * is static: it loads and shows the single instance through showForm, sets the caption, and reads
 * every byte of the file. The bytes are decoded as UTF-8, or as Latin-1 when they are not valid
 * UTF-8. The window registers with ToolManagement like the other tool windows but gives no
 * activation handler. Closing it restores whatever tool was active before the unload.
 */
#include "mdilog.h"

#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QStringDecoder>

#include "settings/placement.h"

namespace {

// A file's bytes as text: UTF-8 when they are valid UTF-8, else one
// character a byte (the older logs' single-byte encodings).
QString bytesToText(const QByteArray& bytes) {
    // Stateless keeps no state between calls, so this single decode covers the whole buffer and
    // hasError reports any invalid sequence in it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Latin-1 maps each byte to one character, so this fallback cannot fail.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

}  // namespace

mdiLog::mdiLog() {
    setupUi(this);
    txtLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);
    setAutoFillBackground(true);
}

void mdiLog::Form_Load() {
    KOR::MakeChildWindow(this);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("Log"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiLog"), this);
    KOR::WatchWindowState(this, {}, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
}

void mdiLog::Form_Resize() {
    txtLog->setGeometry(0, 0, width(), height());
    if (KOR::IsMinimised(this)) ToolManagement::ActiveTool = ToolManagement::ttNone;
}

void mdiLog::Form_Unload() {
    // The window was never the active tool: closing it leaves the active tool alone.
    const int32_t active = ToolManagement::ActiveTool;
    ToolManagement::ToolUnloaded(QStringLiteral("mdiLog"));
    // ToolUnloaded may change ActiveTool, so the value saved before the call is written back.
    ToolManagement::ActiveTool = active;
}

bool mdiLog::ShowFile(const QString& caption, const QString& path) {
    // The window is shown and given its caption before the file is opened, so a failed read leaves
    // the new caption over the old text.
    mdiLog& w = showForm();
    w.setWindowTitle(caption);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    // readAll can return partial data, so the error state is checked before the text is replaced.
    if (file.error() != QFileDevice::NoError) return false;
    w.txtLog->setReadOnly(false);
    w.txtLog->setPlainText(bytesToText(bytes));
    w.txtLog->setReadOnly(true);
    return true;
}

void mdiLog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void mdiLog::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}
