#include "filters/customfilter.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "binder/binder.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "fileio/savefitsas.h"
#include "filters/kernelfilters.h"
#include "filters/mdicustom.h"
#include "settings/startup.h"
#include "base/littleendian.h"
#include "base/numberformat.h"
#include "ui/ui.h"

namespace Filters {

std::array<float, 25> CustomKernel{};
int16_t CustomSize = 0;
float CustomMultiplier = 0;
float CustomAdder = 0;

namespace {

using namespace LittleEndian;

using KernelFilterExport = binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, float, float)>;
const KernelFilterExport fpCust3{"libkor32fp.so", "fpCust3"};
const KernelFilterExport fpCust5{"libkor32fp.so", "fpCust5"};

constexpr int kHeaderBytes = 12;
constexpr int kLongestFile = kHeaderBytes + 25 * 4;


const QString kFilterFiles = QStringLiteral("Filter Files (*.flt)|*.flt");

}  // namespace

std::optional<FilterFile> ParseFilterFile(const QByteArray& bytes) {
    if (bytes.size() < kHeaderBytes) return std::nullopt;
    FilterFile f;
    f.Size = int16At(bytes, 0);
    f.Multiplier = singleAt(bytes, 2);
    f.Adder = singleAt(bytes, 6);
    f.Mode = int16At(bytes, 10);
    if (bytes.size() < kHeaderBytes + 4 * f.Count()) return std::nullopt;
    for (int i = 0; i < f.Count(); ++i) f.Kernel[size_t(i)] = singleAt(bytes, kHeaderBytes + 4 * i);
    return f;
}

QByteArray FilterFileBytes(const FilterFile& f) {
    QByteArray b;
    putInt16(b, f.Size);
    putSingle(b, f.Multiplier);
    putSingle(b, f.Adder);
    putInt16(b, f.Mode);
    for (int i = 0; i < f.Count(); ++i) putSingle(b, f.Kernel[size_t(i)]);
    return b;
}

float CustomFactor(bool Divisor) {
    if (!Divisor) return CustomMultiplier;
    return CustomMultiplier == 0 ? 0.0f : float(1.0 / double(CustomMultiplier));
}

int32_t CustomConvolve(VBArray<float>& Source, VBArray<float>& Result, float Factor) {
    VBArray<float> kernel(0, 24);
    std::copy(CustomKernel.begin(), CustomKernel.end(), kernel.vec().begin());
    const KernelFilterExport& f = CustomSize == 3 ? fpCust3 : fpCust5;
    return f(Source.ppsa(), Result.ppsa(), kernel.ppsa(), Factor, CustomAdder);
}

void ApplyCustomFilter() {
    mdiCustom* w = mdiCustom::ifLoaded();
    if (!w) return;
    const BusyCursor busy;
    const int16_t srcSlot = DocManagement::CurrentDoc;
    mdiDoc& src = DocManagement::Docs(srcSlot);
    VBArray<float> source;
    src.CopyFromFPDImage(source);
    VBArray<float> result(0, src.Xmax, 0, src.Ymax);
    const bool divisor = w->lblMult->text() != QLatin1String("Multiplier");
    if (!LibraryCallSucceeded(CustomConvolve(source, result, CustomFactor(divisor)), "ApplyCustomFilter")) return;
    const QString history = CustomSize == 3 ? QStringLiteral("3x3 Custom filter applied")
                                            : QStringLiteral("5x5 Custom filter applied");
    ShowFilteredDocument(srcSlot, result, QStringLiteral("Filtered"), history);
}

void LoadCustomFilter() {
    mdiCustom* w = mdiCustom::ifLoaded();
    if (!w) return;
    QString path;
    {
        const FileIO::ToolTimerPause pause;
        Ui::OpenRequest r;
        r.title = QStringLiteral("Load Filter");
        r.filter = kFilterFiles;
        r.initialFolder = KOR::FilterPath;
        r.initialName = QStringLiteral("*.FLT");
        const Ui::OpenResult chosen = Ui::get().openFiles(r);
        if (chosen.cancelled()) return;
        path = chosen.paths.front();
        KOR::FilterPath = chosen.folder.isEmpty() ? QFileInfo(path).absolutePath() : chosen.folder;
    }
    const BusyCursor busy;
    // The whole file is read before anything changes, so a short or
    // unreadable file leaves the kernel and the boxes as they were.
    std::optional<FilterFile> f;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) f = ParseFilterFile(file.read(kLongestFile));
    if (!f) {
        Ui::get().msgBox(QStringLiteral("Error encountered while trying to open file, please retry."), Ui::Exclamation,
                         QStringLiteral("KOR for Windows"));
        return;
    }
    CustomSize = f->Size;
    CustomMultiplier = f->Multiplier;
    CustomAdder = f->Adder;
    w->SelectSize(f->Size == 3 ? 3 : 5);
    for (int i = 0; i < f->Count(); ++i) {
        CustomKernel[size_t(i)] = f->Kernel[size_t(i)];
        w->txtF[size_t(i)]->setText(NumberFormat::Format(CustomKernel[size_t(i)], QStringLiteral("0.0#")));
    }
    w->txtMult->setText(NumberFormat::Format(CustomMultiplier, QStringLiteral("0.0#")));
    w->txtAdd->setText(NumberFormat::Format(CustomAdder, QStringLiteral("0.0#")));
    w->lblMult->setText(f->Mode == 1 ? QStringLiteral("Multiplier") : QStringLiteral("Divisor"));
    for (size_t i = 9; i < 25; ++i) {
        if (f->Size == 3) {
            CustomKernel[i] = 0;
            w->txtF[i]->setText(QStringLiteral("0.0"));
        }
        w->txtF[i]->setVisible(f->Size != 3);
    }
}

void SaveCustomFilter() {
    mdiCustom* w = mdiCustom::ifLoaded();
    if (!w) return;
    QString path;
    {
        const FileIO::ToolTimerPause pause;
        Ui::SaveRequest r;
        r.title = QStringLiteral("Save Filter As");
        r.filter = kFilterFiles;
        r.initialFolder = KOR::FilterPath;
        r.initialName = QStringLiteral("CUSTOM.FLT");
        r.overwritePrompt = false;  // asked below, with the program's own words
        const Ui::SaveResult chosen = Ui::get().saveFile(r);
        if (chosen.cancelled()) return;
        path = chosen.path;
        KOR::FilterPath = QFileInfo(path).absolutePath();
    }
    FilterFile f;
    f.Size = CustomSize;
    f.Multiplier = CustomMultiplier;
    f.Adder = CustomAdder;
    f.Mode = w->lblMult->text() == QLatin1String("Multiplier") ? 1 : 0;
    f.Kernel = CustomKernel;
    if (QFileInfo::exists(path)) {
        Ui::Message ask;
        ask.text = QStringLiteral("Overwrite existing file?");
        ask.buttons = Ui::YesNo;
        ask.defaultButton = 2;
        if (Ui::get().message(ask) != Ui::Yes) return;
    }
    const BusyCursor busy;
    // Written beside the target and renamed over it only when complete.
    QSaveFile out(path);
    const QByteArray bytes = FilterFileBytes(f);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        Ui::get().msgBox(QStringLiteral("Error occurred trying to save file, please retry."), Ui::Exclamation);
}

}  // namespace Filters
