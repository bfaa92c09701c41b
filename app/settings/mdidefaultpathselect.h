// mdiDefaultPathSelect: "Select Default Directory Locations", the thirteen
// default folders of "PathInfo". Typing or browsing changes only the boxes;
// "Set Directories" takes all thirteen into their globals and the store,
// "Close" drops them. KOR::Busy is held while the window is open.
#pragma once
#include <QLineEdit>
#include <QWidget>

#include "base/forminstance.h"
#include "ui_mdidefaultpathselect.h"

class mdiDefaultPathSelect : public QWidget,
                             public FormInstance<mdiDefaultPathSelect>,
                             public Forms::Ui_mdiDefaultPathSelect {
    Q_OBJECT
public:
    static constexpr int FolderCount = 13;
    // The "PathInfo" key of folder index i ("ImagePath" for 0).
    static QString FolderKey(int index);
    // The program-wide folder of index i (KOR::ImagePath for 0).
    static QString& FolderGlobal(int index);

    mdiDefaultPathSelect();
    void Form_Load();
    void Form_Unload();

    QLineEdit* txtPath(int index) const;

public slots:
    void cmdBrowse_Click(int index);
    void cmdSetDirectories_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool wasBusy_ = false;
};
