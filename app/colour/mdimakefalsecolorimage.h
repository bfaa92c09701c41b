// mdiMakeFalseColorImage, "Make False Color Image": the brightness of the
// current document as colour. Each pixel gets a hue on the chosen range by
// where its value lies between the source's display black and white points,
// full luminance and one common saturation, in a new colour document; the
// source is not changed. The window closes after each run, so every
// "Execute" starts from the document current then. Tool window
// ttMakeFalseColorImage.
#pragma once
#include <QWidget>

#include "document/dochandle.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdimakefalsecolorimage.h"

class mdiMakeFalseColorImage : public QWidget,
                               public FormInstance<mdiMakeFalseColorImage>,
                               public ToolManagement::ToolWindow,
                               public Forms::Ui_mdiMakeFalseColorImage {
public:
    mdiMakeFalseColorImage();

    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override { KOR::BringChildToFront(this); }
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    // The hue range back to 0..360.
    void Initform() override;

    // Handlers, public so that the scripted tests drive them as the controls do.
    void cmdExecute_Click();
    void cmdClose_Click();

    DocHandle SourceDoc, WorkDoc;

protected:
    void closeEvent(QCloseEvent* event) override;
};
