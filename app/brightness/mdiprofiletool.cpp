/*
 * Samples pixel values along a line drawn on the current image and plots them. Loading registers a
 * mouse-release handler and a line mouse mode with ToolManagement; each release runs
 * GetLineProfileData, which orders the end points, draws the line, fills Profile through
 * LineProfile and calls PlotProfile. PlotProfile scales the plot either to the profile's own range
 * or to the display's user black and white, as the radio buttons choose. ProfileValid gates
 * replotting and saving, and the save writes the end points and every value to the data log;
 * unloading removes both registrations and the tool's glyphs.
 */
#include "mdiprofiletool.h"

#include <QCloseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <cmath>

#include "settings/toolwindowload.h"
#include "document/displaypanel.h"
#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "settings/datalogger.h"
#include "base/mathops.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/plotbox.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

// Plot colours: background, joining segments, and the dots for the auto and the user black and
// white ranges.
constexpr int32_t Background = PlotBox::RGB(64, 96, 64);
constexpr int32_t Segment = PlotBox::RGB(128, 64, 0);
constexpr int32_t AutoPoint = PlotBox::RGB(255, 192, 64);
constexpr int32_t BlackWhitePoint = PlotBox::RGB(255, 255, 0);
const QString crlf = QStringLiteral("\r\n");

int32_t cint(float v) { return NumberFormat::RoundToInt32(v); }

// "(x , y)" with both rounded to whole pixels.
QString point(float x, float y) {
    return QStringLiteral("(%1 , %2)").arg(cint(x)).arg(cint(y));
}

void profileFailed(const char* text) {
    Ui::get().msgBox(QString::fromLatin1(text), Ui::OKOnly, QStringLiteral("Korvane error."));
}

// Null when no documents exist, and callers then skip their glyph work.
mdiDoc* currentDoc() { return DocManagement::DocsExist ? DocManagement::DocOrNull(DocManagement::CurrentDoc) : nullptr; }

}  // namespace

mdiProfileTool::mdiProfileTool() {
    setupUi(this);
    for (int i = 0; i < 2; ++i)
        connect(opbData(i), &QRadioButton::clicked, this, [this, i] { opbData_Click(i); });
    connect(cmdSaveProfile, &QPushButton::clicked, this, &mdiProfileTool::cmdSaveProfile_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiProfileTool::cmdCancel_Click);
}

QRadioButton* mdiProfileTool::opbData(int index) const {
    // Looked up by object name on each call.
    return findChild<QRadioButton*>(QStringLiteral("opbData_%1").arg(index));
}

void mdiProfileTool::Form_Load() {
    LoadToolWindow(this, "mdiProfileTool", "ProfTool", ToolManagement::ttProfileTool);
    ToolManagement::SetMouseEntry(ToolManagement::ttProfileTool, ToolManagement::MouseEvent::Release,
                                  [](const DocHandle&, int16_t, int16_t) {
                                      // The handler ignores its arguments, reads the press and
                                      // release points from the current document, and does nothing
                                      // unless the window is loaded.
                                      if (mdiProfileTool* w = ifLoaded()) w->GetLineProfileData();
                                  });
    // An image brought to the front while the tool is open takes its mouse mode.
    ToolManagement::SetMouseMode(ToolManagement::ttProfileTool, [] { return int32_t(cgLine); });
    Initform();
    // Activating here sets the line glyph on the current image at load time.
    Form_Activate();
}

void mdiProfileTool::Form_Activate() {
    ToolManagement::ToolActivated(ToolManagement::ttProfileTool);
    if (mdiDoc* d = currentDoc()) d->CurrentGlyph = cgLine;
}

void mdiProfileTool::Form_Unload() {
    ToolManagement::SetMouseEntry(ToolManagement::ttProfileTool, ToolManagement::MouseEvent::Release, nullptr);
    ToolManagement::SetMouseMode(ToolManagement::ttProfileTool, nullptr);
    ToolManagement::ToolUnloaded(QStringLiteral("mdiProfileTool"));
    if (mdiDoc* d = currentDoc()) {
        d->Draw_ClearMyGlyphs(ToolManagement::ttProfileTool);
        // Clears the glyph mode the tool set on the image.
        d->CurrentGlyph = 0;
    }
}

void mdiProfileTool::BringToFront() { KOR::BringChildToFront(this); }

void mdiProfileTool::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

void mdiProfileTool::cmdCancel_Click() {
    // Cancel discards the profile before closing.
    Profile.erase();
    unload();
}

void mdiProfileTool::Initform() {
    // A one-element profile and ProfileValid false leave nothing to replot or save until a line is
    // drawn.
    Profile.redim({0}, {0});
    ProfileValid = false;
    picProfile->BackColor = Background;
    picProfile->Cls();
    cmdSaveProfile->setEnabled(false);
    // The user black and white button is selected without emitting signals.
    QSignalBlocker quiet(opbData(1));
    opbData(1)->setChecked(true);
}

void mdiProfileTool::GetLineProfileData() {
    ProfileValid = false;
    cmdSaveProfile->setEnabled(false);
    mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    float X1 = d.XPixelDown, Y1 = d.YPixelDown, X2 = d.XPixelUp, Y2 = d.YPixelUp;
    if (X1 == X2 && Y1 == Y2) {
        Ui::get().msgBox(QStringLiteral("Begin and End points are the same."), Ui::OKOnly,
                         QStringLiteral("Korvane advisory."));
        return;
    }
    // Step along the longer axis (y on a tie), from the smaller coordinate.
    const float dx = std::fabs(X1 - X2), dy = std::fabs(Y1 - Y2);
    // The longer span picks the axis; on a tie the profile steps along y. Example: (10,5) to (2,8)
    // gives dx 8 and dy 3, so it runs along x and the points are swapped to (2,8) to (10,5).
    ProfileX = dy < dx;
    if (ProfileX ? X1 > X2 : Y1 > Y2) {
        Math::SwapSingles(X1, X2);
        Math::SwapSingles(Y1, Y2);
    }
    // Kept for the data log lines in cmdSaveProfile_Click.
    LineX1 = X1, LineY1 = Y1, LineX2 = X2, LineY2 = Y2;
    lblStartCoordinates->setText(QStringLiteral("From: ") + point(X1, Y1));
    lblEndCoordinates->setText(QStringLiteral("To: ") + point(X2, Y2));
    d.Draw_Line(X1, Y1, X2, Y2, LineColor, ToolManagement::ttProfileTool);

    const int32_t a = cint(ProfileX ? X1 : Y1);
    // Example: (4.1,6.0) to (4.3,6.4) steps along y, both ends round to 6, and Profile becomes the
    // single value at pixel (4,6).
    if (!d.LineProfile(X1, Y1, X2, Y2, ProfileX, Profile) && a == cint(ProfileX ? X2 : Y2)) {
        // Shorter than one step: sampling forms no slope, so the profile is
        // the one pixel at the start.
        const int32_t across = cint(ProfileX ? Y1 : X1);
        // Bounds a..a make PlotProfile report its error, yet ProfileValid and the save button stay
        // on, so the value can still be logged.
        Profile.redim({a}, {a});
        Profile(a) = ProfileX ? d.GetPixelValue(int16_t(a), int16_t(across))
                              : d.GetPixelValue(int16_t(across), int16_t(a));
    }
    ProfileValid = true;
    cmdSaveProfile->setEnabled(true);
    PlotProfile();
}

// A range without width or height cannot be scaled: the error message, and
// the profile stays held.
void mdiProfileTool::PlotProfile() {
    // Bounds are narrowed to int16 and kept for cmdSaveProfile_Click.
    ProfileLo = int16_t(Profile.lbound());
    ProfileHi = int16_t(Profile.ubound());
    picProfile->Cls();
    picProfile->DrawWidth = 1;
    if (ProfileHi == ProfileLo) return profileFailed("Error in Plot Line Profile.");

    const bool autoRange = opbData(0)->isChecked();
    // Sentinels that the first sample replaces in the auto range.
    float Min = 1e32f, Max = -1e32f;
    if (autoRange) {
        for (int32_t i = ProfileLo; i <= ProfileHi; ++i) {
            Min = std::min(Min, Profile(i));
            Max = std::max(Max, Profile(i));
        }
    } else {
        // The user levels may not cover the profile, so points outside them fall off the plot.
        DisplayPanel::get().GetUserBlackWhite(Min, Max);
    }
    lblMin->setText(QStringLiteral("Min: ") + StringOps::SingleToText(Min));
    lblMax->setText(QStringLiteral("Max: ") + StringOps::SingleToText(Max));
    // The negated test also fails when Min or Max is NaN.
    if (!(Min - Max != 0)) return profileFailed("Error in Plot Line Profile.");

    // Max at the top, Min at the bottom, one x unit per sample.
    picProfile->Scale(ProfileLo, Max, ProfileHi, Min);
    for (int32_t i = ProfileLo; i < ProfileHi; ++i) picProfile->Line(i, Profile(i), i + 1, Profile(i + 1), Segment);
    // Dots are drawn wider over the segments, in the colour of the chosen range.
    picProfile->DrawWidth = 2;
    const int32_t dot = autoRange ? AutoPoint : BlackWhitePoint;
    for (int32_t i = ProfileLo; i <= ProfileHi; ++i) picProfile->PSet(i, Profile(i), dot);
    picProfile->DrawWidth = 1;
    // Plotting follows a release on the image window, and this brings the tool back in front of
    // it.
    BringToFront();
}

void mdiProfileTool::opbData_Click(int) {
    // With no valid profile a range change does nothing; otherwise the tool's line is redrawn on
    // the image before the replot.
    if (!ProfileValid) return;
    if (mdiDoc* d = currentDoc()) d->Draw_RedrawMyGlyphs(ToolManagement::ttProfileTool);
    PlotProfile();
}

void mdiProfileTool::cmdSaveProfile_Click() {
    if (!ProfileValid) return;
    try {
        const mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
        // Title, image file, rounded end points, a heading, then one coordinate and value per
        // line.
        QString t = crlf + QStringLiteral("Korvane Profile Tool") + crlf;
        t += QStringLiteral("Image: ") + d.OriginalFileName + crlf;
        t += QStringLiteral("From:  ") + point(LineX1, LineY1) + crlf;
        t += QStringLiteral("To:    ") + point(LineX2, LineY2) + crlf;
        t += QStringLiteral("Coordinate  PV[ADUs]") + crlf;
        for (int32_t i = ProfileLo; i <= ProfileHi; ++i)
            t += NumberFormat::Str(i) + QStringLiteral("   ") + StringOps::SingleToText(Profile(i)) + crlf;
        DataLogger::DataLog(t);
    } catch (...) {
        // Any exception while building or logging the text shows this message instead.
        profileFailed("Error in Save Line Profile.");
    }
}
