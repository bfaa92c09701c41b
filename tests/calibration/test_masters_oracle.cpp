// Saved masters read back in astropy as the same masters (object, combine
// line, planes, values) and pass fitsverify.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "calfixture.h"
#include "fileio/documenttypes.h"
#include "fileio/mdifitssave.h"
#include "oracle.h"

using namespace Calibration;
using namespace caltest;

namespace {

class SavedMasters : public MasterTest {
protected:
    void SetUp() override {
        MasterTest::SetUp();
        // The user's default would store 16-bit integers: masters start on floats.
        KOR::FITSSaveFormat = 16;
        KOR::FITSCoersion = 1;
        // Every save opens the window and presses its save button at once, without a dialog. The
        // callback passed in is not called.
        FileIO::ShowFITSSaveWindow = [](const std::function<void()>&) {
            mdiFITSsave window;
            window.cmdSaveFile_Click();
        };
    }
};

// Values with fractions that a 16-bit save would lose.
VBArray<float> plane(int w, int h, float base) {
    // For example, (1, 2) of base 100 is 100 + 1 + 20 + 0.25 = 121.25.
    VBArray<float> p(0, w - 1, 0, h - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p(x, y) = base + float(x) + 10.0f * float(y) + 0.25f;
    return p;
}

// BITPIX, NAXIS, OBJECT; every HISTORY line, each after a "|"; then the
// pixel values in file order.
std::string readBack(const QString& path) {
    // Runs the script in Python with astropy and returns its three printed lines. The path is
    // placed between single quotes in the script text.
    return oracle::runPython(
        "from astropy.io import fits\n"
        "with fits.open('" + path.toStdString() + "') as f:\n"
        "    h = f[0].header\n"
        "    print(h['BITPIX'], h['NAXIS'], h['OBJECT'])\n"
        "    print(''.join('|' + str(v) for v in h.get('HISTORY', [])))\n"
        "    print(' '.join('%.9g' % v for v in f[0].data.ravel()))\n");
}

// The planes' values as readBack prints them (planes one after the other, rows
// top down, as FITS stores them).
std::string values(const std::vector<const VBArray<float>*>& planes) {
    // Uses the same "%.9g" format the script prints with, so each float is written with digits
    // enough to tell it apart and the two strings compare exactly.
    std::string out;
    char buf[32];
    for (const auto* p : planes)
        for (float v : p->vec()) {
            std::snprintf(buf, sizeof buf, "%.9g", double(v));
            out += (out.empty() ? "" : " ") + std::string(buf);
        }
    return out;
}

struct Saved {
    const char* name;
    std::function<void()> fill, save;
    std::string firstLine;  // BITPIX NAXIS OBJECT
    std::string history;    // the combine line ("" for none)
    std::vector<const VBArray<float>*> planes;
};

TEST_F(SavedMasters, ReadBackAsTheSameMasters) {
    // The entries run in order and share the store. "bias, 1 frame" changes only the frame count
    // and saves the bias the first entry filled. The flat entry leaves DarkMedianCombine at the 0
    // the dark set.
    const Saved saved[] = {
        {"bias, 5 frames by median",
         [] {
             MasterBias = plane(4, 3, 100);
             BiasWidth = 4, BiasHeight = 3;
             BiasFrameCount = 5;
             BiasMedianCombine = 1;
         },
         SaveMasterBias, "-32 2 Master Bias Frame", "Median of 5 bias frames", {&MasterBias}},
        {"bias, 1 frame", [] { BiasFrameCount = 1; }, SaveMasterBias, "-32 2 Master Bias Frame", "",
         {&MasterBias}},
        {"colour dark, 12 frames averaged",
         [] {
             MasterDark = plane(3, 2, 10);
             MasterDarkGreen = plane(3, 2, 20);
             MasterDarkBlue = plane(3, 2, 30);
             DarkWidth = 3, DarkHeight = 2;
             DarkImageType = itColor;
             DarkFrameCount = 12;
             DarkMedianCombine = 0;
         },
         SaveMasterDark, "-32 3 Master Dark Frame", "Average of 12 dark frames",
         {&MasterDark, &MasterDarkGreen, &MasterDarkBlue}},
        {"flat by median while the dark was averaged",
         [] {
             MasterFlat = plane(2, 2, 0.5f);
             FlatWidth = FlatHeight = 2;
             FlatFrameCount = 7;
             FlatMedianCombine = 1;
         },
         SaveMasterFlat, "-32 2 Master Flat Frame", "Median of 7 flat frames", {&MasterFlat}},
        {"defect map keeps its codes",
         [] {
             DefectMap = VBArray<float>(0, 2, 0, 1);
             // Codes 0 to 4 written as floats, to be read back unchanged.
             DefectMap.vec() = {0, 1, 2, 3, 4, 0};
             DefectWidth = 3, DefectHeight = 2;
         },
         SaveDefectMap, "-32 2 Defect Map", "", {&DefectMap}},
    };
    int i = 0;
    for (const Saved& s : saved) {
        SCOPED_TRACE(s.name);
        // Each save goes to its own file: master0.fts, master1.fts, and so on.
        const QString target = path(QStringLiteral("master%1.fts").arg(i++));
        s.fill();
        // The one answer the save dialog gives: the target path and 1.
        ui.saves = {Ui::SaveResult{target, 1}};
        s.save();
        ASSERT_TRUE(QFile::exists(target));
        std::istringstream lines(readBack(target));
        std::string first, history, data;
        std::getline(lines, first);
        std::getline(lines, history);
        std::getline(lines, data);
        EXPECT_EQ(first, s.firstLine);
        if (s.history.empty()) {
            // With no combine line expected, the check is only that no HISTORY text mentions "
            // frames".
            EXPECT_EQ(history.find(" frames"), std::string::npos) << history;
        } else {
            // Only the first HISTORY entry is compared, with its leading "|". Others may follow
            // it.
            EXPECT_EQ(history.substr(0, s.history.size() + 1), "|" + s.history) << history;
        }
        EXPECT_EQ(data, values(s.planes));
        const std::string verified = oracle::fitsverify(target.toStdString());
        // fitsverify's summary line must report no warnings and no errors.
        EXPECT_NE(verified.find("0 warning(s) and 0 error(s)"), std::string::npos) << verified;
    }
}

}  // namespace
