// mdiCrop, "Crop Image": a region chosen with the mouse (from a corner or
// from its centre) or typed, moved with the arrow keys, and cut out of the
// current image into a new document. A tool window (ttCrop) bound to the
// document current when it opened; Initform runs again after a file opens.
#pragma once
#include <QWidget>

#include "document/dochandle.h"
#include "geometry/crop.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdicrop.h"

class mdiDoc;

class mdiCrop : public QWidget,
                public FormInstance<mdiCrop>,
                public ToolManagement::ToolWindow,
                public Forms::Ui_mdiCrop {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 500;

    mdiCrop();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void Initform() override;
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // Transform > "&Crop...": brings an open window to the front or loads it.
    static void Open();

    // The release of a drag on an image window while the tool is active.
    void SetCoordinates();
    // The arrow keys: moves the region by incr (1, or 10 with Shift).
    void MoveUp(int16_t incr) { move(Geometry::CropMove::Up, incr); }
    void MoveDown(int16_t incr) { move(Geometry::CropMove::Down, incr); }
    void MoveLeft(int16_t incr) { move(Geometry::CropMove::Left, incr); }
    void MoveRight(int16_t incr) { move(Geometry::CropMove::Right, incr); }

    // The held width and height the Start and End commits use.
    int16_t HeldWidth() const { return boxes_.HeldWidth; }
    int16_t HeldHeight() const { return boxes_.HeldHeight; }

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdSetCrop_Click();
    void optCropMode_Click(int Index);
    void optRectStart_Click(int Index);
    void CommitBox(Geometry::CropBox box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* box(Geometry::CropBox b) const;
    void readBoxes();
    void showBoxes();
    void setBoxesEnabled(bool on);
    void setMouseMode(mdiDoc* doc);
    void move(Geometry::CropMove m, int16_t incr);
    static void drawMark(mdiDoc& doc, const Geometry::CropRegion& g);

    DocHandle bound_;
    Geometry::CropBoxes boxes_;
};
