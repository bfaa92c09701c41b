// mdiLog: the log window, the whole text of one file, read-only. Filled by
// the File menu's "Open Log (text) File..." and by the series file
// statistics; each filling replaces caption and text. It never becomes the
// active tool.
#pragma once
#include <QWidget>

#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdilog.h"

class mdiLog : public QWidget, public FormInstance<mdiLog>, public ToolManagement::ToolWindow, public Forms::Ui_mdiLog {
    Q_OBJECT
public:
    mdiLog();
    void Form_Load();
    void Form_Resize();
    void Form_Unload();

    // Sets the caption (loading and showing the window when needed), then
    // replaces the text with the whole file. False when the file cannot be
    // read: the text stays and the caller reports the failure.
    static bool ShowFile(const QString& caption, const QString& path);

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override { KOR::OuterWindow(this)->raise(); }
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
