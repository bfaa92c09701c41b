#include "fuzzsupport.h"

#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <filesystem>
#include <memory>

#include "fileio/ccdimage.h"
#include "settings/cameras.h"
#include "settings/startup.h"

namespace fuzz {
namespace {

std::string& scratch() {
    static std::string dir;
    return dir;
}

void removeScratch() {
    std::error_code ec;
    if (!scratch().empty()) std::filesystem::remove_all(scratch(), ec);
}

}  // namespace

QString scratchPath(const QString& name) { return QString::fromStdString(scratch()) + '/' + name; }

QString writeInput(const QString& name, const uint8_t* data, size_t size) {
    const QString p = scratchPath(name);
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        abort();  // the scratch folder is ours: failing here is the harness's fault
    return p;
}

ScriptedUi& ui() {
    static ScriptedUi* u = new ScriptedUi;  // lives as long as the process
    return *u;
}

void freshOpen() {
    // Windows the last input unloaded wait for an event loop to destroy them,
    // as the program's main loop does between commands; without this they
    // pile up over a long run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui().calls.clear();
    FileIO::InitCCDImage();
}

std::vector<std::string> splitParts(const uint8_t* data, size_t size, size_t count) {
    static const std::string separator = "KORPART";
    const std::string all(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    size_t from = 0;
    while (parts.size() + 1 < count) {
        const size_t at = all.find(separator, from);
        if (at == std::string::npos) break;
        parts.push_back(all.substr(from, at - from));
        from = at + separator.size();
    }
    parts.push_back(all.substr(from));
    return parts;
}

QString writePart(const QString& name, const std::vector<std::string>& parts, size_t index) {
    if (index >= parts.size()) {
        const QString p = scratchPath(name);
        QFile::remove(p);
        return p;
    }
    const std::string& b = parts[index];
    return writeInput(name, reinterpret_cast<const uint8_t*>(b.data()), b.size());
}

}  // namespace fuzz

// Once per process, before the first input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // A scratch folder of this process's own (libFuzzer's -jobs runs several).
    const char* shm = "/dev/shm";
    const char* t = std::getenv("TMPDIR");
    std::string tmpl = std::string(std::filesystem::is_directory(shm) ? shm : (t && *t ? t : "/tmp")) + "/korfuzz_XXXXXX";
    if (!mkdtemp(tmpl.data())) abort();
    fuzz::scratch() = tmpl;
    atexit(fuzz::removeScratch);

    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("KORVANE_LIBDIR", KOR_FUZZ_LIBDIR, 0);
    setenv("KORVANE_SETTINGS", (tmpl + "/settings.ini").c_str(), 1);
    // Never destroyed: tearing Qt down in exit handlers, after windows a
    // harness showed, crashes in Qt's own device list.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    QLocale::setDefault(QLocale::c());
    fuzz::ui();
    // The camera table the program loads at start-up (camera identification
    // by size runs in most readers).
    KOR::DataPath = QStringLiteral(KOR_FUZZ_LIBDIR "/Data");
    if (!KOR::LoadCameraTable()) KOR::Cameras = {KOR::UnknownCamera()};
    return 0;
}
