// GeneratorWindow: the one frame of every synthetic image generator window.
// It places the window by its two "WinPos" keys, sets its open flag, makes its
// tool active on activation, re-formats the boxes named for it when they lose
// the focus, runs Execute under the window's kind of error handling, and for
// an add-generator runs the steps that copy the current image into a new
// document, add the content, and caption, record and display it. On success
// the window unloads itself. Nothing is stored in the settings store.
//
// A generator window W derives from GeneratorWindow and FormInstance<W>; its
// constructor hands its Execute and Close buttons to connectButtons(), its
// Form_Load calls loadGenerator() and then fills its defaults, its
// UnloadTool() unloads the instance (which runs the frame's Form_Unload).
#pragma once
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>

#include "safearray/vbarray.h"
#include "settings/toolregistry.h"

class GeneratorWindow : public QWidget, public ToolManagement::ToolWindow {
    Q_OBJECT
public:
    // How Execute's run-time errors are met.
    enum class Errors {
        Untrapped,    // they reach the program's reporter from the event loop
        ReportError,  // KOR::ReportError with the window's help context; the window stays
        OwnBox,       // "Error number <n> occurred.<text>" titled "KOR for Windows: <BoxProcedure>"
    };
    struct Identity {
        const char* WindowName;  // "mdiCreateOneStar": the open flag's window
        const char* Stem;        // "CreateOneStar": the placement keys stem + "Top", stem + "Left"
        ToolManagement::ToolType Tool;
        int HelpContextID;
        Errors Handling;
        const char* BoxProcedure = "";  // for Errors::OwnBox
    };

    explicit GeneratorWindow(const Identity& id);

    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    void Form_Activate();
    // The frame's part of the unload: open flag cleared, no tool active.
    void Form_Unload();

    // Execute: the window's own steps (run under its error handling).
    virtual void cmdExecute_Click() = 0;
    void cmdClose_Click() { UnloadTool(); }

    const Identity Id;

protected:
    // The frame's part of the load: size, child window, placement, open flag,
    // activation. It does not make the tool active.
    void loadGenerator();
    // Execute runs cmdExecute_Click, Close unloads the window.
    void connectButtons(QPushButton* cmdExecute, QPushButton* cmdClose);
    // box's text is read as a number and written back with pattern whenever
    // it loses the focus.
    void reformatOnLostFocus(QLineEdit* box, const QString& pattern);
    // Runs steps under the window's error handling.
    void execute(const std::function<void()>& steps);
    // Steps 2 to 11 of an add-generator: the current image S copied into a
    // new document N captioned "[N]" + middle + "[S]", generate run on N's
    // main plane, N displayed, history appended, the window unloaded. Does
    // nothing (false) when no image is open. refuse, when given, sees S's
    // Xmax and Ymax first and raises for what the generator cannot do, before
    // N is made.
    bool runAddGenerator(const QString& middle, const QString& history,
                         const std::function<void(VBArray<float>&)>& generate,
                         const std::function<void(int32_t Xmax, int32_t Ymax)>& refuse = {});

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHash<QLineEdit*, QString> patterns_;
};

namespace SyntheticImages {
// The current document's Xmax and Ymax, from which some defaults are
// computed at load; 0 and 0 when no image is open.
void CurrentBounds(int16_t& Xmax, int16_t& Ymax);
// The end of a star generator's HISTORY line: " Sig:<sigma> Photons:<photons>".
QString StarPropertiesText(float Sigma, float Photons);
}  // namespace SyntheticImages
