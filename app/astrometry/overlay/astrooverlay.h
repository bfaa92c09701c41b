// AstroOverlay: the Astrometry Tool's overlay without its window. It holds
// the overlay star list, the field selection and the display state (shown,
// offset, angle, focal length, magnitude limit, shift step), draws the list
// as glyphs of tool 14 on the tool's document, and carries out the overlay
// commands: the tool window's controls only forward to it and show what it
// answers.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "astrometry/overlay/overlayfield.h"
#include "astrometry/overlay/overlaystarlist.h"
#include "document/dochandle.h"

class mdiDoc;

namespace Astrometry {

class AstroOverlay {
public:
    static constexpr int32_t kTool = 14;          // glyph owner: the Astrometry Tool
    static constexpr int32_t kRed = 255;
    static constexpr int32_t kYellow = 65535;
    static constexpr int kShiftIntervalMs = 50;

    // ---- State -----------------------------------------------------------
    OverlayStarList List;
    // Central epochs of each star's mean position (decimal years), elements
    // 0 … hstars of the last UCAC2 load; the other readers leave them alone.
    std::vector<double> OverlayEpochRA{0, 0}, OverlayEpochDec{0, 0};
    OverlayField Field;
    bool Overlay = false;        // shown
    int32_t hsamoff = 0;         // image column of the projection centre
    int32_t hlinoff = 0;         // image row of the projection centre
    float Angle = 0;             // rotation, degrees
    float focal = 0;             // focal length, mm
    int32_t DisplayLimit = 2500; // faintest magnitude drawn, × 100
    bool Fast = false;           // shift step 10 instead of 1
    int32_t ShiftOffset = 0;
    bool ShiftX = false;
    QString HubName;             // the reference file the list was read from
    DocHandle Active;            // the tool's document
    int HelpContextID = 0;       // module number of trapped errors
    // The reference and target marks, drawn after the overlay by every redraw.
    std::function<void(mdiDoc&)> DrawMarks;

    // Image pixels per unit of X and Y, as the last draw computed them.
    float OverlayScaleX() const { return scaleX_; }
    float OverlayScaleY() const { return scaleY_; }

    // Binds to a document and resets everything to a fresh tool's values:
    // empty list, hidden, no offset or angle, limit 25, the document's
    // solved focal length or else the user's.
    void Initialise(const DocHandle& doc);

    // ---- Drawing ---------------------------------------------------------
    // Adds the centre cross and the stars within the limit as glyphs; nothing
    // while hidden. KorError 11 for a pixel size of 0, 6 for a position
    // beyond 32 bits.
    void DrawOverlay();
    // Clears the tool's glyphs, then the overlay and the marks.
    void Redraw();

    // ---- Commands --------------------------------------------------------
    // "Toggle Overlay"; traps its errors.
    void ToggleOverlay();
    // A shift button's press (0 up, 1 right, 2 down, 3 left): true when the
    // shift timer is to run.
    bool ShiftPress(int index);
    // One tick of the shift timer; an error stops the timer (the caller's)
    // and goes on to the caller.
    void ShiftTick();
    // "x1"/"x10": the speed button's new caption.
    QString ToggleFast();
    // The rotation scroll bar's value: sets Angle, shows the rotation box's
    // text through showBox, then turns the list and redraws while shown.
    void Rotate(int scrollValue, const std::function<void(const QString&)>& showBox = {});
    struct RotateEntry {
        QString box;  // the box's text before the scroll bar moves
        int scroll;   // the scroll bar's new value
    };
    // Enter in (or leaving) the rotation box.
    RotateEntry RotateBoxEntered(const QString& text, bool enterKey) const;
    // Enter in (or leaving) the focal-length box: answers the box's text.
    QString FocalBoxEntered(const QString& text);
    // The focal-length up-down's change: answers the box's text (unchanged
    // while hidden).
    QString FocalUpDown(const QString& text);
    // The magnitude-limit box's change.
    void MagLimitChanged(const QString& text);
    // "Mirror Y" (0, rows reversed) and "Mirror X" (1, columns reversed) in
    // place; traps its errors.
    void Mirror(int index);
    // Writes the list as a ".gsc" reference-star file the user names.
    void SaveOverlay();

    // The ".gsc" header line and one star's line (without the line end).
    static QString GSCHeader();
    static QString GSCLine(double raHours, double decDegrees, int16_t mag);

private:
    void turnList();
    float scaleX_ = 0, scaleY_ = 0;
};

}  // namespace Astrometry
