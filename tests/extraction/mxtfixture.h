// The magnitude extraction run without its window: star fields with a guide
// star and two candidates, shifted per image, and a host that records what
// the run asked and answers the wait for a click from the test.
#pragma once
#include <functional>
#include <vector>

#include "extraction/mxtlimits.h"
#include "extraction/mxtrun.h"
#include "extractionfixture.h"

namespace mxtfix {

constexpr float kGuideX = 60.3f, kGuideY = 50.6f;
constexpr float kStarX[] = {120.4f, 150.7f};
constexpr float kStarY[] = {90.2f, 40.3f};

// A 200 x 160 plane of sky 100 with the guide star (peak 8000) and the two
// candidates (peaks 4000 and 2000), all sigma 2, moved by (dx, dy) and their
// peaks scaled by gain.
inline VBArray<float> Field(double dx = 0, double dy = 0, double gain = 1) {
    VBArray<float> p = photfix::Plane(200, 160, 100);
    photfix::AddStar(p, kGuideX + dx, kGuideY + dy, 8000 * gain, 2, 2);
    photfix::AddStar(p, kStarX[0] + dx, kStarY[0] + dy, 4000 * gain, 2, 2);
    photfix::AddStar(p, kStarX[1] + dx, kStarY[1] + dy, 2000 * gain, 2, 2);
    return p;
}

// The list of element 0 and the two candidates at their master positions.
inline MXT::CandidateList Candidates() {
    return extfix::ListOf({extfix::Peak(kStarX[0], kStarY[0], 0), extfix::Peak(kStarX[1], kStarY[1], 0)});
}

struct FakeHost : MXT::RunHost {
    std::function<DocHandle(int32_t)> open;
    // Called at every one-second wait with the number of waits so far.
    std::function<void(int32_t)> onWait;
    std::vector<QString> prompts;
    std::vector<int32_t> progress;
    std::vector<int32_t> closed;  // slots
    int32_t beeps = 0, waits = 0, events = 0;
    bool stop = false, differential = false;
    int32_t display = 0;
    float tolerance = 0.2f, radius = 15;

    DocHandle OpenImage(int32_t k, const QString&) override { return open(k); }
    void CloseImage(const DocHandle& d) override {
        closed.push_back(d.slot());
        DocManagement::CloseDoc(d.slot());
    }
    void Prompt(const QString& text) override { prompts.push_back(text); }
    void Progress(int32_t k, int32_t) override { progress.push_back(k); }
    float Tolerance() override { return tolerance; }
    float GuideRadius() override { return radius; }
    bool Differential() override { return differential; }
    int32_t DisplayOption() override { return display; }
    void Beep() override { ++beeps; }
    void DoEvents() override { ++events; }
    void WaitOneSecond() override {
        ++waits;
        if (onWait) {
            onWait(waits);
        } else {  // a wait the test did not expect: end it
            ADD_FAILURE() << "unexpected wait for a guide-star click: " << prompts.back().toStdString();
            stop = true;
        }
    }
    bool StopRequested() override { return stop; }
};

// The tool's marks on d, in table order.
inline std::vector<GlyphEntry> Marks(const mdiDoc& d) {
    std::vector<GlyphEntry> out;
    for (const GlyphEntry& g : d.Glyphs())
        if (g.InUse && g.Tool == MXT::kTool) out.push_back(g);
    return out;
}

// Aperture 6, annulus 10..15, zero point 20, 60 s, faint limit 20, track radius 10.
inline MXT::RunSettings RunSettingsFor(int32_t outputData = 0) {
    MXT::RunSettings s;
    s.StarD = 6;
    s.inner = 10;
    s.outer = 15;
    s.Zconstant = 20;
    s.ExposureTime = 60;
    s.FaintLimit = 20;
    s.StarTrackRadius = 10;
    s.OutputData = outputData;
    return s;
}

}  // namespace mxtfix
