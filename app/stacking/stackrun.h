// The frame every automatic greyscale stacking run shares: the run's own
// staging record, the per-slave status, load, data-log line, preparation,
// showing, elongation test, alignment and verdict, and the result's place in
// the master window. A run holds the busy flag from start to end; the frames
// live in its record, so an image opened while the run yields cannot take
// the place of the frame being stacked.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "autoprocess/stages.h"
#include "binder/binder.h"
#include "fileio/ccdimage.h"
#include "safearray/vbarray.h"
#include "base/busy.h"
#include "document/dochandle.h"

class mdiDoc;
class mdiMultiProc;

namespace MultiProc {

// kor32fp's fill of a plane with one value, for the coverage planes of every
// stacking run.
inline const binder::Export<int32_t(SAFEARRAY**, float)> fpFillSingle{"libkor32fp.so", "fpFillSingle"};

// The run's counts: SlaveIndex is the slave being processed (the first not
// processed once the loop ends), RejectedFrames the slaves rejected.
extern int16_t SlaveIndex, RejectedFrames;

class StackRun {
public:
    // Starts a run on the window's prepared master (PreparedMaster):
    // RejectedFrames 0, the running star positions from the master's stars.
    // Without MasterPlane the frame takes the master's record but none of
    // its planes (grey or colour), for a run that stores the master from the
    // prepared master and replaces the frame with the first slave.
    enum class Plane { MasterPlane, NoPlane };
    explicit StackRun(mdiMultiProc& window, Plane plane = Plane::MasterPlane);

    mdiMultiProc& w;
    CCDImageRecord frame;   // the frame being worked on; the master at the start (its plane unless NoPlane)
    StageControls controls;
    int H = 0;              // the number of slaves
    int16_t width = 0, height = 0;  // the prepared master's size, the run's size

    mdiDoc& master() const;
    bool stopRequested() const;
    void status(const QString& text) const;
    QString statusText() const;
    // Appends to the data log when alignment data are saved.
    static void alignLog(const QString& text);
    // The slave's path (entry i of SlaveFiles, opened against the selection).
    QString slavePath(int i) const;

    // Status, load into the run's record and the data-log line of slave i.
    // False after "Error loading slave file: ..." and the status "Aborted".
    bool loadSlave(int i);
    // The same without the status.
    bool loadFrame(int i);
    // Calibration, noise filter, prescale, 2x resampling and square pixels
    // (either forgets the frame's plate solutions, ForgetPlateSolutions).
    // A doubled side beyond 32767 raises KorError 6.
    void prepare();
    // A prepared slave whose size is not the master's is rejected (logged,
    // counted, one turn of the event loop) before it is shown: the master
    // window cannot show a plane of another size.
    bool sizeDiffers();
    // The prepared slave in the master window under "Slave File" i. With
    // exchange the window takes the frame's plane for its own, and the frame
    // is left with the window's old plane: for a slave the run changes no
    // further, read back from the window.
    void show(int i, bool exchange = false);
    // Marks, elongation, alignment (Coverage moved with the frame
    // when given) and verdict. True when the frame is used; a rejected frame
    // has been logged, counted and the event loop given a turn. afterAlign
    // runs between the alignment and the verdict (a normalising median run
    // takes its background mean there).
    bool alignAndJudge(VBArray<float>* coverage, const std::function<void()>& afterAlign = {});
    // Whether the window asks for the slaves to be aligned on one or two stars.
    bool aligning() const;

    // The master window takes the run's record (LoadDocData through the
    // staging record, which keeps the record but not its plane).
    void loadIntoMaster();
    // Marks cleared, the window redrawn, the caption set, status "Done".
    void showResult(const QString& caption);

    // A rejected frame: the data-log text ended, the status, the count and a
    // turn of the event loop.
    void reject(const QString& logText, const QString& statusText);

private:
    KOR::BusyGuard busy_;
};

// Ends a run on the exception in flight (call inside a catch block): a master
// window closed meanwhile shows its handle's message, any other error "Error
// number ... occurred." under "KOR for Windows: MultiImageProc"; then the
// status "Aborted".
void ReportRunError(mdiMultiProc& w);

// "[" & Number & "]" & text: the master window's captions.
QString MasterCaption(const mdiDoc& d, const QString& text);

// Individual files: the master window's image turned and mirrored with the
// run's options before its own file is written, as each slave is; its
// header and history stay as the master load left them, but for the
// world-coordinate cards, which a turn leaves out.
void TurnMasterForItsFile(StackRun& run);

// A result on the master's grid (an aligned frame, or a stack of aligned
// frames) is placed on the sky as the master is: its own world-coordinate
// cards give way to those of the prepared master (PreparedMaster), which has
// none when a stage moved its pixels. Every other card stays as it was.
void TakeMastersWorldCoordinates(QStringList& Cards);

// The same on a document's other cards for the lifetime of the object; then
// the document's own cards come back (when it is still open). For a window
// that keeps its header from frame to frame, whose outputs are on the
// master's grid only while the run aligns.
class MastersWorldCoordinates {
public:
    explicit MastersWorldCoordinates(const DocHandle& doc);
    ~MastersWorldCoordinates();
    MastersWorldCoordinates(const MastersWorldCoordinates&) = delete;
    MastersWorldCoordinates& operator=(const MastersWorldCoordinates&) = delete;

private:
    DocHandle doc_;
    QStringList own_;
    bool changed_ = false;
};

}  // namespace MultiProc
