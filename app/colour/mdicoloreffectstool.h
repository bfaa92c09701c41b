// mdiColorEffectsTool, "Color Effects Tool": one of nine colour adjustments,
// chosen by tab, applied to a work image made from a colour document.
// "Apply to Current Image" rebuilds the same work image from the same source
// with the current settings, so effects do not pile up; "Apply Color Effect"
// starts a new work image from the document current then, so effects chain.
// Source and work image are held by DocHandle: a closed work image is
// replaced by a new one from the current document, a closed source ends the
// run with its message. Tool window ttColorEffectsTool.
#pragma once
#include <QWidget>

#include "document/dochandle.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdicoloreffectstool.h"

class mdiColorEffectsTool : public QWidget,
                            public FormInstance<mdiColorEffectsTool>,
                            public ToolManagement::ToolWindow,
                            public Forms::Ui_mdiColorEffectsTool {
public:
    // The tabs of sstabColorEffect, in order.
    enum Effect {
        Saturation = 0, Smoothing, RGBBalance, Median, Rolloff, Chrominance, LabColor, RotateHue, Equalize
    };

    mdiColorEffectsTool();

    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override { KOR::BringChildToFront(this); }
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    // Sliders and boxes back to their starting values (the Lab sliders and
    // the rotation keep theirs).
    void Initform() override;

    // Handlers, public so that the scripted tests drive them as the controls do.
    void cmdNewImage_Click();
    void cmdApplyColorEffects_Click();

    DocHandle SourceDoc, WorkDoc;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // A new work image from the current document; a document without colour
    // planes is refused.
    bool createWorkImage();
    // The work image anew from the source, the current tab's effect on it,
    // caption, HISTORY and display.
    void applyEffect();
};
