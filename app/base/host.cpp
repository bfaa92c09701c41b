/*
 * Holds the one installed Host pointer; MainWindow gives nullptr while none is installed.
 */
#include "host.h"

namespace KOR {
namespace {
Host* g_host = nullptr;
}  // namespace

Host* host() { return g_host; }

void SetHost(Host* h) { g_host = h; }

QMainWindow* MainWindow() { return g_host ? g_host->mainWindow() : nullptr; }

}  // namespace KOR
