/*
 * Tests the tool registry: the loaded flags for each window, the ActiveTool value, and the bulk
 * operations that unload, reinitialise or enable every open tool window. FakeTool stands in for a
 * tool window. It registers through ToolLoaded and unregisters in UnloadTool, and it records each
 * call the registry makes into a shared log, so the tests can compare both which windows were
 * affected and in what order. The fixture owns the fakes and removes any that are still registered
 * before they are destroyed.
 */
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <vector>

#include "settings/toolregistry.h"
#include "base/busy.h"

using namespace ToolManagement;

namespace {

// A tool window reduced to the contract: it records what the registry asks.
struct FakeTool : ToolWindow {
    FakeTool(QString n, std::vector<QString>* log) : name(std::move(n)), log(log) {}
    // Registers this object under its name, which sets that window's open flag, if it has one.
    void load() { ToolLoaded(name, this); }
    void Initform() override { log->push_back("init " + name); }
    // The log entry is written before ToolUnloaded, so the registry's state at that moment is
    // still the loaded one.
    void UnloadTool() override {
        log->push_back("unload " + name);
        ToolUnloaded(name);
    }
    void SetToolEnabled(bool on) override {
        enabled = on;
        log->push_back((on ? "enable " : "disable ") + name);
    }
    void BringToFront() override { log->push_back("front " + name); }
    QString name;
    std::vector<QString>* log;
    bool enabled = true;
};

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearToolFlags();
        ActiveTool = ttNone;
    }
    void TearDown() override {
        // Only a tool whose name still maps to this very object is unregistered. Tools that were
        // already unloaded or destroyed are skipped, so none is unregistered twice.
        for (auto& t : tools)
            if (LoadedWindow(t->name) == t.get()) ToolUnloaded(t->name);
        ClearToolFlags();
        KOR::Busy = false;
    }
    // Each fake is created, owned by tools, and registered at once, and all of them share the
    // fixture's log.
    FakeTool* open(const QString& name) {
        tools.push_back(std::make_unique<FakeTool>(name, &log));
        tools.back()->load();
        return tools.back().get();
    }

    std::vector<QString> log;
    std::vector<std::unique_ptr<FakeTool>> tools;
};

}  // namespace

TEST(ToolTypes, KeepTheirValues) {
    // The numeric values of the tool types are pinned, so any renumbering fails here.
    EXPECT_EQ(ttNone, 0);
    EXPECT_EQ(ttMainWindow, 1);
    EXPECT_EQ(ttDistTool, 5);
    EXPECT_EQ(ttCrop, 16);
    EXPECT_EQ(ttMultiProc, 36);
    EXPECT_EQ(ttAdapt, 56);
    EXPECT_EQ(ttSpecTool, 65);
    EXPECT_EQ(ttConstantSigmaScaling, 76);
    EXPECT_EQ(ttFatStarFixer, 95);
    EXPECT_EQ(ttBayerSettings, 111);
    EXPECT_EQ(ttMagnitudeExtractionTool, 113);
}

TEST(OpenFlags, ExistWhereTheWindowHasOne) {
    // Windows that have a flag return its address. mdiCalSetup, mdiSelectROI and frmBayerSettings
    // have none and return nullptr.
    EXPECT_EQ(OpenFlag("mdiCrop"), &CropLoaded);
    EXPECT_EQ(OpenFlag("frmMLog"), &MLogLoaded);
    EXPECT_EQ(OpenFlag("frmNew"), &NewLoaded);
    EXPECT_EQ(OpenFlag("mdiStarProfile"), &StarProfileLoaded);
    EXPECT_EQ(OpenFlag("mdiCreateColorfromBayer"), &CreateColorfromBayerLoaded);
    EXPECT_EQ(OpenFlag("mdiCalSetup"), nullptr);
    EXPECT_EQ(OpenFlag("mdiSelectROI"), nullptr);
    EXPECT_EQ(OpenFlag("frmBayerSettings"), nullptr);
}

TEST_F(RegistryTest, ContractOpensOnceAndFrontsAfterwards) {
    int loads = 0;
    // ShowTool runs the loader and returns true only when the window is not open yet. A second
    // call returns false, brings the window to front, and does not load again.
    auto command = [&] { return ShowTool("mdiCrop", [&] { ++loads; open("mdiCrop"); }); };
    EXPECT_TRUE(command());
    EXPECT_TRUE(CropLoaded);
    ToolActivated(ttCrop);
    EXPECT_FALSE(command());
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(log, (std::vector<QString>{"front mdiCrop"}));
    EXPECT_EQ(ActiveTool, ttCrop);
    // Unloading the active tool clears both its flag and ActiveTool.
    tools.back()->UnloadTool();
    EXPECT_FALSE(CropLoaded);
    EXPECT_EQ(ActiveTool, ttNone);
}

TEST_F(RegistryTest, AWindowDestroyedWithoutItsUnloadIsLoadedAfreshNextTime) {
    int loads = 0;
    auto command = [&] { return ShowTool("mdiSmoothBackground", [&] { ++loads; open("mdiSmoothBackground"); }); };
    EXPECT_TRUE(command());
    // Destroying the fake without UnloadTool must still drop it from the registry and clear its
    // flag. The next command then loads a new window instead of fronting a dead one.
    tools.pop_back();  // gone with its parent, its unload never ran
    EXPECT_EQ(LoadedWindow("mdiSmoothBackground"), nullptr);
    EXPECT_FALSE(SmoothBackgroundLoaded);
    EXPECT_TRUE(command());
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(log.empty());
}

TEST_F(RegistryTest, WithNothingOpenTheBulkOperationsChangeNothing) {
    // With no window open, none of the bulk calls may log anything or change ActiveTool.
    ActiveTool = ttMainWindow;
    UnloadAllTools();
    ReinitOpenTools();
    EnableToolWindows(-1);
    EnableToolWindows(0);
    EXPECT_EQ(ActiveTool, ttMainWindow);
    EXPECT_TRUE(log.empty());
}

TEST_F(RegistryTest, UnloadAllToolsClosesToolsButLeavesTheOnesThatStay) {
    for (const char* w : {"mdiFatStarFixer", "mdiMagnitudeEstimationTool", "mdiMagnitudeExtractionTool", "frmMLog",
                          "mdiCrop", "mdiAdapt", "frmNew", "mdiColorCalculator", "mdiAstrometricPlateSolutionTool"})
        open(w);
    ActiveTool = ttFatStarFixer;
    UnloadAllTools();
    // The unloads follow the registry's own order, not the order in which the windows were opened.
    // The magnitude tools, the data log and the color calculator stay open, while ActiveTool still
    // goes back to ttNone.
    EXPECT_EQ(log, (std::vector<QString>{"unload mdiAdapt", "unload mdiCrop", "unload mdiFatStarFixer",
                                         "unload frmNew", "unload mdiAstrometricPlateSolutionTool"}));
    EXPECT_FALSE(FatStarFixerLoaded);
    EXPECT_FALSE(CropLoaded);
    EXPECT_TRUE(MagnitudeEstimationToolLoaded);
    EXPECT_TRUE(MagnitudeExtractionToolLoaded);
    EXPECT_TRUE(MLogLoaded);
    EXPECT_TRUE(ColorCalculatorLoaded);
    EXPECT_EQ(ActiveTool, ttNone);
}

TEST_F(RegistryTest, AFlagWithoutItsWindowIsClearedByUnloadAll) {
    // The flag is set with no window registered. UnloadAllTools must clear it anyway.
    SingleStarPhotometryLoaded = true;  // set by its Initform before it registered
    UnloadAllTools();
    EXPECT_FALSE(SingleStarPhotometryLoaded);
}

TEST_F(RegistryTest, ReinitOpenToolsCallsInitformOfTheOpenImageToolsInOrder) {
    for (const char* w : {"mdiGradient", "mdiCrop", "mdiUnsharpMask", "mdiNoise", "mdiHistogram"}) open(w);
    ActiveTool = ttNoise;
    ReinitOpenTools();
    // Only the gradient, crop and unsharp-mask windows are reinitialised, in that fixed order.
    // Noise and histogram are skipped, and ActiveTool stays the same.
    EXPECT_EQ(log, (std::vector<QString>{"init mdiUnsharpMask", "init mdiCrop", "init mdiGradient"}));
    EXPECT_EQ(ActiveTool, ttNoise);
}

TEST_F(RegistryTest, EnableToolWindowsClosesTheHistogramAndEnablesTheImageTools) {
    for (const char* w : {"mdiHistogram", "mdiPref", "mdiRankProcess", "mdiCompute", "mdiBlink"}) open(w);
    EnableToolWindows(0);
    // With 0, the histogram, compute, rank-process and preferences windows are disabled in that
    // order, and mdiBlink is never called.
    EXPECT_EQ(log, (std::vector<QString>{"disable mdiHistogram", "disable mdiCompute", "disable mdiRankProcess",
                                         "disable mdiPref"}));
    log.clear();
    EnableToolWindows(-1);
    // With -1, the histogram is unloaded instead of enabled, and the others are enabled.
    EXPECT_EQ(log, (std::vector<QString>{"unload mdiHistogram", "enable mdiCompute", "enable mdiRankProcess",
                                         "enable mdiPref"}));
    EXPECT_FALSE(HistogramLoaded);
    log.clear();
    // Any value other than -1 disables. The histogram is already gone, so compute now comes first.
    EnableToolWindows(1);  // only -1 enables
    EXPECT_EQ(log.front(), "disable mdiCompute");
}

TEST_F(RegistryTest, AutoSizeIsRefusedWhileAnImageDrawingToolIsActive) {
    // These active tools block auto-size, while no tool, the main window, crop and rolling pin
    // allow it.
    for (ToolType t : {ttMultiProc, ttFatStarFixer, ttPatchTool, ttPixelPusher, ttStarColorTool}) {
        ActiveTool = t;
        EXPECT_FALSE(AllowAutoSize()) << t;
    }
    for (ToolType t : {ttNone, ttMainWindow, ttCrop, ttRollingPinTool}) {
        ActiveTool = t;
        EXPECT_TRUE(AllowAutoSize()) << t;
    }
    ActiveTool = ttPatchTool;
    // Unloading the active patch tool resets ActiveTool, so auto-size is allowed again.
    open("mdiPatchTool")->UnloadTool();
    EXPECT_TRUE(AllowAutoSize());
}

TEST_F(RegistryTest, ClearToolFlagsLeavesTheActiveToolAlone) {
    CropLoaded = LogLoaded = ViewLoaded = true;
    ActiveTool = ttMainWindow;
    ClearToolFlags();
    EXPECT_FALSE(CropLoaded || LogLoaded || ViewLoaded);
    EXPECT_EQ(ActiveTool, ttMainWindow);
}

TEST_F(RegistryTest, SetAndClearBusy) {
    SetBusy();
    EXPECT_TRUE(KOR::Busy);
    {
        // A BusyGuard that ends its scope does not clear a Busy flag that SetBusy set before it;
        // only ClearBusy does.
        KOR::BusyGuard g;
    }
    EXPECT_TRUE(KOR::Busy);
    ClearBusy();
    EXPECT_FALSE(KOR::Busy);
}
