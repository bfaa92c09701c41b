// The single and multiple image pickers: what they list and how they answer.
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include "document/frmmultiimageselect.h"
#include "document/frmselectimage.h"
#include "inspectionfixture.h"
#include "settings/shellstate.h"

namespace {

class PickerTest : public InspectionTest {
protected:
    void SetUp() override {
        InspectionTest::SetUp();
        // -1 is no slot number, so a later 0 or slot value can only have been written by the
        // dialog under test.
        DocManagement::SelectedImage = -1;
        // The cancel test expects this {0} to survive, which shows Cancel leaves the list alone.
        KOR::SelectedDocs = {0};
        // Starts false so that only an accepted multiple pick turns it on; the close-box case sets
        // it true itself before checking that it is cleared.
        KOR::DialogOK = false;
        // The multiple picker is expected to take its window title from this message.
        KOR::DialogMessage = "Select Images for Average-Combine";
    }
    // Slots 1, 3 and 4 hold types 1, 7 and 1; slot 2 was closed.
    void openMixed() {
        // Creates four documents that are expected to land in slots 1 to 4 in order; the captions
        // and every later slot check rely on that numbering.
        for (int32_t type : {itImageFrame, itImageFrame, itColor, itImageFrame}) {
            const int16_t s = create(type);
            // Both %1 markers take the same argument, so slot 1 is captioned "[1] image 1".
            doc(s).SetCaption(QString("[%1] image %1").arg(s));
        }
        // Closing slot 2 leaves a gap, so a list that only counted documents would show the wrong
        // slots.
        DocManagement::CloseDoc(2);
    }
    // Reads the slot number each row carries in Qt::UserRole, in row order, so the tests compare
    // slots rather than captions.
    static std::vector<int16_t> slotsOf(const QListWidget* list) {
        std::vector<int16_t> out;
        for (int i = 0; i < list->count(); ++i) out.push_back(int16_t(list->item(i)->data(Qt::UserRole).toInt()));
        return out;
    }
};

using Slots = std::vector<int16_t>;

TEST_F(PickerTest, BothListOnlyOpenGreyscaleDocumentsInSlotOrder) {
    openMixed();
    frmSelectImage one;
    one.Form_Load();
    // Two entries: slot 3 is the colour document and slot 2 is closed, leaving slots 1 and 4.
    ASSERT_EQ(one.cboSelIm->count(), 2);
    EXPECT_EQ(one.cboSelIm->itemText(0), "[1] image 1");
    // The combo's item data carries the slot, so the second entry answers 4.
    EXPECT_EQ(one.cboSelIm->itemData(1).toInt(), 4);
    frmMultiImageSelect many;
    many.Form_Load();
    EXPECT_EQ(slotsOf(many.lstAvailable), (Slots{1, 4}));
    EXPECT_EQ(many.windowTitle(), "Select Images for Average-Combine");
    // Loaded with the first entry chosen: Add on, Remove off.
    EXPECT_EQ(many.lstAvailable->currentRow(), 0);
    EXPECT_TRUE(many.cmdAdd->isEnabled());
    EXPECT_FALSE(many.cmdRemove->isEnabled());
}

TEST_F(PickerTest, SinglePickerAnswersTheSlotOrZero) {
    openMixed();
    {
        frmSelectImage d;
        d.Form_Load();
        d.cmdOK_Click();
        EXPECT_EQ(DocManagement::SelectedImage, 4);  // the last listed, confirmed at once
    }
    {
        frmSelectImage d;
        d.Form_Load();
        d.cboSelIm->setCurrentIndex(0);
        // The click handler is called by hand after the index change, as every handler is in these
        // tests; OK then answers the chosen slot 1.
        d.cboSelIm_Click();
        d.cmdOK_Click();
        EXPECT_EQ(DocManagement::SelectedImage, 1);
    }
    {
        frmSelectImage d;
        d.Form_Load();
        // Close answers 0 rather than the slot that is showing.
        d.cmdClose_Click();
        EXPECT_EQ(DocManagement::SelectedImage, 0);
    }
    {
        frmSelectImage d;
        d.Form_Load();
        d.show();
        d.close();  // the close box
        EXPECT_EQ(DocManagement::SelectedImage, 0);
    }
    // With every document closed the list is empty; SelectedImage is set to -1 after loading, so
    // the 0 must come from OK itself.
    DocManagement::CloseAllDocs();
    frmSelectImage empty;
    empty.Form_Load();
    DocManagement::SelectedImage = -1;
    empty.cmdOK_Click();
    EXPECT_EQ(DocManagement::SelectedImage, 0);
}

TEST_F(PickerTest, MultiplePickerKeepsTheOrderOfSelection) {
    openMixed();
    frmMultiImageSelect d;
    d.Form_Load();
    d.lstAvailable->setCurrentRow(1);  // slot 4
    d.cmdAdd_Click();
    // Adding turns Add off; the following handler calls still add because they bypass the button's
    // enabled state.
    EXPECT_FALSE(d.cmdAdd->isEnabled());
    d.lstAvailable->setCurrentRow(0);  // slot 1
    d.cmdAdd_Click();
    // The selected list keeps the order of the clicks, 4 then 1, not slot order.
    EXPECT_EQ(slotsOf(d.lstSelected), (Slots{4, 1}));
    EXPECT_EQ(d.lstAvailable->count(), 0);
    d.cmdOK_Click();
    // OK copies the selected list into SelectedDocs in that same order and sets DialogOK.
    EXPECT_EQ(KOR::SelectedDocs, (Slots{4, 1}));
    EXPECT_TRUE(KOR::DialogOK);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(PickerTest, MovesAndAllButtons) {
    openMixed();
    // The freed slot 2 is expected to be reused, so the list again runs in slot order: 1, 2, 4.
    create(itImageFrame);  // slot 2 again
    frmMultiImageSelect d;
    d.Form_Load();
    EXPECT_EQ(slotsOf(d.lstAvailable), (Slots{1, 2, 4}));
    // Add All moves every available entry over, keeping their order.
    d.cmdAddAll_Click();
    EXPECT_EQ(slotsOf(d.lstSelected), (Slots{1, 2, 4}));
    EXPECT_FALSE(d.cmdAdd->isEnabled());
    d.lstSelected->setCurrentRow(0);
    EXPECT_TRUE(d.cmdRemove->isEnabled());
    EXPECT_FALSE(d.cmdAdd->isEnabled());
    d.cmdRemove_Click();
    EXPECT_FALSE(d.cmdRemove->isEnabled());
    EXPECT_EQ(d.lstSelected->currentRow(), -1);  // nothing chosen until the next click
    // Removed entries go to the end of the available list; Add All keeps that order.
    d.lstSelected->setCurrentRow(1);  // slot 4
    d.cmdRemove_Click();
    // Slot 1 went back first and slot 4 after it, so the available list follows removal order.
    EXPECT_EQ(slotsOf(d.lstAvailable), (Slots{1, 4}));
    d.cmdRemoveAll_Click();
    // Remove All appends the remaining slot 2 after them rather than sorting by slot.
    EXPECT_EQ(slotsOf(d.lstAvailable), (Slots{1, 4, 2}));
    // No available row is current after Remove All, so Add stays off.
    EXPECT_FALSE(d.cmdAdd->isEnabled());
    d.cmdAddAll_Click();
    EXPECT_EQ(slotsOf(d.lstSelected), (Slots{1, 4, 2}));
}

TEST_F(PickerTest, EmptySelectionIsRefusedAndCloseAnswersFalse) {
    openMixed();
    frmMultiImageSelect d;
    d.Form_Load();
    d.cmdOK_Click();
    // boxes() joins each message's title and text with "|"; exactly one box is expected, carrying
    // the empty-selection text.
    ASSERT_EQ(boxes(), std::vector<QString>{"KOR for Windows|No images were selected."});
    EXPECT_EQ(ui.messages()[0].buttons, Ui::OKOnly);
    EXPECT_FALSE(KOR::DialogOK);
    EXPECT_EQ(d.result(), 0);  // still open

    d.cmdAddAll_Click();
    // Cancel leaves SelectedDocs at its SetUp value, even though every entry had been selected.
    d.cmdCancel_Click();
    EXPECT_FALSE(KOR::DialogOK);
    EXPECT_EQ(KOR::SelectedDocs, (Slots{0}));

    // The close box answers as Close, even after an earlier OK.
    KOR::DialogOK = true;
    frmMultiImageSelect again;
    again.Form_Load();
    again.cmdAddAll_Click();
    again.reject();
    EXPECT_FALSE(KOR::DialogOK);
}

// A lone entry loads as the current row yet Add starts off, whereas with two entries Add starts
// on; only the list's click handler enables it here.
TEST_F(PickerTest, OneEntryLoadsWithAddOffUntilClicked) {
    create(itImageFrame);
    frmMultiImageSelect d;
    d.Form_Load();
    EXPECT_EQ(d.lstAvailable->currentRow(), 0);
    EXPECT_FALSE(d.cmdAdd->isEnabled());
    d.lstAvailable_Click();
    EXPECT_TRUE(d.cmdAdd->isEnabled());
}

}  // namespace
