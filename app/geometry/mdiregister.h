// mdiRegister, "Register Images" (ttRegister 53): grey images (the slaves)
// aligned one at a time, under the user's eye, onto one or two stars marked
// on a master image; each aligned slave's pixels are replaced in its own
// window. The images are held by DocHandle: a slave closed before its turn
// is left out, a closed master or working image ends the run.
#pragma once
#include <QWidget>
#include <array>
#include <vector>

#include "document/dochandle.h"
#include "geometry/registration.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdiregister.h"

class QPushButton;
class QRadioButton;

class mdiRegister : public QWidget,
                    public FormInstance<mdiRegister>,
                    public ToolManagement::ToolWindow,
                    public Forms::Ui_mdiRegister {
    Q_OBJECT
public:
    mdiRegister();
    ~mdiRegister() override;
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void Initform() override;
    // An OK that is aligning finishes before the window goes.
    void UnloadTool() override { endRun(); }
    bool HoldsItsOwnUnload() const override { return true; }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // The menu item's command: shows the window, loading it when needed.
    static void Open();
    // "Register Images": a run starts on the master.
    void InitRegistration();

    // The run's state.
    DocHandle MasterImage;
    std::vector<DocHandle> ImageList;  // element 0 the master, then the slaves
    int ListPosition = 0, ListLast = 0;
    DocHandle WorkImage;
    int16_t TrackRadius = 6;
    int16_t AlignMode = 2;
    std::array<bool, 2> StarPicked{};
    float Pick1X = 0, Pick1Y = 0, Pick2X = 0, Pick2Y = 0;
    Registration::StarPair Stars;
    // A run is in progress; an OK is aligning (events may run meanwhile).
    bool Running = false, Aligning = false;

    std::array<QRadioButton*, 2> optAlignMode{};
    std::array<QPushButton*, 3> cmdStar{};

public slots:
    void cboSelIm_Click(int index);
    void cmdSelectSlave_Click();
    void cmdRegister_Click();
    void optAlignMode_Click(int Index);
    void hsbRadius_Change();
    void txtRadius_Commit();
    void cmdStar_Click(int Index);
    void cmdOK_Click();
    void cmdSkip_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void pickStar(int star);
    void clearPicks();
    void ok();
    // The working image (and the master) still open; otherwise the handle's
    // message and the run ends.
    bool imagesOpen();
    // The working image leaves the run: mouse mode 0, its title back.
    void leaveWorkImage();
    // The next slave still open becomes the working image; the run ends after the last.
    void nextSlave();
    void endRun();
    // The working image's circle mode at the track radius.
    void setCircle();
    // Star marks (circle of the track radius and its number) at the master positions.
    void markRefs(int32_t colour);
    void markStar(mdiDoc& d, float x, float y, const QString& label, int32_t colour);
    void writeHeader();
    // The controls a run or an OK in progress locks.
    void lockForRun();
    bool pendingClose_ = false;
};
