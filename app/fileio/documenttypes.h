// The small types every subsystem shares with the image document: image
// kinds, display modes and overlay marks.
#pragma once
#include <QString>
#include <cstdint>

enum ImageType : int32_t {
    itNone = 0,
    itImageFrame = 1,
    itDarkFrame = 2,
    itFlatFrame = 3,
    itBiasFrame = 4,
    itFlatDarkFrame = 5,
    itFFT = 6,
    itColor = 7,
    itDefectMap = 8,
    itFPDImage = 9,
    itRGBcolor = 10,
    itHSLColor = 11,
    itBayer = 12,
    itColorFITS = 13,
    itColorDark = 14,
    itTIFF16 = 15,
    itDevelop = 99,
};

// How a display chooses Black and White.
enum DisplayMode : int32_t {
    dmAutoScale = 0,       // histogram fractions LoPoint, HiPoint
    dmAutoMinMax = 1,      // MinFPD, MaxFPD
    dmBlackWhite = 2,      // the display panel's default levels
    dmUserBlackWhite = 3,  // the display panel's user levels
};

// The mouse mode a tool sets on a document (CurrentGlyph): what the press
// and drag draw. Any other value draws nothing and records no positions.
enum GlyphMode : int32_t {
    cgPoint = 1,
    cgCircle = 2,
    cgRectangle = 3,
    cgCenteredRectangle = 4,
    cgLine = 5,
    cgTextPointer = 6,
    cgApertureCircle = 7,
    cgApertureSquare = 8,
    cgCrossPointer = 9,
};

enum GlyphKind : int32_t {
    gkPoint = 1,
    gkCircle = 2,
    gkRectangle = 3,
    gkLine = 5,
    gkText = 6,
};

// One overlay mark on an image window, in image pixels.
struct GlyphEntry {
    bool InUse = false;
    int32_t Tool = 0;      // ToolType of the tool that owns it
    int32_t Kind = 0;      // GlyphKind
    float X1 = 0, Y1 = 0;
    float X2 = 0, Y2 = 0;
    float Radius = 0;      // circle radius; font size in points for text
    int32_t Color = 0;     // red in the low byte
    QString Text;
};
