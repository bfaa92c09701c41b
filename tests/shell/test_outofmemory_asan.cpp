// Running out of memory while an image is made leaves no half-made document,
// and a member that fills a caller's array never writes outside it.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <QKeyEvent>

#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "frameapp.h"
#include "settings/toolregistry.h"
#include "shell/frmnew.h"
#include "ui/scriptedui.h"

#if defined(__SANITIZE_ADDRESS__)
#define KOR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOR_ASAN 1
#endif
#endif

using namespace DocManagement;

namespace {

class OutOfMemory : public ::testing::Test {
protected:
    void SetUp() override {
        frameApp();
        ResetForStartup();
        DisplayPanel::install(&panel);
        ToolManagement::ActiveTool = ToolManagement::ttNone;
    }
    void TearDown() override {
        frmNew::unload();
        ResetForStartup();
        links() = {};
        DisplayPanel::install(nullptr);
        flushDeletes();
    }
    PanelValues panel;
    ScriptedUi ui;
};

// Leaves this process about `extra` bytes of address space beyond what it holds.
bool limitAddressSpace(size_t extra) {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    rlimit r{};
    r.rlim_cur = r.rlim_max = pages * size_t(sysconf(_SC_PAGESIZE)) + extra;
    return setrlimit(RLIMIT_AS, &r) == 0;
}

// A key press and release of Space on the button, through the application's
// event handler as a user's press goes (it reports what the command raises).
void press(QWidget* button) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    frameApp().notify(button, &down);
    frameApp().notify(button, &up);
}

int failures = 0;
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

// The child's whole run: New Image and the creators with too little memory.
void runOutOfMemory(ScriptedUi& ui) {
    const int16_t earlier = CreateNewDocument(8, 8, 3, itImageFrame);
    check(earlier == 1, "first document in slot 1");
    check(limitAddressSpace(size_t(1) << 30), "setrlimit");

    frmNew& n = frmNew::get();
    n.txtWidth->setText("32760");
    n.txtHeight->setText("32760");
    press(n.cmdOK);
    check(ui.messages().size() == 1, "one message");
    if (!ui.messages().empty())
        check(ui.messages()[0].text == "Error number 7 occurred:\r\nOut of memory\r\nIn module # 0", "message text");
    check(DocOrNull(2) == nullptr, "no second document");
    check(DocSlots.size() > 2 && DocSlots[2].Free, "slot 2 free");
    check(CurrentDoc == earlier, "earlier document current");
    check(frmNew::loaded(), "New Image stays open");

    int number = 0;
    try {
        CreateNewDocument(32760, 32760, 0, itColor);
    } catch (const KorError& e) {
        number = e.number();
    }
    check(number == 7, "CreateNewDocument raises 7");
    check(DocOrNull(2) == nullptr && CurrentDoc == earlier, "CreateNewDocument leaves nothing");

    mdiDoc& d = Docs(earlier);
    number = 0;
    try {
        d.InitDoc(32760, 32760, 0);
    } catch (const KorError& e) {
        number = e.number();
    }
    check(number == 7, "InitDoc raises 7");
    VBArray<float> plane;
    d.CopyFromFPDImage(plane);
    check(d.ImageWidth == 8 && d.ImageHeight == 8 && d.Xmax == 7, "earlier document keeps its size");
    check(plane.ubound(1) == 7 && plane.ubound(2) == 7 && plane(7, 7) == 3, "earlier document keeps its pixels");

    // With the memory back, New Image works in the freed slot.
    rlimit r{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &r);
    n.txtWidth->setText("16");
    n.txtHeight->setText("4");
    press(n.cmdOK);
    check(DocOrNull(2) != nullptr && CurrentDoc == 2 && Docs(2).ImageWidth == 16, "New Image after the failure");
}

}  // namespace

TEST_F(OutOfMemory, NewImageLeavesNoHalfMadeDocument) {
#ifdef KOR_ASAN
    GTEST_SKIP() << "the sanitizer's allocator ends the process on a failed allocation";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            runOutOfMemory(ui);
            std::fflush(stderr);
            std::_Exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(OutOfMemory, LittleHistogramChecksTheCallersBounds) {
    const int16_t slot = CreateNewDocument(3, 3, 0, itImageFrame);
    mdiDoc& d = Docs(slot);
    VBArray<float> plane(0, 2, 0, 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) plane(x, y) = float(x + 3 * y);
    d.CopyToFPDImage(plane);
    d.Ignore = 0;
    d.ImageStatistics();

    VBArray<float> shifted(1, 1000);
    shifted.fill(-1);
    int number = 0;
    try {
        d.ImageStatistics_LilHisto(shifted);
    } catch (const KorError& e) {
        number = e.number();
    }
    EXPECT_EQ(number, 9);
    for (float v : shifted.vec()) ASSERT_EQ(v, -1);

    // Values 0..8 spread over the big histogram's 100001 bins (k × 12500);
    // folded by 999 / 100000 each lands alone.
    VBArray<float> lil(0, 999);
    d.ImageStatistics_LilHisto(lil);
    const int expected[] = {0, 125, 250, 375, 500, 624, 749, 874, 999};
    float total = 0;
    for (int b : expected) EXPECT_EQ(lil(b), 1) << "bin " << b;
    for (float v : lil.vec()) total += v;
    EXPECT_EQ(total, 9);
}
