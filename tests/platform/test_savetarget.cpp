// Where a renaming save writes: the chain of links followed from each link's
// own folder, loops and over-long chains refused, the new file beside the
// file finally named, and what a user without rights is refused.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "savescopes.h"
#include "savetarget/savetarget.h"

namespace fs = std::filesystem;

namespace {

struct Folder {
    Folder() {
        char name[] = "/tmp/korsaveXXXXXX";
        path = mkdtemp(name);
        chmod(path.c_str(), 0755);  // an unprivileged child must reach into it
    }
    ~Folder() { fs::remove_all(path); }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

void link(const std::string& text, const std::string& at) { ASSERT_EQ(symlink(text.c_str(), at.c_str()), 0) << at; }

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(SaveTarget, ResolvesTheChainFromEachLinksOwnFolder) {
    Folder d;
    fs::create_directories(d / "real/deep");
    fs::create_directories(d / "sub");
    fs::create_directories(d / "elsewhere/real");
    std::ofstream(d / "real/target.fits") << "x";
    std::ofstream(d / "elsewhere/real/target.fits") << "decoy";
    chmod((d / "real/target.fits").c_str(), 0640);
    link("real/target.fits", d / "rel.fits");
    link(d / "real/target.fits", d / "abs.fits");
    link("../real/target.fits", d / "sub/up.fits");
    link("sub/up.fits", d / "chain.fits");
    link("real/none.fits", d / "dangling.fits");
    link("real/deep", d / "folderlink");
    link("../target.fits", d / "real/deep/viafolder.fits");  // ".." from the folder the link is really in
    link("missing/x.fits", d / "nofolder.fits");
    const struct {
        const char* saved;
        const char* file;  // what the answer names, relative to the folder
        bool exists;
    } cases[] = {
        {"new.fits", "new.fits", false},
        {"real/target.fits", "real/target.fits", true},
        {"rel.fits", "real/target.fits", true},
        {"abs.fits", "real/target.fits", true},
        {"sub/up.fits", "real/target.fits", true},
        {"chain.fits", "real/target.fits", true},
        {"dangling.fits", "real/none.fits", false},
        {"folderlink/viafolder.fits", "real/target.fits", true},
        {"nofolder.fits", "missing/x.fits", false},
    };
    CurrentFolderScope cwd(d / "elsewhere");
    ASSERT_TRUE(cwd.changed());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        savetarget::Target t;
        ASSERT_EQ(savetarget::Resolve(d / c.saved, t), 0);
        EXPECT_EQ(fs::weakly_canonical(t.file), fs::weakly_canonical(d / c.file));
        EXPECT_FALSE(fs::is_symlink(t.file));
        EXPECT_EQ(t.exists, c.exists);
        EXPECT_EQ(t.mode, c.exists ? 0640u : 0u);
    }
}

TEST(SaveTarget, LoopsAndChainsLongerThanTheSystemFollowsAreRefused) {
    Folder d;
    link("self", d / "self");
    link("b", d / "a");
    link("a", d / "b");
    for (int i = 1; i <= 41; ++i) link(i < 41 ? "c" + std::to_string(i + 1) : "end", d / ("c" + std::to_string(i)));
    savetarget::Target t;
    for (const char* name : {"self", "a", "c1"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(savetarget::Resolve(d / name, t), ELOOP);
        savetarget::FileBeside f(d / name, ".x");
        EXPECT_EQ(f.error(), ELOOP);
        EXPECT_EQ(f.fd(), -1);
    }
    // Forty links, as many as open() follows, are a chain to a new file.
    ASSERT_EQ(savetarget::Resolve(d / "c2", t), 0);
    EXPECT_EQ(t.file, d / "end");
    EXPECT_FALSE(t.exists);
    EXPECT_EQ(entries(d.path).size(), 44u);  // nothing made
}

// The new file is made beside the file named, and commit puts it there; a
// new file gets 0666 less the umask, a replaced one its old mode.
TEST(SaveTarget, TheNewFileIsMadeBesideTheFileNamedAndTakesItsPlace) {
    Folder d;
    fs::create_directories(d / "real");
    link("real/t.avi", d / "l.avi");
    {
        UmaskScope mask(027);
        savetarget::FileBeside f(d / "l.avi", ".avi");
        ASSERT_EQ(f.error(), 0);
        EXPECT_EQ(fs::path(f.path()).parent_path(), fs::path(d / "real"));
        EXPECT_EQ(modeOf(f.path()), 0640);
        ASSERT_EQ(write(f.fd(), "new", 3), 3);
        ASSERT_EQ(f.commit(), 0);
    }
    EXPECT_EQ(linkText(d / "l.avi"), "real/t.avi");
    EXPECT_EQ(modeOf(d / "real/t.avi"), 0640);
    chmod((d / "real/t.avi").c_str(), 0604);
    {
        // Left to a writer that makes the file itself, the mode is still kept.
        savetarget::FileBeside f(d / "l.avi", ".avi");
        ASSERT_EQ(f.error(), 0);
        f.leaveToWriter();
        std::ofstream(f.path()) << "again";
        ASSERT_EQ(f.commit(), 0);
    }
    EXPECT_EQ(modeOf(d / "real/t.avi"), 0604);
    {
        savetarget::FileBeside f(d / "l.avi", ".avi");
        ASSERT_EQ(f.error(), 0);
    }  // never committed: gone
    EXPECT_EQ(entries(d / "real"), std::vector<std::string>{"t.avi"});
    std::ifstream in(d / "real/t.avi");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "again");
}

// What a user without rights may not do, seen from a child that drops to
// "nobody" (as root; otherwise the child is the user itself): an existing
// file that user may not write is refused, and a folder that refuses the new
// file fails the save; neither falls back to replacing a link.
TEST(SaveTarget, AUserIsRefusedWhatTheyMayNotWrite) {
    Folder d;
    const bool root = geteuid() == 0;
    constexpr uid_t kNobody = 65534;
    fs::create_directories(d / "open");
    fs::create_directories(d / "closed");
    chmod((d / "open").c_str(), 0777);
    chmod((d / "closed").c_str(), 0755);
    if (!root) chmod((d / "closed").c_str(), 0555);
    std::ofstream(d / "open/readonly.fits") << "old";
    std::ofstream(d / "open/writable.fits") << "old";
    std::ofstream(d / "closed/shared.fits") << "old";
    chmod((d / "open/readonly.fits").c_str(), 0444);
    chmod((d / "open/writable.fits").c_str(), 0664);
    chmod((d / "closed/shared.fits").c_str(), 0666);
    if (root) {
        ASSERT_EQ(chown((d / "open/readonly.fits").c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown((d / "open/writable.fits").c_str(), kNobody, kNobody), 0);
    }
    link("../closed/new.fits", d / "open/tonew.fits");
    link("../closed/shared.fits", d / "open/toshared.fits");
    link("readonly.fits", d / "open/toreadonly.fits");
    const struct {
        const char* saved;
        int resolve, create;  // Resolve's answer, FileBeside's
    } cases[] = {
        {"open/readonly.fits", EACCES, EACCES},
        {"open/toreadonly.fits", EACCES, EACCES},
        {"open/tonew.fits", 0, EACCES},     // the folder of the file named refuses
        {"open/toshared.fits", 0, EACCES},  // a file the user may write, in such a folder
        {"open/writable.fits", 0, 0},
    };
    int answers[std::size(cases)][2] = {};
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        if (root && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
        for (size_t i = 0; i < std::size(cases); ++i) {
            savetarget::Target t;
            answers[i][0] = savetarget::Resolve(d / cases[i].saved, t);
            savetarget::FileBeside f(d / cases[i].saved, ".fits");
            answers[i][1] = f.error();
            if (f.error() == 0 && (write(f.fd(), "new", 3) != 3 || f.commit() != 0)) answers[i][1] = -1;
        }
        const ssize_t n = write(pipeFds[1], answers, sizeof answers);
        _exit(n == ssize_t(sizeof answers) ? 0 : 3);
    }
    close(pipeFds[1]);
    ASSERT_EQ(read(pipeFds[0], answers, sizeof answers), ssize_t(sizeof answers));
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(answers[i][0], cases[i].resolve) << cases[i].saved;
        EXPECT_EQ(answers[i][1], cases[i].create) << cases[i].saved;
    }
    // Only the writable file changed; every link is as it was.
    EXPECT_EQ(entries(d / "open"), (std::vector<std::string>{"readonly.fits", "tonew.fits", "toreadonly.fits",
                                                             "toshared.fits", "writable.fits"}));
    EXPECT_EQ(entries(d / "closed"), std::vector<std::string>{"shared.fits"});
    EXPECT_EQ(linkText(d / "open/tonew.fits"), "../closed/new.fits");
    EXPECT_EQ(linkText(d / "open/toshared.fits"), "../closed/shared.fits");
    EXPECT_EQ(linkText(d / "open/toreadonly.fits"), "readonly.fits");
    for (const char* f : {"open/readonly.fits", "closed/shared.fits", "open/writable.fits"}) {
        std::ifstream in(d / f);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(f) == "open/writable.fits" ? "new" : "old") << f;
    }
    EXPECT_EQ(modeOf(d / "open/writable.fits"), 0664);
}
