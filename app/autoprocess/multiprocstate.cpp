#include "autoprocess/multiprocstate.h"

#include <QDir>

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

}  // namespace MultiProc

// A name that is already a full path (or a selection without a folder) is
// used as it stands.
QString MultiProcVariables::PathOfSelected(const QString& Name) const {
    if (SelectionFolder.isEmpty() || QDir::isAbsolutePath(Name)) return Name;
    return QDir(SelectionFolder).filePath(Name);
}
