// A full disk without special rights: while a FileSizeLimit lives, no file
// this process writes may grow past `bytes`. A write that would is cut short
// at the limit and then refused (EFBIG), as a disk that fills up cuts it;
// SIGXFSZ is ignored meanwhile so that the refusal reaches the writer instead
// of ending the test. Every file the process writes meanwhile is limited,
// the settings store among them: keep the limit above those.
#pragma once
#include <sys/resource.h>

#include <csignal>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*handler_)(int) = nullptr;
};
