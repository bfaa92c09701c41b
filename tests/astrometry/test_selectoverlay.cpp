// The "Select Overlay" dialog: source options, the field boxes and their
// checks, OK, and the main window's tool timer around it.
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QKeyEvent>

#include "astrometry/overlay/frmselectoverlay.h"
#include "astrometry/overlay/overlayfield.h"
#include "fileio/savefitsas.h"
#include "overlayfixture.h"

using namespace Astrometry;

// SetUp swaps FileIO::SetToolTimer for a recorder, so each call appends its on/off value to timer.
// TearDown puts a no-op back before the base teardown, so later code cannot write into this
// fixture's timer once it is gone.
class SelectOverlayTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        FileIO::SetToolTimer = [this](bool on) { timer.push_back(on); };
    }
    void TearDown() override {
        FileIO::SetToolTimer = [](bool) {};
        OverlayTest::TearDown();
    }
    // The Return key press goes straight to the box, so the box's Enter check runs without the
    // dialog being shown.
    static void enter(QLineEdit* box, const QString& text) {
        box->setText(text);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &key);
    }
    // A FocusOut event sent after the new text runs the box's on-leaving check, which can differ
    // from the Enter check.
    static void leave(QLineEdit* box, const QString& text) {
        box->setText(text);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(box, &out);
    }

    // Each dialog edits this field through the reference it is given, so the field's values after
    // OK, a click or close show what the dialog stored.
    OverlayField field;
    std::vector<bool> timer;
};

// 10.01 h is 10 h 00 m 36.00 s, −0.5° is −00° 30′ 00.0″ and 0.5° is 0° 30′ 00.0″. Right ascension
// seconds keep two decimals; declination and field seconds keep one. Each seconds box has a
// leading space. Opening the dialog records one false on the timer, and OK adds true.
TEST_F(SelectOverlayTest, FieldFillsTheBoxesFromTheCentreAndSize) {
    field.OverlaySource = osHubbleGSC;
    field.CDRA = 10.01, field.CDDec = -0.5, field.CDField = 0.5;
    frmSelectOverlay dlg(field);
    EXPECT_TRUE(dlg.optSource_2->isChecked());
    const char* expected[9] = {"10", "00", " 36.00", "-00", "30", " 00.0", "0", "30", " 00.0"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dlg.txtRA(i)->text(), expected[i]);
        EXPECT_EQ(dlg.txtDec(i)->text(), expected[3 + i]);
        EXPECT_EQ(dlg.txtField(i)->text(), expected[6 + i]);
        EXPECT_TRUE(dlg.txtRA(i)->isEnabled());
    }
    EXPECT_EQ(timer, std::vector<bool>{false});
    // OK reads the same field back.
    dlg.cmdOK_Click();
    // A looser tolerance for right ascension, which goes back through seconds of time.
    EXPECT_NEAR(field.CDRA, 10.01, 1e-9);
    EXPECT_NEAR(field.CDDec, -0.5, 1e-12);
    EXPECT_NEAR(field.CDField, 0.5, 1e-12);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(timer, (std::vector<bool>{false, true}));
}

// Source 5 checks the first option and disables the location frame, and every opening resets
// MagLimit to 2500. OK then leaves the centre and size as they were, even after 7 is typed in the
// RA box.
TEST_F(SelectOverlayTest, ReferenceFileDisablesTheFieldAndOKStoresNothing) {
    field.CDRA = 3, field.CDDec = 4, field.CDField = 1;
    field.MagLimit = 1200;
    frmSelectOverlay dlg(field);  // a fresh tool's source 5
    EXPECT_TRUE(dlg.optSource_0->isChecked());
    EXPECT_FALSE(dlg.fraLoc->isEnabled());
    EXPECT_FALSE(dlg.txtDec(1)->isEnabled());
    EXPECT_EQ(field.MagLimit, 2500);  // every opening starts at 25
    EXPECT_EQ(dlg.txtMagLimit->text(), "25");
    dlg.txtRA(0)->setText("7");
    dlg.cmdOK_Click();
    EXPECT_EQ(field.CDRA, 3);
    EXPECT_EQ(field.CDField, 1);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // Option index to OverlaySource value. Each click stores the source at once without OK. Only
    // option 0 disables the RA frame.
    const int32_t sourceOf[6] = {5, 1, 0, 2, 3, 4};
    for (int i = 0; i < 6; ++i) {
        dlg.optSource(i)->click();
        EXPECT_EQ(field.OverlaySource, sourceOf[i]);
        EXPECT_EQ(dlg.fraRA->isEnabled(), i != 0);
    }
    // The limit is kept in hundredths and stored as it is typed, so 12.5 gives 1250.
    dlg.txtMagLimit->setText("12.5");
    EXPECT_EQ(field.MagLimit, 1250);
}

// The cases show each box's clamp: RA hours go to 0–23, rounded (" 7.5" gives 8); minutes go to at
// most 59; seconds of 59.5 give 59, while " 36.25" stays as typed. Declination degrees go to ±89
// with a sign added. "-0" keeps its minus. Field degrees 12 give 4 on Enter but stay 12 on
// leaving.
TEST_F(SelectOverlayTest, BoxChecksOnEnterAndOnLeaving) {
    field.OverlaySource = osQuorrel;
    frmSelectOverlay dlg(field);
    struct Case {
        QLineEdit* box;
        const char* typed;
        bool enterKey;
        const char* result;
    } cases[] = {
        {dlg.txtRA(0), "25", true, "23"},       {dlg.txtRA(0), "-3", false, "0"},
        {dlg.txtRA(0), " 7.5", true, "8"},      {dlg.txtRA(1), "61", true, "59"},
        {dlg.txtDec(1), "12.5", false, "12"},   {dlg.txtField(1), "-1", true, "0"},
        {dlg.txtRA(2), "59.5", true, "59"},     {dlg.txtRA(2), " 36.25", true, " 36.25"},
        {dlg.txtDec(2), "-1", false, "0"},      {dlg.txtDec(0), "-95", true, "-89"},
        {dlg.txtDec(0), "95", false, "+89"},    {dlg.txtDec(0), "-0", true, "-0"},
        {dlg.txtDec(0), "12", true, "+12"},     {dlg.txtDec(0), "+7", false, "+7"},
        {dlg.txtField(0), "12", true, "4"},     {dlg.txtField(0), "12", false, "12"},
        {dlg.txtField(0), "95", false, "89"},   {dlg.txtField(0), "-2", true, "0"},
    };
    // All cases share one dialog and run in order, so a box holds the previous case's text until
    // it is overwritten. The trace names the box, the text and the event.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box->objectName().toStdString() << " " << c.typed << " "
                                        << (c.enterKey ? "enter" : "leave"));
        if (c.enterKey)
            enter(c.box, c.typed);
        else
            leave(c.box, c.typed);
        EXPECT_EQ(c.box->text(), c.result);
    }
}

// "-0" degrees with 30 minutes must give −0.5, so the sign comes from the text and not the number.
// A zero field then fails at OK with an advisory: the dialog stays open, the timer is not
// restarted, and the declination is stored all the same.
TEST_F(SelectOverlayTest, SouthernZeroDegreesAndAZeroField) {
    field.OverlaySource = osUSNOA2;
    frmSelectOverlay dlg(field);
    enter(dlg.txtDec(0), "-0");
    dlg.txtDec(1)->setText("30");
    dlg.txtDec(2)->setText("0");
    for (int i = 0; i < 3; ++i) dlg.txtField(i)->setText("0");
    dlg.cmdOK_Click();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "Korvane advisory.|Field size must be greater than zero");
    EXPECT_NE(dlg.result(), QDialog::Accepted);  // stays open
    EXPECT_EQ(field.CDDec, -0.5);  // stored all the same
    EXPECT_EQ(timer, std::vector<bool>{false});

    // 30 arcminutes is 0.5°, so the second OK accepts.
    dlg.txtField(1)->setText("30");
    dlg.cmdOK_Click();
    EXPECT_EQ(field.CDField, 0.5);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// Under a decimal-comma locale the seconds show a comma (7.5″ shows as " 07,5"). OK reads the
// comma back without losing the fraction.
TEST_F(SelectOverlayTest, CommaLocaleSecondsKeepTheirFraction) {
    LocaleScope comma(true);
    field.OverlaySource = osUCAC2;
    field.CDRA = 10.01, field.CDDec = 20.0 + 7.5 / 3600, field.CDField = 0.5;
    frmSelectOverlay dlg(field);
    EXPECT_EQ(dlg.txtRA(2)->text(), " 36,00");
    EXPECT_EQ(dlg.txtDec(2)->text(), " 07,5");
    dlg.cmdOK_Click();
    EXPECT_NEAR(field.CDRA, 10.01, 1e-9);
    EXPECT_NEAR(field.CDDec, 20.0 + 7.5 / 3600, 1e-9);
}

// Closing discards the typed RA, but the option click already stored osQuorrel. The timer keeps
// only the opening's false.
TEST_F(SelectOverlayTest, CloseBoxStoresNothingAndLeavesTheTimerStopped) {
    field.OverlaySource = osHubbleGSC;
    field.CDRA = 1;
    frmSelectOverlay dlg(field);
    dlg.show();
    dlg.optSource(1)->click();
    dlg.txtRA(0)->setText("5");
    dlg.close();
    EXPECT_EQ(field.CDRA, 1);
    EXPECT_EQ(field.OverlaySource, osQuorrel);
    EXPECT_EQ(timer, std::vector<bool>{false});
}
