/*
 * Maps handle numbers to open files in one process-wide table, every call under one mutex;
 * findHandle only looks, takeHandle also removes the entry.
 */
#include "handles.h"

#include <limits>
#include <mutex>
#include <unordered_map>

namespace korfits {
namespace {

std::mutex tableLock;
std::unordered_map<int32_t, fitsfile*> table;
int32_t lastHandle = 0;

}  // namespace

int32_t addHandle(fitsfile* f) {
    std::lock_guard<std::mutex> g(tableLock);
    // With INT32_MAX entries every positive number is taken and the search below could never end,
    // so 0 is returned.
    if (table.size() >= size_t(std::numeric_limits<int32_t>::max())) return 0;
    do {
        // Counts on from the last number given, wrapping to 1, so 0 never names a file.
        lastHandle = lastHandle == std::numeric_limits<int32_t>::max() ? 1 : lastHandle + 1;
    } while (table.count(lastHandle));
    table.emplace(lastHandle, f);
    return lastHandle;
}

fitsfile* findHandle(int32_t handle) {
    std::lock_guard<std::mutex> g(tableLock);
    auto it = table.find(handle);
    return it == table.end() ? nullptr : it->second;
}

fitsfile* takeHandle(int32_t handle) {
    std::lock_guard<std::mutex> g(tableLock);
    auto it = table.find(handle);
    if (it == table.end()) return nullptr;
    fitsfile* f = it->second;
    table.erase(it);
    return f;
}

}  // namespace korfits
