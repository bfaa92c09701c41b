// mdiMovie, "Movie Tool": plays a list of raster frame files as a movie in
// the display window mdiMovieDisplay while it takes the main window over (no
// menus, no toolbar, no documents or tool windows). The frames are loaded
// all at once by Process List and held by the imaging kit; tmrMovie advances
// the play bar, tmrLoop makes the pause before a loop starts again; Save as
// AVI writes the loaded frames through kor32's WriteAvi. Close is the only
// way out and gives the main window back.
#pragma once
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "base/forminstance.h"
#include "series/takeover.h"
#include "ui_mdimovie.h"

class mdiMovie : public QWidget, public FormInstance<mdiMovie>, public Forms::Ui_mdiMovie {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 42010;

    mdiMovie();
    void Form_Load();
    // Releases every frame, empties the lists, no active tool, the main
    // window's timer on.
    void Form_Unload();

    // The menu item's command: the question, then the window.
    static void Open();

    // ---- State ----
    QStringList FrameFiles{QString()};  // element 0 empty; entries 1..ListMax
    int ListMax = 0;
    int CurrentFrame = 0;               // 1-based; 0: empty list
    std::vector<int32_t> FrameImages{0};  // kit handles of the last Process List, 1..; 0: none
    int MaxFrameWidth = 0, MaxFrameHeight = 0;
    bool LoopOn = false;
    bool PlayBarLocked = false;
    KOR::MainWindowTakeover Takeover;

    QTimer* tmrMovie = nullptr;
    QTimer* tmrLoop = nullptr;

public slots:
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdClear_Click();
    void cmdLoad_Click();
    void cmdSave_Click();
    void cmdProcess_Click();
    void cmdSaveAVI_Click();
    void cmdCancel_Click();
    void cmdGo_Click();
    void cmdStop_Click();
    void cmdRewind_Click();
    void cmdEnd_Click();
    void tmrMovie_Timer();
    void tmrLoop_Timer();
    void hsbPlay_Change();
    void hsbSpeed_Change();
    void chkLoop_Click();

private:
    bool LoadFrame(int Index);
    void ShowFrame(int Index);
    void EnableTransport(bool Enabled);
    // Clear, Save, Edit, Process and Save as AVI together.
    void EnableListButtons(bool Enabled);
    // The seven list buttons that Go disables.
    void EnablePlayingLocks(bool Enabled);
    void ReleaseFrames();
    void ClearList();
    void ShowGo(bool Go);
};
