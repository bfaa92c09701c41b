// mdiMultiBlink, "MultiBlink": blinks two series of image files pair by pair.
// File i of Image Set A and file i of Image Set B form pair i; a pair is read
// into two hidden pair documents and shown alternately in one display
// document, by "Manual" or on the timer tmrBlink ("Auto"/"Stop"). With
// "Register Images" ticked the user marks two stars on each image of the
// pair and both images move half-way towards each other before blinking.
// The lists live in MultiBlink::FileSets, the documents in
// MultiBlink::Session, the registration arithmetic in multiblinkregister.h;
// this window holds the controls, the star picking and the timer (ttMultiBlink,
// "MultiBlinkTop"/"MultiBlinkLeft"; it stays open through UnloadAllTools).
#pragma once
#include <QTimer>
#include <QWidget>
#include <array>

#include "series/multiblinksession.h"
#include "series/multiblinksets.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdimultiblink.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class mdiMultiBlink : public QWidget,
                      public FormInstance<mdiMultiBlink>,
                      public ToolManagement::ToolWindow,
                      public Forms::Ui_mdiMultiBlink {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 42020;

    mdiMultiBlink();
    // Placed, registered as open, the three documents made hidden, Radius 6,
    // tab "Image Set A".
    void Form_Load();
    void Form_Activate();
    // Timer off, the documents still open closed, the open flag and the
    // active tool cleared.
    void Form_Unload();

    // Nothing of the window depends on the current image.
    void Initform() override {}
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    // The menu item's command: loads the window or brings it forward.
    static void Open();

    // ---- Public variables ----
    float Radius = 6;
    int16_t Active = 0;   // slot of the document stars are picked on
    int16_t RegImage = 0;  // 0: the set A image, 1: the set B image
    float AStar1X = 0, AStar1Y = 0, AStar2X = 0, AStar2Y = 0;
    float Star1X = 0, Star1Y = 0, Star2X = 0, Star2Y = 0;
    float SlaveStar1X = 0, SlaveStar1Y = 0, SlaveStar2X = 0, SlaveStar2Y = 0;

    // ---- State ----
    MultiBlink::FileSets Sets;
    MultiBlink::Session Session;
    bool BlinkPhase = false;  // true: the next alternation shows the set A image
    std::array<bool, 2> StarPicked{};
    QTimer* tmrBlink = nullptr;

    // The next pair (pair 1 again after "End of list reached.") loaded.
    void LoadNextPair();
    // Pair document Set (0 set A, 1 set B) into the display document.
    void ShowPairImage(int Set);
    // The star buttons ready, and on the second image the first image's
    // stars as green guide marks with "OK" enabled.
    void DrawAlignmentStars();
    // "OK" after the confirmed stars are stored: picking moves to the second
    // image, or the pair is registered.
    void StarSelectDone();
    // Centroids the slave stars on Docs(DocNum) in place and gives the shift,
    // rotation and scale from the slave pair to the master pair, logged;
    // false when a slave star is not found or the offsets are undefined.
    bool GetOffsets(int16_t DocNum, float Radius, float& MStar1X, float& MStar1Y, float& MStar2X, float& MStar2Y,
                    float& SStar1X, float& SStar1Y, float& SStar2X, float& SStar2Y, float& Xtrans, float& Ytrans,
                    float& Rotate, float& ScaleFactor);

public slots:
    void cmdAdd_Click(int Index);
    void cmdLoad_Click(int Index);
    void cmdSave_Click(int Index);
    void cmdEdit_Click(int Index);
    void cmdClear_Click(int Index);
    void cmdBlink_Click();
    void cmdAuto_Click();
    void tmrBlink_Timer();
    void hsbBlinkInterval_Change();
    void hsbRadius_Change();
    void txtRadius_Enter();
    void txtRadius_LostFocus();
    void updPair_Change();
    void cmdStar_Click(int Index);
    void cmdOK_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Steps shared by both ways into the loader: the pair PairIndex into the
    // pair documents, the display prepared, star picking begun when ticked.
    bool loadPair();
    void beginStarPicking();
    // The loads left a hidden pair document current: the image current
    // before them becomes current again while it is open and in sight;
    // otherwise no image is current.
    void keepUserImage(const DocHandle& user);
    // The count label and current file of set s after a list change.
    void showSet(int s);
    // After Add, Load or Edit: the next pair loaded when both sets have
    // files; Manual and Auto enabled only while a loaded pair is held.
    void afterListChange();
    void enableBlinking(bool on);
    // Timer off and "Auto" on the button; Manual enabled when it was running.
    void stopBlinking();
    // False, with the timer stopped and "Image is no longer open", when one
    // of the three documents has been closed.
    bool documentsOpen();
    // Manual's and the tick's step: the display document forward, then the
    // other image of the pair.
    void blinkStep();
    void pickStar(int n);
    void radiusTyped(float typed);

    std::array<QPushButton*, 2> cmdAdd{}, cmdEdit{}, cmdLoad{}, cmdSave{}, cmdClear{};
    std::array<QLabel*, 2> lblIndex{};
    std::array<QPlainTextEdit*, 2> txtFile{};
    std::array<QPushButton*, 3> cmdStar{};
    DocHandle ActiveDoc;
    bool inTick_ = false;  // a tick's message is open: further ticks do nothing
};
