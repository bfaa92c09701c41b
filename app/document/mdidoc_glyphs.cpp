// Overlay marks: the glyph table, its adding, freeing and redrawing members.
// Marks are kept in image pixels and drawn in twips at the current zoom and
// chunk, so they follow the image when it is redrawn, zoomed or scrolled.
#include "error/korerror.h"
#include "mdidoc.h"
#include "picturebox.h"
#include "settings/placement.h"

// The table starts with one default entry whose index 0 is already free, so the first mark reuses
// that slot instead of growing the table.
void mdiDoc::resetGlyphs() {
    Glyphs_.assign(1, GlyphEntry{});
    FreeGlyphs_ = {0};
}

// The lowest free index from the free set, so a table of many marks stays
// quick to add to.
int32_t mdiDoc::Draw_FindFreeGlyph() {
    // Removing the index from the free set means it cannot be handed out twice; with no free index
    // a default entry is appended, so a table of three marks all in use gives index 3.
    if (!FreeGlyphs_.empty()) {
        const int32_t i = *FreeGlyphs_.begin();
        FreeGlyphs_.erase(FreeGlyphs_.begin());
        return i;
    }
    Glyphs_.emplace_back();
    return int32_t(Glyphs_.size() - 1);
}

// Both corners are converted from image pixels to twips for every kind, even though points,
// circles and text use only the first; a circle's radius scales with zoom, so radius 5 at zoom 2
// spans ten screen pixels.
void mdiDoc::drawGlyph(const GlyphEntry& g) {
    PictureBox* pic = Picture();
    if (!pic) return;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    XYPixelsToXYTwips(g.X1, g.Y1, x1, y1);
    XYPixelsToXYTwips(g.X2, g.Y2, x2, y2);
    // Copy pen draws the mark's own colour; whatever mode the picture had before, it is left in
    // invert mode afterwards.
    pic->DrawMode = PictureBox::vbCopyPen;
    switch (g.Kind) {
    case gkPoint: pic->PSet(x1, y1, g.Color); break;
    case gkCircle: pic->Circle(x1, y1, float(KOR::TwipsPerPixel) * g.Radius * Zoom, g.Color); break;
    case gkRectangle: pic->Box(x1, y1, x2, y2, g.Color); break;
    case gkLine: pic->Line(x1, y1, x2, y2, g.Color); break;
    case gkText: {
        const int32_t fore = pic->ForeColor;
        pic->ForeColor = g.Color;
        pic->CurrentX = x1;
        pic->CurrentY = y1;
        // For text the Radius field carries the font size.
        pic->FontSize = g.Radius;
        pic->Print(g.Text);
        // Only the fore colour is put back; the current position and font size stay as the text
        // left them.
        pic->ForeColor = fore;
        break;
    }
    // An unknown kind draws nothing but still leaves the pen in invert mode.
    default: break;
    }
    pic->DrawMode = PictureBox::vbInvert;
}

namespace {
// Fields a kind does not use are passed as 0, and every entry built here is marked in use.
GlyphEntry glyph(int32_t kind, float x1, float y1, float x2, float y2, float radius, int32_t color, int32_t tool,
                 const QString& text = {}) {
    GlyphEntry g;
    g.InUse = true;
    g.Tool = tool;
    g.Kind = kind;
    g.X1 = x1;
    g.Y1 = y1;
    g.X2 = x2;
    g.Y2 = y2;
    g.Radius = radius;
    g.Color = color;
    g.Text = text;
    return g;
}
}  // namespace

// Each adding member stores the entry and draws it at once.
int32_t mdiDoc::addGlyph(const GlyphEntry& g) {
    // The slot is overwritten whole, including any text left by an earlier, undrawn mark.
    const int32_t i = Draw_FindFreeGlyph();
    Glyphs_[size_t(i)] = g;
    drawGlyph(Glyphs_[size_t(i)]);
    return i;
}

int32_t mdiDoc::Draw_Point(float StartX, float StartY, int32_t Color, int32_t Tool) {
    return addGlyph(glyph(gkPoint, StartX, StartY, 0, 0, 0, Color, Tool));
}

int32_t mdiDoc::Draw_Circle(float StartX, float StartY, float Radius, int32_t Color, int32_t Tool) {
    return addGlyph(glyph(gkCircle, StartX, StartY, 0, 0, Radius, Color, Tool));
}

int32_t mdiDoc::Draw_Rectangle(float StartX, float StartY, float EndX, float EndY, int32_t Color, int32_t Tool) {
    return addGlyph(glyph(gkRectangle, StartX, StartY, EndX, EndY, 0, Color, Tool));
}

int32_t mdiDoc::Draw_Line(float StartX, float StartY, float EndX, float EndY, int32_t Color, int32_t Tool) {
    return addGlyph(glyph(gkLine, StartX, StartY, EndX, EndY, 0, Color, Tool));
}

int32_t mdiDoc::Draw_Text(float StartX, float StartY, const QString& Text, float TextSize, int32_t Color,
                          int32_t Tool) {
    return addGlyph(glyph(gkText, StartX, StartY, 0, 0, TextSize, Color, Tool, Text));
}

// The text stays, as the entry's only change is its flag.
void mdiDoc::Draw_UndrawOneGlyph(int32_t index) {
    // An out-of-range index raises error 9. The mark stays on the picture until the next chunk
    // redraw, and an index that is already free is inserted again.
    if (index < 0 || size_t(index) >= Glyphs_.size()) throw KorError::standard(9, "Draw_UndrawOneGlyph");
    Glyphs_[size_t(index)].InUse = false;
    FreeGlyphs_.insert(index);
}

// Only this tool's marks are freed. Redrawing the chunk wipes every mark from the picture, and
// other tools' marks are not redrawn here. Any error from the redraw is swallowed.
void mdiDoc::Draw_ClearMyGlyphs(int32_t Tool) {
    for (size_t i = 0; i < Glyphs_.size(); ++i) {
        GlyphEntry& g = Glyphs_[i];
        if (g.Tool != Tool) continue;
        g.InUse = false;
        g.Text.clear();
        FreeGlyphs_.insert(int32_t(i));
    }
    try {
        Display_DrawChunk();
    } catch (...) {
    }
}

// Every entry is freed, so the redraw that follows finds none in use and leaves the bare chunk.
void mdiDoc::Draw_ClearAllGlyphs() {
    for (size_t i = 0; i < Glyphs_.size(); ++i) {
        Glyphs_[i].InUse = false;
        Glyphs_[i].Text.clear();
        FreeGlyphs_.insert(int32_t(i));
    }
    try {
        Display_DrawChunk();
        Draw_RedrawAllGlyphs();
    } catch (...) {
    }
}

// Nothing is drawn without a picture.
void mdiDoc::Draw_RedrawAllGlyphs() {
    if (!Picture()) return;
    for (const GlyphEntry& g : Glyphs_)
        if (g.InUse) drawGlyph(g);
}

void mdiDoc::Draw_RedrawMyGlyphs(int32_t Tool) {
    PictureBox* pic = Picture();
    if (!pic) return;
    try {
        for (const GlyphEntry& g : Glyphs_)
            if (g.InUse && g.Tool == Tool) drawGlyph(g);
    } catch (...) {
        // An error partway through can leave the pen in copy mode from drawGlyph, so invert mode
        // is restored here.
        pic->DrawMode = PictureBox::vbInvert;
    }
}
