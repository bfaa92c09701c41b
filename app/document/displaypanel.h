// The display control panel as the rest of the program sees it. Until the
// panel window exists, PanelValues stands in for it: it holds the panel's
// values as the panel starts with no stored settings (mode Auto Min/Max,
// fractions 0.01 and 0.995, levels 0 and 65535, zoom 1, gamma 1, ignore 0.1,
// not negative), so a new document never starts with a zero zoom or gamma.
// The panel window (mdiView) derives from PanelValues and installs itself;
// while a main window exists, the first use of get() loads it.
#pragma once
#include <cstdint>

class mdiDoc;
class QString;

class DisplayPanel {
public:
    virtual ~DisplayPanel() = default;

    // Writes the panel's mode, fractions, negative flag, ignore fraction,
    // gamma and zoom into the current document (not Black and White).
    virtual void GetCurrentDisplayValues() = 0;
    // Writes the display defaults into the current document (a new one,
    // before its first display) and makes gamma, zoom and negative current.
    virtual void GetDefaultDisplayValues() = 0;
    virtual void GetDefaultBlackWhite(float& NewBlack, float& NewWhite) = 0;
    // The user black and white: the levels of the last display the panel saw.
    virtual void GetUserBlackWhite(float& NewBlack, float& NewWhite) = 0;
    // The levels the Black and White boxes show, read as numbers: what other
    // code takes as the current display levels.
    virtual void GetBoxBlackWhite(float& NewBlack, float& NewWhite) = 0;
    // The default histogram fractions and ignore fraction (not the current ones).
    virtual float GetLoPoint() = 0;
    virtual float GetHiPoint() = 0;
    virtual float GetIgnore() = 0;
    // The list of open images, the view of the current one, the no-image state.
    virtual void UpdateDocList() = 0;
    virtual void UpdateView() = 0;
    virtual void UpdateNoDocsLeft() = 0;
    // The imager values of the current document.
    virtual void UpdateCameraSpecs() = 0;
    // The readout of the pixel under the mouse: position and value, and the
    // colour values of a colour document.
    virtual void UpdateXYPV() = 0;
    virtual void UpdateXYColor() = 0;
    // Empties the list of open images.
    virtual void ClearDocList() = 0;
    // Shows caption as slot's entry in the list, where the list has one: a
    // result window is named after it was listed.
    virtual void RenameListedDoc(int16_t slot, const QString& caption) = 0;
    // The room the panel takes at the left of the main window, in screen pixels.
    virtual int PanelWidth() = 0;
    // Keeps NewBlack and NewWhite as the panel's user black and white, shows
    // them and redraws the current document's view histogram between them.
    virtual void UpdateViewHistogram(float NewBlack, float NewWhite) = 0;
    // The Shift-drag over the main window's background: moves the user levels
    // about the current document's median and redisplays it.
    virtual void MouseBrightnessAndContrast(float DeltaX, float DeltaY) = 0;
    // The zoom presets and 100%, each redisplaying the current document.
    virtual void updZoom_UpClick() = 0;
    virtual void updZoom_DownClick() = 0;
    virtual void Zoom100Pct() = 0;
    // Shows the panel; enables it (an image window is current).
    virtual void ShowPanel() = 0;
    virtual void EnablePanel() = 0;

    // The installed panel; PanelValues until another is installed.
    static DisplayPanel& get();
    // Installs panel (not owned); nullptr goes back to PanelValues.
    static void install(DisplayPanel* panel);
    // Goes back to PanelValues when panel is the installed one.
    static void uninstall(DisplayPanel* panel);
};

// The panel's values without its window.
class PanelValues : public DisplayPanel {
public:
    int32_t DefaultDisplayMode = 1;
    float DefaultLoPoint = 0.01f, DefaultHiPoint = 0.995f;
    float DefaultBlack = 0, DefaultWhite = 65535;
    float DefaultZoom = 1, DefaultGamma = 1, DefaultIgnore = 0.1f;
    bool DefaultNegative = false;
    float CurrentLoPoint = 0.01f, CurrentHiPoint = 0.995f;
    float CurrentZoom = 1, CurrentGamma = 1;
    bool CurrentNegative = false;
    float CurrentIgnore = 0.1f;
    float UserBlack = 0, UserWhite = 65535;

    // The display mode with the default or the current fractions, negative
    // flag, ignore fraction, gamma and zoom, into doc.
    void WriteDisplayValues(mdiDoc& doc, bool defaults) const;
    void GetCurrentDisplayValues() override;
    void GetDefaultDisplayValues() override;
    void GetDefaultBlackWhite(float& NewBlack, float& NewWhite) override;
    void GetUserBlackWhite(float& NewBlack, float& NewWhite) override;
    // Without boxes the user levels are the shown ones.
    void GetBoxBlackWhite(float& NewBlack, float& NewWhite) override { GetUserBlackWhite(NewBlack, NewWhite); }
    float GetLoPoint() override { return DefaultLoPoint; }
    float GetHiPoint() override { return DefaultHiPoint; }
    float GetIgnore() override { return DefaultIgnore; }
    // Without a window there is no list, view, readout or histogram to refresh.
    void UpdateDocList() override {}
    void UpdateView() override {}
    void UpdateNoDocsLeft() override {}
    void UpdateCameraSpecs() override {}
    void UpdateXYPV() override {}
    void UpdateXYColor() override {}
    void ClearDocList() override {}
    void RenameListedDoc(int16_t, const QString&) override {}
    int PanelWidth() override { return 0; }
    void UpdateViewHistogram(float NewBlack, float NewWhite) override {
        UserBlack = NewBlack;
        UserWhite = NewWhite;
    }
    // The display adjustments need the panel's boxes.
    void MouseBrightnessAndContrast(float, float) override {}
    void updZoom_UpClick() override {}
    void updZoom_DownClick() override {}
    void Zoom100Pct() override {}
    void ShowPanel() override {}
    void EnablePanel() override {}
};

namespace KOR {
// The monitor gamma every 8-bit mapping uses (0 counts as 1); the panel sets it.
extern float MonitorGamma;
}  // namespace KOR
