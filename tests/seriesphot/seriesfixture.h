// Window tests of the multi-image photometry tool: the photometry windows'
// fixture with the tool's state and seams put back before and after each
// test, and the calls to the keep-on-top timer recorded.
#pragma once
#include <QApplication>
#include <vector>

#include "../photometry/starwindowfixture.h"
#include "fileio/masterstore.h"
#include "fileio/savefitsas.h"
#include "photometry/mdistarprofile.h"
#include "seriesphot/mdimultipleimagephotometry.h"
#include "ui/scriptedui.h"

class SeriesTest : public StarWindowTest {
protected:
    void SetUp() override {
        StarWindowTest::SetUp();
        run() = {};
        SeriesPhot::ResetSeams();
        timer.clear();
        FileIO::SetToolTimer = [this](bool on) { timer.push_back(on); };
        Calibration::CalibrationReady = 0;
    }
    void TearDown() override {
        mdiMultipleImagePhotometry::unload();
        mdiStarProfile::unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SeriesPhot::ResetSeams();
        run() = {};
        FileIO::SetToolTimer = [](bool) {};
        StarWindowTest::TearDown();
    }
    static mdiMultipleImagePhotometry& tool() { return mdiMultipleImagePhotometry::showForm(); }
    static SeriesPhot::MultiImageRun& run() { return mdiMultipleImagePhotometry::State(); }
    // Closes the window the way its Close button does and lets it go.
    static void closeTool() {
        tool().cmdCancel_Click();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The texts of the messages shown so far.
    static QStringList messageTexts(const ScriptedUi& ui) {
        QStringList out;
        for (const auto& c : ui.messages()) out << c.text;
        return out;
    }
    std::vector<bool> timer;
};
