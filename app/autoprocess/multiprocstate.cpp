/*
 * Defines the MultiProc module state that outlives the auto-process window: run parameters, image
 * type, stacking planes, slave list and tracked star positions. EraseRunArrays empties the planes
 * and the slave list. MasterDocument resolves the window's master, preferring the handle over the
 * slot number and throwing KorError 91 when neither finds a document.
 */
#include "autoprocess/multiprocstate.h"

#include <QDir>

#include "document/docmanagement.h"
#include "error/korerror.h"

namespace MultiProc {

std::array<float, 6> Param{};
int32_t SourceImageType = 0;
VBArray<float> StackSum, FrameCoverage, StackCoverage, StackSumRed, StackSumGreen, StackSumBlue;
QStringList SlaveFiles;
float TrackStar1X = 0, TrackStar1Y = 0, TrackStar2X = 0, TrackStar2Y = 0;

void EraseRunArrays() {
    for (VBArray<float>* a : {&StackCoverage, &FrameCoverage, &StackSumBlue, &StackSumGreen, &StackSumRed, &StackSum})
        a->erase();
    SlaveFiles.clear();
}

int32_t SaveDirTarget = 0;

mdiDoc& MasterDocument(const MultiProcVariables& window) {
    if (window.MasterHandle.slot() != 0) return window.MasterHandle.require();
    if (mdiDoc* d = DocManagement::DocOrNull(window.MasterDoc)) return *d;
    throw KorError(91, KorError::standardDescription(91));
}

}  // namespace MultiProc

// A name that is already a full path (or a selection without a folder) is
// used as it stands.
QString MultiProcVariables::PathOfSelected(const QString& Name) const {
    if (SelectionFolder.isEmpty() || QDir::isAbsolutePath(Name)) return Name;
    return QDir(SelectionFolder).filePath(Name);
}
