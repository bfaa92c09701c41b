// The display control panel as the document sees it. Until the panel window
// exists, PanelValues stands in for it: it holds the panel's values as the
// panel starts with no stored settings (mode Auto Min/Max, fractions 0.01 and
// 0.995, levels 0 and 65535, zoom 1, gamma 1, ignore 0.1, not negative), so a
// new document never starts with a zero zoom or gamma. The panel window
// derives from DisplayPanel and installs itself.
#pragma once
#include <cstdint>

class mdiDoc;

class DisplayPanel {
public:
    virtual ~DisplayPanel() = default;

    // Writes the panel's mode, fractions, negative flag, ignore fraction,
    // gamma and zoom into the current document (not Black and White).
    virtual void GetCurrentDisplayValues() = 0;
    virtual void GetDefaultBlackWhite(float& NewBlack, float& NewWhite) = 0;
    virtual void GetUserBlackWhite(float& NewBlack, float& NewWhite) = 0;
    // The list of open images, the view of the current one, the no-image state.
    virtual void UpdateDocList() = 0;
    virtual void UpdateView() = 0;
    virtual void UpdateNoDocsLeft() = 0;
    // Empties the list of open images.
    virtual void ClearDocList() = 0;
    // The room the panel takes at the left of the main window, in screen pixels.
    virtual int PanelWidth() = 0;
    // Keeps NewBlack and NewWhite as the panel's user black and white, shows
    // them and redraws the current document's view histogram between them.
    virtual void UpdateViewHistogram(float NewBlack, float NewWhite) = 0;
    // The pixel readout of the current document: PixelX, PixelY and PixelVal,
    // and for a colour document RedVal, GrnVal and BluVal.
    virtual void UpdateXYPV() = 0;
    virtual void UpdateXYColor() = 0;

    // The installed panel; PanelValues until another is installed.
    static DisplayPanel& get();
    // Installs panel (not owned); nullptr goes back to PanelValues.
    static void install(DisplayPanel* panel);
};

// The panel's values without its window.
class PanelValues : public DisplayPanel {
public:
    int32_t DefaultDisplayMode = 1;
    float DefaultBlack = 0, DefaultWhite = 65535;
    float CurrentLoPoint = 0.01f, CurrentHiPoint = 0.995f;
    float CurrentZoom = 1, CurrentGamma = 1;
    bool CurrentNegative = false;
    float CurrentIgnore = 0.1f;
    float UserBlack = 0, UserWhite = 65535;

    void GetCurrentDisplayValues() override;
    void GetDefaultBlackWhite(float& NewBlack, float& NewWhite) override;
    void GetUserBlackWhite(float& NewBlack, float& NewWhite) override;
    // Without a window there is no list, view or histogram to refresh.
    void UpdateDocList() override {}
    void UpdateView() override {}
    void UpdateNoDocsLeft() override {}
    void ClearDocList() override {}
    int PanelWidth() override { return 0; }
    void UpdateViewHistogram(float NewBlack, float NewWhite) override {
        UserBlack = NewBlack;
        UserWhite = NewWhite;
    }
    // No readout without a window.
    void UpdateXYPV() override {}
    void UpdateXYColor() override {}
};

namespace KOR {
// The monitor gamma every 8-bit mapping uses (0 counts as 1); the panel sets it.
extern float MonitorGamma;
}  // namespace KOR
