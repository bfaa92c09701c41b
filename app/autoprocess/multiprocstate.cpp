#include "autoprocess/multiprocstate.h"

namespace MultiProc {

std::array<float, 6> Param{};
int32_t SourceImageType = 0;
VBArray<float> StackSum, FrameCoverage, StackCoverage, StackSumRed, StackSumGreen, StackSumBlue;
QStringList SlaveFiles;

void EraseRunArrays() {
    for (VBArray<float>* a : {&StackCoverage, &FrameCoverage, &StackSumBlue, &StackSumGreen, &StackSumRed, &StackSum})
        a->erase();
    SlaveFiles.clear();
}

}  // namespace MultiProc
