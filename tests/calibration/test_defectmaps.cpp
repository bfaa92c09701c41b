// Defect maps from images: the classification of small defect images drawn
// as text (worked by hand), the command that classifies the current image in
// place, and the copy of a picked image into the store's defect map.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <string>
#include <vector>

#include "calcommandfixture.h"
#include "calibration/defectmaps.h"
#include "document/frmselectimage.h"
#include "planes.h"
#include "base/reporterror.h"
#include "menushows.h"

using namespace Calibration;
using caltest::filled;

namespace {

// Rows top (y = 0) to bottom; "0" a defect, "-" a negative (good) value, any
// other character a good value of 1.
VBArray<float> drawn(const std::vector<std::string>& rows) {
    // The width is taken from the first row, so every row must have that length.
    VBArray<float> p(0, int(rows[0].size()) - 1, 0, int(rows.size()) - 1);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            p(int(x), int(y)) = rows[y][x] == '0' ? 0.0f : rows[y][x] == '-' ? -5.0f : 1.0f;
    return p;
}

// Writes each map value as one digit character, which holds for codes 0 to 9. It reads from index
// 0 up to each upper bound.
std::vector<std::string> codes(const VBArray<float>& p) {
    std::vector<std::string> rows;
    for (int y = 0; y <= p.ubound(2); ++y) {
        std::string row;
        for (int x = 0; x <= p.ubound(1); ++x) row += char('0' + int(p(x, y)));
        rows.push_back(row);
    }
    return rows;
}

struct Case {
    const char* name;
    std::vector<std::string> image, map;
};

TEST(ClassifyDefects, Classes) {
    // In the expected maps 0 is good, 1 a lone defect, 2 a cluster, 3 a pixel of a vertical run
    // and 4 one of a horizontal run. A diagonal touch counts as a cluster, and every corner defect
    // here comes out 0.
    const Case cases[] = {
        {"an isolated defect", {"111", "101", "111"}, {"000", "010", "000"}},
        {"a vertical run", {"11111", "11011", "11011", "11011", "11111"}, {"00000", "00300", "00300", "00300", "00000"}},
        {"a horizontal run", {"11111", "11111", "10001", "11111", "11111"}, {"00000", "00000", "04440", "00000", "00000"}},
        {"a 2 x 2 block", {"11111", "10011", "10011", "11111"}, {"00000", "02200", "02200", "00000"}},
        {"a corner touch", {"11111", "10111", "11011", "11111"}, {"00000", "02000", "00200", "00000"}},
        {"an L is a cluster", {"11111", "10111", "10011", "11111"}, {"00000", "02000", "02200", "00000"}},
        {"left edge and its neighbour", {"1111", "0011", "1111"}, {"0000", "4400", "0000"}},
        {"left edge alone and in a column", {"111", "011", "011", "111"}, {"000", "300", "300", "000"}},
        {"right edge alone", {"111", "110", "111"}, {"000", "001", "000"}},
        {"top and bottom rows", {"11011", "11111", "11011", "11011"}, {"00100", "00000", "00300", "00300"}},
        {"top row with its left neighbour", {"10011", "11111", "11111"}, {"04400", "00000", "00000"}},
        {"corners stay good", {"0110", "1111", "0110"}, {"0000", "0000", "0000"}},
        {"negative values are good", {"---", "-0-", "---"}, {"000", "010", "000"}},
        {"a single column without zeros", {"1", "-", "1"}, {"0", "0", "0"}},
        {"a single column with zeros at its ends", {"0", "1", "0"}, {"0", "0", "0"}},
        {"one pixel", {"0"}, {"0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VBArray<float> map = drawn(c.image);
        ClassifyDefects(map);
        EXPECT_EQ(codes(map), c.map);
        // Classifying in place keeps the plane's lower bound at 0.
        EXPECT_EQ(map.lbound(1), 0);
    }
}

TEST(ClassifyDefects, AZeroInsideASingleLineIsError9) {
    // A zero that is not at either end of a single column or row leaves a rule reaching past the
    // one line there is. Each image is expected to throw.
    for (const auto& image : {std::vector<std::string>{"1", "0", "1"}, std::vector<std::string>{"1101"}}) {
        VBArray<float> map = drawn(image);
        const std::vector<float> before = map.vec();
        try {
            ClassifyDefects(map);
            ADD_FAILURE() << "no error";
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), 9);
        }
        // The throw leaves the map with the values it had before the call.
        EXPECT_EQ(map.vec(), before);
    }
}

class DefectMapCommands : public caltest::CommandTest {};

TEST_F(DefectMapCommands, ClassifyRewritesTheCurrentImage) {
    const int16_t s = greyDoc(drawn({"11111", "11011", "11011", "11111"}), 4);
    const QString caption = doc(s).Caption();
    Dispatch::Run("mnuClassifyDefects");
    // No new document is made: the classified map replaces the image of s under the same caption.
    EXPECT_EQ(DocManagement::CurrentDoc, s);
    EXPECT_EQ(DocManagement::DocCounter, 4);
    EXPECT_EQ(codes(planeOfDoc(doc(s))), (std::vector<std::string>{"00000", "00300", "00300", "00000"}));
    EXPECT_EQ(doc(s).Caption(), caption);
    // The largest code written, 3, replaces the image's maximum of 1.
    EXPECT_EQ(doc(s).MaxFPD, 3);  // the statistics are the map's
}

TEST_F(DefectMapCommands, ClassifyReportsError9AndKeepsTheImage) {
    const VBArray<float> image = drawn({"1", "1", "0", "1"});
    const int16_t s = greyDoc(image, 1);
    // Triggered through the menu item, the KorError reaches the user as an error report box
    // instead of escaping the call.
    item("mnuClassifyDefects")->trigger();
    // boxes() gives each box as "title|text": one box with error 9, and the plane keeps its
    // values.
    EXPECT_EQ(boxes(), std::vector<QString>{QString(KOR::ErrorReportTitle) + "|" +
                                            KOR::ErrorReportText(9, frmKOR::HelpContextID)});
    EXPECT_EQ(planeOfDoc(doc(s)).vec(), image.vec());
}

TEST_F(DefectMapCommands, CopyImageToDefectMap) {
    VBArray<float> plane = filled(765, 510, 1);
    plane(764, 509) = 0;
    plane(3, 2) = 7;  // copied unchecked: not a class code
    const int16_t picked = greyDoc(plane, 3);
    doc(picked).SetCaption("[3] Defects");
    // Of these header texts, the date and observer are expected in DefectHeader; the exposure is
    // expected empty.
    doc(picked).FITSDate = "2026-01-02";
    doc(picked).FITSExposure = "30";
    doc(picked).FITSObserver = "Ann";
    // A second, smaller document is opened after the picked one, so the copy must follow the
    // dialog's choice.
    greyDoc(filled(4, 3, 1), 4);
    // Both items start off so the command is seen to switch on mnuApplyDefectMap and leave
    // mnuCalDefect2Image off.
    item("mnuApplyDefectMap")->setEnabled(false);
    item("mnuCalDefect2Image")->setEnabled(false);

    // Dispatch::Run blocks in the modal dialog. A zero-delay timer runs once that dialog's event
    // loop is going, and answers it from there.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<frmSelectImage*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->cboSelIm->setCurrentIndex(d->cboSelIm->findText("[3] Defects"));
        // The selection handler runs after the index is set, as a click would, before OK.
        d->cboSelIm_Click();
        d->cmdOK_Click();
    });
    Dispatch::Run("mnuImage2Defect");

    EXPECT_EQ(DefectWidth, 765);
    EXPECT_EQ(DefectHeight, 510);
    EXPECT_EQ(DefectMap.ubound(1), 764);
    EXPECT_EQ(DefectMap.ubound(2), 509);
    EXPECT_EQ(DefectMap.vec(), plane.vec());
    EXPECT_EQ(DefectHeader.FITSDate, "2026-01-02");
    EXPECT_EQ(DefectHeader.FITSObserver, "Ann");
    EXPECT_EQ(DefectHeader.FITSExposure, "");
    EXPECT_TRUE(DefectMapLoaded);
    EXPECT_TRUE(on("mnuDefectSave"));
    EXPECT_TRUE(on("mnuApplyDefectMap"));
    EXPECT_FALSE(on("mnuCalDefect2Image"));
    ASSERT_EQ(w->menuArray("mnuDefectArray").count(), 1);
    EXPECT_EQ(menuShows(w->menuArray("mnuDefectArray").element(1)), "[3] Defects");
    // The separator hides once the list holds an entry.
    EXPECT_FALSE(item("mnuDefectSep")->isVisible());
    EXPECT_EQ(planeOfDoc(doc(picked)).vec(), plane.vec());

    // Cancel changes nothing.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<frmSelectImage*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->cmdClose_Click();
    });
    // A 2 x 2 map makes any change by a cancelled command visible.
    DefectMap = filled(2, 2, 0);
    Dispatch::Run("mnuImage2Defect");
    EXPECT_EQ(DefectMap.ubound(1), 1);
    EXPECT_EQ(DefectWidth, 765);
}

}  // namespace
