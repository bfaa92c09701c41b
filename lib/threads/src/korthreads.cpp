/*
 * Decides the worker count and runs a call's tasks side by side. RunSideBySide runs task 0 on the
 * caller and hands the rest to a kept pool of Workers()-1 detached threads when it is free and
 * large enough, else to fresh threads joined before it returns; either way the first exception is
 * rethrown once all tasks end.
 */
#include "korthreads.h"

#include <sched.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace KorThreads {

namespace {

// CPUs this process may run on; the mask grows past the fixed cpu_set_t on
// hosts with more than 1024 CPUs.
size_t AffinityCount() {
    // Starts at CPU_SETSIZE and doubles up to 2^20 CPUs while the kernel refuses the mask as too
    // small (EINVAL); any other failure falls back to hardware_concurrency.
    for (size_t cpus = CPU_SETSIZE; cpus <= (size_t(1) << 20); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (!set) break;
        const size_t bytes = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(bytes, set);
        const int rc = sched_getaffinity(0, bytes, set);
        const int count = rc == 0 ? CPU_COUNT_S(bytes, set) : 0;
        const bool tooSmall = rc != 0 && errno == EINVAL;
        CPU_FREE(set);
        if (rc == 0) return count > 0 ? size_t(count) : 1;
        if (!tooSmall) break;
    }
    const unsigned hw = std::thread::hardware_concurrency();
    return hw > 0 ? hw : 1;
}

}  // namespace

size_t WorkersFor(const char* env) {
    if (env && *env) {
        char* end = nullptr;
        errno = 0;
        const long long n = std::strtoll(env, &end, 10);
        while (end && (*end == ' ' || *end == '\t')) ++end;
        // "8 " passes since trailing blanks and tabs are skipped; "8x", "0", "-2" or an overflow
        // fall through to the affinity count, and values above 4096 become 4096.
        if (errno == 0 && end && *end == '\0' && n >= 1) return n > 4096 ? 4096 : size_t(n);
    }
    return AffinityCount();
}

size_t Workers() {
    // A function static, so the environment is read once, on the first call, even when threads
    // call it together.
    static const size_t count = WorkersFor(std::getenv("KORVANE_THREADS"));
    return count;
}

namespace {

// The first exception of a call's tasks.
class FirstError {
public:
    void keep() {
        const std::lock_guard<std::mutex> hold(lock_);
        if (!error_) error_ = std::current_exception();
    }
    void rethrow() {
        if (error_) std::rethrow_exception(error_);
    }

private:
    std::mutex lock_;
    std::exception_ptr error_;
};

void runKept(const std::function<void(size_t)>& task, size_t k, FirstError& error) {
    try {
        task(k);
    } catch (...) {
        error.keep();
    }
}

// Threads that wait for the tasks of one call at a time. Never destroyed:
// its threads wait until the process ends.
class Pool {
public:
    static Pool& get() {
        static Pool* pool = new Pool(Workers() > 1 ? Workers() - 1 : 0);
        return *pool;
    }

    // False, having run nothing, when the threads are taken or too few.
    bool run(size_t count, const std::function<void(size_t)>& task, FirstError& error) {
        // The caller runs task 0, so count - 1 kept threads are needed; with 8 workers there are 7
        // threads and count up to 8 is accepted.
        if (count - 1 > threads_.size()) return false;
        bool idle = false;
        // One call owns the pool at a time; another caller, or a task that calls again, gets false
        // and uses fresh threads.
        if (!busy_.compare_exchange_strong(idle, true)) return false;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            task_ = &task;
            error_ = &error;
            count_ = count;
            next_ = 1;
            pending_ = count - 1;
            // A new generation wakes workers still holding the old one; next_ starts at 1 because
            // the caller takes task 0.
            ++generation_;
        }
        wake_.notify_all();
        runKept(task, 0, error);
        {
            std::unique_lock<std::mutex> hold(lock_);
            // Waits for every handed-out task, so task and error, which live in the caller's
            // frame, are no longer used once this returns.
            done_.wait(hold, [this] { return pending_ == 0; });
            task_ = nullptr;
        }
        busy_.store(false);
        return true;
    }

private:
    explicit Pool(size_t threads) {
        for (size_t t = 0; t < threads; ++t) {
            try {
                threads_.emplace_back([this] { work(); });
            } catch (...) {
                break;  // the threads had so far serve
            }
        }
        for (std::thread& t : threads_) t.detach();
    }

    void work() {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            wake_.wait(hold, [&] { return generation_ != seen; });
            seen = generation_;
            // Workers claim indices under the lock until none remain; one that wakes late finds
            // next_ at count_ or task_ null and waits again.
            while (task_ && next_ < count_) {
                const size_t k = next_++;
                const std::function<void(size_t)>& task = *task_;
                FirstError& error = *error_;
                hold.unlock();
                runKept(task, k, error);
                hold.lock();
                if (--pending_ == 0) done_.notify_one();
            }
        }
    }

    std::vector<std::thread> threads_;
    std::atomic<bool> busy_{false};
    std::mutex lock_;
    std::condition_variable wake_, done_;
    const std::function<void(size_t)>* task_ = nullptr;
    FirstError* error_ = nullptr;
    size_t count_ = 0, next_ = 0, pending_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace

void RunSideBySide(size_t count, const std::function<void(size_t)>& task) {
    if (count == 0) return;
    FirstError error;
    if (count == 1) {
        runKept(task, 0, error);
    } else if (!Pool::get().run(count, task, error)) {
        std::vector<std::thread> fresh;
        for (size_t k = 1; k < count; ++k) {
            try {
                fresh.emplace_back([&task, &error, k] { runKept(task, k, error); });
            } catch (...) {
                runKept(task, k, error);  // no thread to be had: this one runs it
            }
        }
        runKept(task, 0, error);
        // Joined before the rethrow, since each thread refers to task and error on this stack.
        for (std::thread& t : fresh) t.join();
    }
    error.rethrow();
}

}  // namespace KorThreads
