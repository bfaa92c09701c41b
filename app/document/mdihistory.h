// mdiHistory: the processing history window, listing the HISTORY lines of
// one document. Opened and filled only by mdiDoc::ShowHistory; its Update
// button refills it from the current document. A tool window (ttHistory).
#pragma once
#include <QStringList>
#include <QWidget>
#include <cstdint>

#include "settings/toolregistry.h"
#include "settings/placement.h"
#include "base/forminstance.h"
#include "ui_mdihistory.h"

class mdiHistory : public QWidget,
                   public FormInstance<mdiHistory>,
                   public ToolManagement::ToolWindow,
                   public Forms::Ui_mdiHistory {
    Q_OBJECT
public:
    mdiHistory();
    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    void Form_Unload();

    // Caption "Processing History of [number]" and the lines, each on its own row.
    void ShowLines(int32_t number, const QStringList& lines);

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

public slots:
    void cmdUpdate_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
