// The magnitude extraction run and its guide star: the pick on the master
// image, the run over the image list and the tracking of the guide star in
// each image. The window feeds them its values and serves as the RunHost
// (opening images, the prompt, the options read per image and per star, the
// wait for a click); tests drive them with a host of their own.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

#include "document/dochandle.h"
#include "extraction/mxtmatrix.h"
#include "extraction/stardataextractor.h"

class mdiDoc;

namespace MXT {

using StarDataExtractor::CandidateList;

// Position [pixels] and instrumental magnitude of the guide star.
struct GuideStar {
    float X = 0, Y = 0, Mag = 0;
};

// The photometry settings a pick stores from the window's boxes.
struct PhotometrySettings {
    float StarD = 0, inner = 0, outer = 0, Zconstant = 0, Gain = 0, ReadoutNoise = 0, DarkCurrent = 0;
};

struct PickResult {
    bool Ok = false;
    QString Prompt;  // the tool's prompt after the pick
};
// The guide-star pick on the master at the clicked position: clears the
// tool's marks, centroids within guideRadius and measures with the soft
// aperture at exposure E; on success GuideMag, a yellow circle and cross and
// "Guide Star (x,y). Magnitude = m Sigma: s ADU(max) = a". A failed centroid
// ("Failed to get a good centroid.") leaves the clicked position, a failed
// measurement or a kernel fault ("Failed to get good photometry.") the
// centroid and the previous magnitude.
PickResult PickGuideStar(mdiDoc& master, float clickX, float clickY, float guideRadius,
                         const PhotometrySettings& p, float E, GuideStar& guide);

// What the run needs from the window.
class RunHost {
public:
    virtual ~RunHost() = default;
    // Opens entry k of the image list as a new document; an empty handle when
    // the file made none (the opener has told the user why).
    virtual DocHandle OpenImage(int32_t k, const QString& name) = 0;
    // Closes a document of the run.
    virtual void CloseImage(const DocHandle& d) = 0;
    virtual void Prompt(const QString& text) = 0;
    // The progress of the run: image k (from 1) of n.
    virtual void Progress(int32_t k, int32_t n) = 0;
    // Brings the tool window to the front.
    virtual void ShowTool() {}
    // Read for each image: the magnitude tolerance and the guide-star track radius.
    virtual float Tolerance() = 0;
    virtual float GuideRadius() = 0;
    // Read for each star: the differential option and the display option (0, 1, 2).
    virtual bool Differential() = 0;
    virtual int32_t DisplayOption() = 0;
    virtual void Beep() = 0;
    // Lets pending window events run.
    virtual void DoEvents() = 0;
    // Waits one second with the event loop running (no busy wait).
    virtual void WaitOneSecond() = 0;
    virtual bool StopRequested() = 0;
};

// Whether a tracked guide star is taken: all three measurements succeeded,
// each shift below 0.667 x guideRadius and the magnitude change below the
// tolerance, strictly.
bool GuideAccepted(bool measured, float dX, float dY, float dM, float guideRadius, float tolerance);
// "dX=… dY=… dM=…  " with the shifts as "###0.00" and the change as "##0.000".
QString ShiftText(float dX, float dY, float dM);

enum class Track { Accepted, Clicked, Ended };
// Finds the guide star in document d near its last position and updates
// guide. A refused star beeps, marks where it got to, prompts P + the shifts
// + "Click on guide star." and waits, once a second, for a release on d away
// from the last position; Stop or d closing ends the wait (Ended). Ends with
// the prompt P + the shifts + "Okay.".
Track TrackGuideStar(RunHost& host, const DocHandle& d, GuideStar& guide, float StarD, float inner, float outer,
                     float ExposureTime, float Zconstant, const QString& P);

struct RunSettings {
    float StarD = 0, inner = 0, outer = 0, Zconstant = 0;
    float ExposureTime = 0;     // used for every image
    float FaintLimit = 0;       // L: the value stored for what cannot be measured
    float StarTrackRadius = 0;  // centroid radius of the candidates
    int32_t OutputData = 0;     // 0: (X,Y) and image number; 1: (RA,Dec) and date
};

struct RunOutcome {
    MagnitudeMatrix Magnitudes;
    int32_t Finished = 0;  // images whose columns are complete
    bool Stopped = false;  // Stop, or the image being measured closed
};

// The run over imageFiles: element 0 of list becomes the guide star, the
// master gives RA and Dec when it has a plate solution and is then closed
// through the host, each image is opened through the host, tracked, every
// qualified candidate is measured at its shifted master position and the
// image is closed. A file
// that opens no document gets L below the header; a failed measurement
// stores L. A stopped run keeps the finished columns. guide ends at the last
// image's values.
RunOutcome RunExtraction(RunHost& host, CandidateList& list, const DocHandle& master, GuideStar& guide,
                         const RunSettings& s, const QStringList& imageFiles);

}  // namespace MXT
