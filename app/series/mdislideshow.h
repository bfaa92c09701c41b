// mdiSlideShow, the slide show's panel: a list of image files shown one at a
// time in the picture window mdiSlideView, stepped by hand or advanced by
// tmrSlideShow, while it takes the main window over (no menus, no toolbar, no
// documents or tool windows). Camera and FITS slides go through the
// program's readers into the staging record and an automatic black and
// white point; raster slides are loaded and drawn by the imaging kit. No
// slide becomes a document. Close is the only way out.
#pragma once
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "safearray/vbarray.h"
#include "base/forminstance.h"
#include "series/takeover.h"
#include "ui_mdislideshow.h"

class mdiSlideShow : public QWidget, public FormInstance<mdiSlideShow>, public Forms::Ui_mdiSlideShow {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 42000;

    mdiSlideShow();
    void Form_Load();
    // Empties the lists and the view, no active tool, the main window's timer on.
    void Form_Unload();

    // The menu item's command: the question, then the window.
    static void Open();

    // How a slide is shown, from its upper-cased extension.
    enum class SlideKind { Camera, Raster, Other };
    static SlideKind KindOf(const QString& Path);
    // The timer's interval for a speed bar value, in milliseconds.
    static int IntervalForSpeed(int Speed) { return 60600 - 600 * Speed; }

    // Where a slide of ImageWidth x ImageHeight pixels goes above the panel:
    // its zoom (1 or less) and the picture window's rectangle, all in twips
    // of the main window's client area.
    struct SlideFit {
        float Zoom = 1;
        int Left = 0, Top = 0, Width = 0, Height = 0;
    };
    static SlideFit FitSlide(int ImageWidth, int ImageHeight, int ClientWidth, int ClientHeight, int PanelHeight);

    void ShowSlide(int Index);
    // SlideZoom from CCDImage's size; sizes and centres mdiSlideView.
    void FitToScreen();
    // CCDImage.FPDImage into SlideViewBytes between the levels below 1 % and
    // above 99.5 % of the central part; the grey palette into the picture.
    void PrepCCDImage();

    // ---- State ----
    QStringList SlideFiles{QString()};  // element 0 empty; entries 1..ListMax
    int ListMax = 0;
    int CurrentSlide = 0;  // 1-based; 0: empty list
    bool ShowForward = false;
    bool LoopOn = false;
    float SlideZoom = 1;
    VBArray<uint8_t> SlideViewBytes;
    KOR::MainWindowTakeover Takeover;

    QTimer* tmrSlideShow = nullptr;

public slots:
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdClear_Click();
    void cmdLoad_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdStart_Click();
    void cmdBack1_Click();
    void cmdBack_Click();
    void cmdStop_Click();
    void cmdFwd_Click();
    void cmdFwd1_Click();
    void cmdEnd_Click();
    void hsbSpeed_Change();
    void chkLoop_Click();
    void tmrSlideShow_Timer();

private:
    // Edit, Add, Clear, Load and Save together.
    void EnableListButtons(bool Enabled);
    void StopShow();
    void Run(bool Forward);
    // True when the kit drew the slide; its failures have been told.
    bool ShowRasterSlide(const QString& Path);
    // The panel back at the bottom of the main window's client area.
    void PlaceAtBottom();
};
