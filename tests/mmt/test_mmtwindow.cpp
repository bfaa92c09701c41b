// The magnitude measurement tool window: its menu command, opening and
// closing with the remembered keyword files, the entry rule of its boxes,
// the observer and instrument files, and the values handed to a run.
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "../shell/frameapp.h"
#include "mmt/mdimagnitudeestimationtool.h"
#include "fileio/masterstore.h"
#include "error/korerror.h"
#include "mmtfixture.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "settings/toolparameters.h"
#include "shell/dispatch.h"
#include "shell/frmkor.h"
#include "settings/frmmlog.h"
#include "base/stringops.h"
#include "base/reporterror.h"
#include "settings/shellstate.h"
#include "ui/scriptedui.h"

namespace {

using Tool = mdiMagnitudeEstimationTool;
using ToolManagement::ttMagnitudeEstimationTool;

// Fixture for the window tests: SetUp gives each test an empty settings store, cleared tool
// parameters, a US English default locale and a fresh temporary data folder, and TearDown unloads
// the window and puts the shared globals back so no test sees another's state.
class MMTWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared application object is set up before any widget is built.
        mmtfix::App();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // With the settings store removed, no file names are remembered, so a plain first opening
        // reports all four panel files as missing.
        QFile::remove(Settings::StorePath());
        ToolManagement::Parameters.MagnitudeEstimationTool = {};
        // The data path is saved here and pointed at the temporary folder, so dialogs start there
        // and missing-file messages name it.
        savedData_ = KOR::DataPath;
        KOR::DataPath = data.path();
    }
    void TearDown() override {
        // Unloading writes the remembered names into the settings, as the first test shows;
        // flushDeletes follows so the window is gone before the next test's showForm builds a new
        // one.
        Tool::unload();
        flushDeletes();
        KOR::DataPath = savedData_;
        // Opening the window sets ActiveTool, so it is reset here for the next test.
        ToolManagement::ActiveTool = ToolManagement::ttNone;
        // savedLocale_ was default-constructed with the fixture, so it holds the default locale
        // from before SetUp changed it.
        QLocale::setDefault(savedLocale_);
    }

    // Opens the window and forgets what its opening showed.
    Tool& open() {
        // The missing-file reports of the opening are recorded as calls; clearing calls also
        // empties messages(), which later checks rely on when they expect none.
        Tool& w = Tool::showForm();
        ui.calls.clear();
        return w;
    }
    QString path(const QString& name) const { return data.filePath(name); }

    // Types text into the box: set by the program but for its last
    // character, which arrives as a key.
    static void type(QLineEdit* box, const QString& text) {
        // Only the final character arrives as a key press, which is enough to mark the box as
        // typed into; text needs at least one character for chopped(1).
        box->setText(text.chopped(1));
        // The cursor goes to the end so the keyed character is appended after the preset text.
        box->setCursorPosition(int(box->text().size()));
        key(box, Qt::Key_unknown, text.right(1));
    }
    static void key(QLineEdit* box, int code, const QString& text = {}) {
        // sendEvent delivers the press at once and straight to the box, so the box need not be
        // shown or focused.
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(box, &press);
    }
    // Return with a carriage-return text is the key that commits a box.
    static void enter(QLineEdit* box) { key(box, Qt::Key_Return, "\r"); }
    static bool yellow(const QLineEdit* box) {
        // The exact Base colour (255, 255, 160) marks a box typed into but not yet committed by
        // Enter.
        return box->palette().color(QPalette::Base) == QColor(255, 255, 160);
    }
    static void leave(QLineEdit* box) {
        // The focus-out goes straight to the box without moving the real focus, which is how the
        // tests check what leaving a box does.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &out);
    }

    // A keyword file of the cards given ("KEYWORD", "value"), each laid out
    // as the format has it, with an END card; bytes written as they are.
    void writeCards(const QString& name, const mmtfix::CardList& cards) const {
        mmtfix::WriteFile(path(name), mmtfix::Cards(cards));
    }
    static QByteArray readAll(const QString& p) { return mmtfix::ReadFile(p); }

    // The hand-written star data file, copied into the data folder.
    void copyReference(const QString& name) const {
        // QFile::copy does not overwrite an existing file, so any old copy is removed first.
        QFile::remove(path(name));
        // KOR_SOURCE_DIR must name the source tree; the test stops here if the reference file
        // cannot be copied.
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("KOR_SOURCE_DIR") + "/tests/data/mmt/two_comps.STAR", path(name)));
    }
    static QStringList functions(const Tool& w) {
        QStringList f;
        // Star functions in list order, target first, so sorts and deletions can be compared as
        // one list.
        for (const MMTStar& s : w.Stars.StarList) f << s.StarFunction;
        return f;
    }

    // The folder and its files are removed when the fixture is destroyed.
    QTemporaryDir data;
    // Records each message and dialog call, and answers dialogs from the queued saves, opens,
    // answers and inputs; an empty queue makes a dialog act as cancelled.
    ScriptedUi ui;

private:
    // The data path from before SetUp, put back in TearDown.
    QString savedData_;
    QLocale savedLocale_;
};


TEST_F(MMTWindow, TheMenuCommandOpensTheWindowOnceAndClosingRemembersTheNames) {
    // A real main window, so the menu item and its dispatch are tested as a user reaches them.
    frmKOR main;
    QAction* item = main.item("mnuMagnitudeEstimationTool");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(Dispatch::Available("mnuMagnitudeEstimationTool"));
    item->trigger();
    ASSERT_TRUE(Tool::loaded());
    Tool* w = Tool::ifLoaded();
    // The title carries the program version.
    EXPECT_EQ(w->windowTitle(), "Magnitude Measurement Tool v" + KOR::VersionNumber());
    EXPECT_EQ(w->sstBigTab->currentIndex(), 0);
    EXPECT_EQ(w->sstBigTab->tabText(0), "Observer");
    EXPECT_EQ(w->sstBigTab->count(), 7);
    // Selecting the second tab is what puts its prompt in lblPrompt.
    w->sstBigTab->setCurrentIndex(1);
    EXPECT_EQ(w->lblPrompt->text(), "Verify your telescope and CCD information...");
    EXPECT_FALSE(w->chkCalibrate->isChecked());
    EXPECT_TRUE(ToolManagement::MagnitudeEstimationToolLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ttMagnitudeEstimationTool);
    // Counted so the second trigger can be shown to add no messages, since a fresh opening would
    // report the missing files again.
    const std::size_t shown = ui.messages().size();

    // A second click brings the same window forward without opening again.
    ToolManagement::ActiveTool = ToolManagement::ttNone;
    item->trigger();
    EXPECT_EQ(Tool::ifLoaded(), w);
    EXPECT_EQ(ui.messages().size(), shown);
    w->Form_Activate();
    EXPECT_EQ(ToolManagement::ActiveTool, ttMagnitudeEstimationTool);

    // The names are set directly; unloading must store exactly these under the MMTConstants
    // section.
    w->OBSERVERfile = "Obs.MMTO";
    w->INSTRUMENTfile = "Inst.MMTI";
    w->APERTUREfile = "Ap.MMTA";
    w->STARDATAfile = "Stars.STAR";
    Tool::unload();
    flushDeletes();
    EXPECT_FALSE(ToolManagement::MagnitudeEstimationToolLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
    const QString s = "MMTConstants";
    // The "-" default would come back for a key that was never written.
    EXPECT_EQ(Settings::GetSetting(s, "OBSERVER filename", "-"), "Obs.MMTO");
    EXPECT_EQ(Settings::GetSetting(s, "INSTRUMENT filename", "-"), "Inst.MMTI");
    EXPECT_EQ(Settings::GetSetting(s, "APERTURE filename", "-"), "Ap.MMTA");
    EXPECT_EQ(Settings::GetSetting(s, "STARDATA filename", "-"), "Stars.STAR");
}

TEST_F(MMTWindow, AFirstOpeningNamesTheDataFolderAndShowsTheClearValues) {
    // showForm rather than open, so the opening's missing-file messages are kept.
    Tool& w = Tool::showForm();
    const auto m = ui.messages();
    ASSERT_EQ(m.size(), 4u);  // observer, instrument, aperture, star data
    for (const auto& c : m) {
        // With no remembered names, each path is the data folder with a trailing slash and nothing
        // after it.
        EXPECT_EQ(c.text, "File not found:" + data.path() + "/");
        EXPECT_EQ(c.title, "Korvane");
    }
    EXPECT_EQ(w.fraObserverProperties->title(), " OBSERVER = Default Values");
    EXPECT_EQ(w.fraInstrumentProperties->title(), " INSTRUMENTS = Default Values");
    EXPECT_EQ(w.fraStarProperties->title(), "STAR DATA = ?????");
    EXPECT_EQ(w.fraApertureProperties->title(), " APERTURE = Default Values");
    EXPECT_EQ(w.txtOuter->text(), "15.0");
    EXPECT_EQ(w.txtObsLongitude->text(), "DDD MM SS W");
    EXPECT_EQ(w.txtGain->text(), "1.00");
    EXPECT_EQ(w.txtGuideStarSearchRadius->text(), "20");
    EXPECT_TRUE(w.optGuideMode_2->isChecked());
    EXPECT_FALSE(w.cmdSecondReport->isEnabled());
    EXPECT_FALSE(w.cmdGraphTimeSeries->isEnabled());
    EXPECT_TRUE(w.lblAstrometry->text().startsWith("Astrometry Report\r\n\r\nFor a single target star"));
    EXPECT_TRUE(w.lblAstrometry->text().endsWith("+DD MM SS.s\r\n  Target name"));
    // The run is offered from the start; it refuses missing inputs itself.
    EXPECT_TRUE(w.cmdRunPhotometry->isEnabled());
    EXPECT_TRUE(w.fraTrackingProperties->isEnabled());
    EXPECT_TRUE(w.fraResetMMT->isEnabled());

    // The calibration box follows the readiness of the masters.
    const int16_t wasReady = Calibration::CalibrationReady;
    Calibration::CalibrationReady = -1;
    w.InitializeTool();
    Calibration::CalibrationReady = wasReady;
    EXPECT_TRUE(w.chkCalibrate->isChecked());
    EXPECT_TRUE(w.chkCalibrate->isEnabledTo(w.fraSekectFilesOrImages));

    // Run twice, the lists hold each entry once, the first selected.
    w.cboTZ->setCurrentIndex(5);
    w.cboFilterInformation->setCurrentIndex(3);
    w.InitializeTool();
    EXPECT_EQ(w.cboTZ->count(), 26);
    EXPECT_EQ(w.cboTZ->currentIndex(), 0);
    EXPECT_EQ(w.TimeZoneHours, 0);
    EXPECT_EQ(w.cboTZ->itemText(25), "  UTC+12");
    // ASSERT because the item texts below index into the list.
    ASSERT_EQ(w.cboFilterInformation->count(), 25);
    EXPECT_EQ(w.cboFilterInformation->currentIndex(), 0);
    EXPECT_EQ(w.cboFilterInformation->itemText(0), "Use FITS");
    EXPECT_EQ(w.cboFilterInformation->itemText(10), "Use TB");
    EXPECT_EQ(w.cboFilterInformation->itemText(11), "Use TR");
    EXPECT_EQ(w.cboFilterInformation->itemText(24), "Use STHBN");
}

TEST_F(MMTWindow, RememberedFilesAreReadOrNamedWhenMissing) {
    // Only the instrument file is written; the observer name points at a file that does not exist.
    Settings::SaveSetting("MMTConstants", "OBSERVER filename", "Obs.MMTO");
    Settings::SaveSetting("MMTConstants", "INSTRUMENT filename", "Mine.MMTI");
    writeCards("Mine.MMTI", {{"FILETYPE", "INSTRUMENT"}, {"CCDGAIN", "2.50"}, {"TELESCOP", "C14"}});
    Tool& w = Tool::showForm();
    const auto m = ui.messages();
    ASSERT_EQ(m.size(), 3u);  // observer, aperture, star data
    // A remembered but missing name is reported with its full path, unlike the empty names, which
    // report only the folder.
    EXPECT_EQ(m[0].text, "File not found:" + path("Obs.MMTO"));
    EXPECT_EQ(m[1].text, "File not found:" + data.path() + "/");
    EXPECT_EQ(m[2].text, "File not found:" + data.path() + "/");
    EXPECT_EQ(w.fraObserverProperties->title(), " OBSERVER = Default Values");
    EXPECT_EQ(w.fraInstrumentProperties->title(), " INSTRUMENTS = Mine.MMTI");
    EXPECT_EQ(w.txtGain->text(), "2.50");
    EXPECT_EQ(w.txtTelescope->text(), "C14");
    // Cards the file lacks leave the window's own texts.
    EXPECT_EQ(w.txtDarkCurrent->text(), "Dk Current");
    // The missing observer name is still kept, so it would be stored again on closing.
    EXPECT_EQ(w.OBSERVERfile, "Obs.MMTO");
    EXPECT_EQ(w.INSTRUMENTfile, "Mine.MMTI");
}

TEST_F(MMTWindow, AStoredTimeZoneOutOfRangeIsReportedAndTheWindowOpens) {
    Settings::SaveSetting("MMTConstants", "OBSERVER filename", "Far.MMTO");
    // TIMEZONE is read as a list index, and 30 lies past the 26 time zones.
    writeCards("Far.MMTO", {{"FILETYPE", "OBSERVER"}, {"CODE", "ABC"}, {"TIMEZONE", "30"}, {"CLOCKCOR", "1.5"}});
    Tool& w = Tool::showForm();
    const auto m = ui.messages();
    // GE, not EQ: the other missing files are reported after the error.
    ASSERT_GE(m.size(), 1u);
    EXPECT_EQ(m[0].title, KOR::ErrorReportTitle);
    EXPECT_EQ(m[0].text, KOR::ErrorReportText(380, Tool::HelpContextID));
    EXPECT_EQ(w.fraObserverProperties->title(), " OBSERVER = ?????");
    EXPECT_EQ(w.txtObsCode->text(), "ABC");
    EXPECT_EQ(w.txtClockCorrection->text(), "Clock Correction");
    // The failure of the observer file leaves the instrument panel's defaults alone.
    EXPECT_EQ(w.fraInstrumentProperties->title(), " INSTRUMENTS = Default Values");
}

TEST_F(MMTWindow, TheEntryRuleColoursTypedBoxesAndHoldsThemUntilEnter) {
    Tool& w = open();
    QLineEdit* gain = w.txtGain;
    EXPECT_FALSE(yellow(gain));
    // A Delete key press and a change made by code do not count as typing, so the box stays
    // uncoloured.
    key(gain, Qt::Key_Delete, QString(QChar(0x7F)));
    gain->setText("by code");
    EXPECT_FALSE(yellow(gain));
    leave(gain);
    EXPECT_TRUE(ui.messages().empty());  // never typed in: left freely

    type(gain, "abc");
    EXPECT_TRUE(yellow(gain));
    EXPECT_EQ(gain->text(), "abc");
    // A non-number is replaced by the prompt text on Enter and stays uncommitted.
    enter(gain);
    EXPECT_EQ(gain->text(), "Enter number...");
    EXPECT_TRUE(yellow(gain));

    // Moving the focus away brings the advisory and the focus back.
    w.show();
    QApplication::setActiveWindow(&w);
    gain->setFocus();
    w.txtDarkCurrent->setFocus();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Press the ENTER key to enter the GAIN.");
    EXPECT_EQ(ui.messages()[0].title, "Korvane Advisory");
    // The focus comes back to the gain box only once pending events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), gain);

    // Backspace counts as typing too.
    key(gain, Qt::Key_Backspace);
    EXPECT_TRUE(yellow(gain));
    gain->setText("2");
    enter(gain);
    // A committed gain is shown with three decimals, unlike the two of the Clear value "1.00".
    EXPECT_EQ(gain->text(), "2.000");
    EXPECT_FALSE(yellow(gain));
    leave(gain);
    // After a commit, leaving the box raises no further advisory.
    EXPECT_EQ(ui.messages().size(), 1u);
}

TEST_F(MMTWindow, EveryBoxOfThePanelsHasItsAdvisory) {
    Tool& w = open();
    // EntryBox::Of is tested before Advisory is called because it gives null for a box without the
    // rule; the object name identifies a failing box.
    for (QLineEdit* box : w.fraObserverProperties->findChildren<QLineEdit*>())
        EXPECT_TRUE(EntryBox::Of(box) && EntryBox::Of(box)->Advisory().startsWith("Press the ENTER key to enter"))
            << box->objectName().toStdString();
    // The instrument panel holds 14 boxes, and each must have the rule.
    EXPECT_EQ(w.fraInstrumentProperties->findChildren<QLineEdit*>().size(), 14);
    for (QLineEdit* box : w.fraInstrumentProperties->findChildren<QLineEdit*>())
        EXPECT_NE(EntryBox::Of(box), nullptr) << box->objectName().toStdString();
}

TEST_F(MMTWindow, AnglesAndTheClockCorrectionOnEnter) {
    Tool& w = open();
    type(w.txtObsLongitude, "75 30 00 W");
    enter(w.txtObsLongitude);
    // West longitudes become negative: 75 30 00 W is -(75 + 30/60) = -75.5 degrees, shown with two
    // decimals in the seconds.
    EXPECT_EQ(w.txtObsLongitude->text(), "-75 30 00.00");
    EXPECT_EQ(w.lblPrompt->text(), "Decimal degrees conversion: -75.50000");
    EXPECT_FALSE(yellow(w.txtObsLongitude));

    type(w.txtObsLatitude, "40 30 00 N");
    enter(w.txtObsLatitude);
    // North latitudes get a plus sign and one decimal in the seconds, while the prompt shows 40.5
    // without the sign.
    EXPECT_EQ(w.txtObsLatitude->text(), "+40 30 00.0");
    EXPECT_EQ(w.lblPrompt->text(), "Decimal degrees conversion: 40.50000");

    // The Clear text typed into: emptied and still uncommitted.
    w.cmdDefaultObserverProperties_Click();
    // Typing the Clear text itself gives an empty box that stays yellow and uncommitted, so
    // leaving it raises the advisory.
    type(w.txtObsLongitude, "DDD MM SS W");
    enter(w.txtObsLongitude);
    EXPECT_EQ(w.txtObsLongitude->text(), "");
    EXPECT_TRUE(yellow(w.txtObsLongitude));
    leave(w.txtObsLongitude);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Press the ENTER key to enter your LONGITUDE.");

    type(w.txtClockCorrection, "2.5");
    enter(w.txtClockCorrection);
    EXPECT_EQ(w.txtClockCorrection->text(), "2.50");
    // Enter sets the numeric field as well as reformatting the box.
    EXPECT_EQ(w.ClockCorrection, 2.5);
    type(w.txtObsCode, " aavso1 ");
    enter(w.txtObsCode);
    // Codes are trimmed and upper-cased.
    EXPECT_EQ(w.txtObsCode->text(), "AAVSO1");
}

TEST_F(MMTWindow, TheClearValuesSaveAsEightyByteCards) {
    Tool& w = open();
    // Each queued save answers the next save dialog with this path.
    ui.saves.push_back({path("Observer.MMTO"), 1});
    w.cmdSaveObserverProperties_Click();
    ui.saves.push_back({path("Instrument.MMTI"), 1});
    w.cmdSaveInstrumentProperties_Click();
    ASSERT_EQ(ui.calls.size(), 2u);
    EXPECT_EQ(ui.calls[0].title, "Save OBSERVER properties file...");
    // The filter is given as description and pattern pairs separated by bars.
    EXPECT_EQ(ui.calls[0].text, "MMT OBSERVER files (*.MMTO)|*.MMTO|All files (*.*)| *.*");
    EXPECT_EQ(ui.calls[0].initialFolder, data.path());
    EXPECT_EQ(ui.calls[0].initialName, "Observer.MMTO");
    EXPECT_EQ(ui.calls[1].initialName, "Instrument.MMTI");

    const QByteArray obs = readAll(path("Observer.MMTO"));
    const QByteArray inst = readAll(path("Instrument.MMTI"));
    // Each card is 80 bytes, 78 characters and CRLF, so the observer file holds 8 cards and the
    // instrument file 16, END included.
    EXPECT_EQ(obs.size(), 640);
    EXPECT_EQ(inst.size(), 1280);
    for (const QByteArray& file : {obs, inst})
        for (qsizetype at = 0; at < file.size(); at += 80) EXPECT_EQ(file.mid(at + 78, 2), "\r\n");
    // The keyword is padded to 8 characters before "="; the value is right-aligned to end in
    // column 30 (9 + 13 spaces + 8 letters), then " /" and the comment.
    EXPECT_EQ(obs.left(80), "FILETYPE=             OBSERVER /Observer properties file"
                            "                      \r\n");
    EXPECT_EQ(obs.mid(80, 80), "CODE    =              My Code /Observer's name or AAVSO observer code"
                               "        \r\n");
    // Offset 400 is the sixth card; the TIMEZONE value is the list index, 0 for the first zone.
    EXPECT_EQ(obs.mid(400, 80), "TIMEZONE=                    0 /Time zone listbox index"
                                "                       \r\n");
    EXPECT_EQ(obs.right(80), QByteArray("END").leftJustified(78, ' ') + "\r\n");
    // Offset 800 is the eleventh card of the instrument file.
    EXPECT_EQ(inst.mid(80 * 10, 80), "XPIXELSZ=                0.010 /X-axis pixel size in mm"
                                     "                       \r\n");
    // A save updates the caption and the remembered name.
    EXPECT_EQ(w.fraObserverProperties->title(), " OBSERVER = Observer.MMTO");
    EXPECT_EQ(w.OBSERVERfile, "Observer.MMTO");
    EXPECT_EQ(w.INSTRUMENTfile, "Instrument.MMTI");
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(MMTWindow, ALongValueIsLeftOutAndNamed) {
    Tool& w = open();
    // The text is 21 characters, one more than a card value may hold.
    w.txtObsLocation->setText("Twenty-one characters");
    ui.saves.push_back({path("Long.MMTO"), 1});
    w.cmdSaveObserverProperties_Click();
    // The LOCATION card is left out, leaving 7 cards of 80 bytes.
    EXPECT_EQ(readAll(path("Long.MMTO")).size(), 560);
    EXPECT_FALSE(readAll(path("Long.MMTO")).contains("LOCATION"));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Not saved, longer than 20 characters: LOCATION.");
    EXPECT_EQ(ui.messages()[0].title, "Korvane advisory.");
    EXPECT_EQ(w.fraObserverProperties->title(), " OBSERVER = Long.MMTO");

    w.txtObsLocation->setText("Kept");
    // A queued open answers the next open dialog with these paths, this folder and an OK.
    ui.opens.push_back({{path("Long.MMTO")}, data.path(), 1});
    w.cmdRecallObserverProperties_Click();
    // A card missing from the file leaves its box as it was, while CODE is read back.
    EXPECT_EQ(w.txtObsLocation->text(), "Kept");
    EXPECT_EQ(w.txtObsCode->text(), "My Code");
}

TEST_F(MMTWindow, RecallChecksTheFileTypeAndReadsTheTimeZoneAndClock) {
    Tool& w = open();
    writeCards("Inst.MMTI", {{"FILETYPE", "INSTRUMENT"}, {"CODE", "XYZ"}});
    writeCards("Plain.MMTO", {{"CODE", "XYZ"}});
    writeCards("East.MMTO", {{"FILETYPE", "OBSERVER"}, {"CODE", "XYZ"}, {"TIMEZONE", "5"}, {"CLOCKCOR", "2.50"}});
    writeCards("Far.MMTO", {{"FILETYPE", "OBSERVER"}, {"CODE", "FAR"}, {"TIMEZONE", "30"}, {"CLOCKCOR", "9"}});
    // Each recall clears the recorded calls and queues one open answer, so messages() holds only
    // what that recall raised.
    auto recall = [&](const QString& name) {
        ui.calls.clear();
        ui.opens.push_back({{path(name)}, data.path(), 1});
        w.cmdRecallObserverProperties_Click();
    };

    recall("Inst.MMTI");
    ASSERT_EQ(ui.messages().size(), 1u);
    // FILETYPE names a different panel: refused, and neither the boxes nor the caption change.
    EXPECT_EQ(ui.messages()[0].text, "Not an OBSERVER file.");
    EXPECT_EQ(ui.messages()[0].title, "Korvane advisory.");
    EXPECT_EQ(w.txtObsCode->text(), "My Code");
    EXPECT_EQ(w.fraObserverProperties->title(), " OBSERVER = Default Values");

    recall("Plain.MMTO");
    ASSERT_EQ(ui.messages().size(), 1u);
    // No FILETYPE card at all gives a different message.
    EXPECT_EQ(ui.messages()[0].text, "Not an Korvane MMT data file.");
    EXPECT_EQ(w.txtObsCode->text(), "My Code");

    recall("Gone.MMTO");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Error opening file.");

    recall("East.MMTO");
    EXPECT_EQ(ui.calls[0].title, "Select OBSERVER properties file...");
    EXPECT_TRUE(ui.messages().empty());
    // TIMEZONE 5 selects list item 5, the "UTC-5" entry, and TimeZoneHours becomes 5.
    EXPECT_EQ(w.cboTZ->currentText(), "  UTC-5 = EST,CDT");
    EXPECT_EQ(w.TimeZoneHours, 5);
    EXPECT_EQ(w.txtClockCorrection->text(), "2.50");
    EXPECT_EQ(w.ClockCorrection, 2.5);
    EXPECT_EQ(w.fraObserverProperties->title(), " OBSERVER = East.MMTO");
    EXPECT_EQ(w.OBSERVERfile, "East.MMTO");

    // The dialog is preset to the remembered name; Cancel marks the caption.
    ui.calls.clear();
    w.cmdRecallObserverProperties_Click();
    EXPECT_EQ(ui.calls[0].initialName, "East.MMTO");
    EXPECT_EQ(w.fraObserverProperties->title(), " OBSERVER = ?????");
    EXPECT_EQ(w.txtObsCode->text(), "XYZ");
    // Cancelling the instrument save dialog marks that caption the same way.
    w.cmdSaveInstrumentProperties_Click();
    EXPECT_EQ(w.fraInstrumentProperties->title(), " INSTRUMENTS = ?????");

    // The out-of-range TIMEZONE stops the read after CODE: the clock keeps the previous 2.50 and
    // the remembered name stays East.MMTO.
    recall("Far.MMTO");
    EXPECT_EQ(w.txtObsCode->text(), "FAR");
    EXPECT_EQ(w.txtClockCorrection->text(), "2.50");
    EXPECT_EQ(w.fraObserverProperties->title(), " OBSERVER = ?????");
    EXPECT_EQ(w.OBSERVERfile, "East.MMTO");

    // Clear resets the clock and time zone fields but not the remembered file name.
    w.cmdDefaultObserverProperties_Click();
    EXPECT_EQ(w.txtClockCorrection->text(), "0.00");
    EXPECT_EQ(w.ClockCorrection, 0);
    EXPECT_EQ(w.TimeZoneHours, 0);
    EXPECT_EQ(w.OBSERVERfile, "East.MMTO");
}

TEST_F(MMTWindow, TextInTheFormatsCodePageReadsBack) {
    Tool& w = open();
    // The bytes are written as they are; bytes past ASCII go through the format's single-byte code
    // page on reading and come back out unchanged on saving.
    writeCards("Accent.MMTO", {{"FILETYPE", "OBSERVER"}, {"LOCATION", "Montr\xe9" "al \x80"}});
    ui.opens.push_back({{path("Accent.MMTO")}, data.path(), 1});
    w.cmdRecallObserverProperties_Click();
    EXPECT_EQ(w.txtObsLocation->text(), QString::fromUtf8("Montréal €"));

    ui.saves.push_back({path("Again.MMTO"), 1});
    w.cmdSaveObserverProperties_Click();
    EXPECT_TRUE(readAll(path("Again.MMTO")).contains("Montr\xe9" "al \x80 /Town"));
}

TEST_F(MMTWindow, TheRunReceivesTheObserverAndInstrumentValues) {
    Tool& w = open();
    // The texts are set by code, never committed by Enter; the Send methods parse them on their
    // own.
    w.txtObsLongitude->setText("75 30 00 W");
    w.txtObsLatitude->setText("40 30 00 N");
    w.cboTZ->setCurrentText("  UTC-5 = EST,CDT");
    w.SendObserverProperties();
    w.SendInstrumentProperties();
    const clsPhotometry& p = *w.MMTPhotometry;
    EXPECT_EQ(p.mObserverName, "My Code");
    // The west longitude arrives negative, 75.5 degrees, and the latitude as 40.5.
    EXPECT_DOUBLE_EQ(p.mObserverLongitude, -75.5);
    EXPECT_DOUBLE_EQ(p.mObserverLatitude, 40.5);
    // The time zone comes from the selected list entry, five hours here.
    EXPECT_EQ(p.mObserverTimeZone, 5.0f);
    // With no instrument file, the Clear instrument values reach the photometry and astrometry
    // objects.
    EXPECT_EQ(p.mCCDGain, 1.0f);
    EXPECT_EQ(p.mCCDRon, 10.0f);
    EXPECT_EQ(p.mCCDDark, 1.0f);
    EXPECT_EQ(p.mCCDZero, 20.0f);
    EXPECT_EQ(w.MMTAstrometry->XPixelSize, 0.010f);
    EXPECT_EQ(w.MMTAstrometry->YPixelSize, 0.010f);
    EXPECT_EQ(w.MMTAstrometry->FocalLength, 1000.0f);

    w.cmdDefaultObserverProperties_Click();
    // The Clear texts cannot be read as angles, so the send throws a KorError numbered 13, which
    // the test catches.
    try {
        w.SendObserverProperties();
        ADD_FAILURE() << "the Clear texts are no angles";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 13);
    }
}

// ---- Stars tab ------------------------------------------------------------------

TEST_F(MMTWindow, TheRememberedStarFileIsFoundInAnyCaseAndShown) {
    // The remembered name is in upper case while the copied file is lower case; the file is still
    // found and the caption keeps the remembered spelling.
    Settings::SaveSetting("MMTConstants", "STARDATA filename", "TWO_COMPS.STAR");
    copyReference("two_comps.STAR");
    Tool& w = Tool::showForm();
    // Only the three files with no remembered name are reported.
    EXPECT_EQ(ui.messages().size(), 3u);  // observer, instrument and aperture only
    EXPECT_EQ(w.fraStarProperties->title(), "STAR DATA = TWO_COMPS.STAR");
    EXPECT_EQ(w.STARDATAfile, "TWO_COMPS.STAR");
    EXPECT_EQ(w.txtChartDate->text(), "1234ABC");
    EXPECT_EQ(w.fraTargetName->title(), "Target = Variable star");
    EXPECT_EQ(w.txtTargetID->text(), "RR LYR");
    EXPECT_EQ(w.txtTargetRA->text(), "12 34 56.70");
    EXPECT_EQ(w.txtTargetDec->text(), "-12 30 00.0");
    // Star counts leave out the target, so the file's two comparison stars give "Star 1 of 2".
    EXPECT_EQ(w.fraCurrentStar->title(), "Star 1 of 2");
    EXPECT_EQ(w.lblFilterNumber->text(), "Filter 1 of 2");
    EXPECT_EQ(w.txtCurrentStarFunction->text(), "C1");
    // A coordinate the file does not give is shown empty.
    EXPECT_EQ(w.txtCurrentStarDec->text(), "");  // not given
    EXPECT_EQ(w.txtCurrentStarFilter->text(), "V");
    EXPECT_EQ(w.txtCurrentStarMag->text(), "10.123");
    EXPECT_EQ(w.txtCurrentStarSigma->text(), "0.050");
    // The down arrow moves to the next filter; the B band has no magnitude in the file, and
    // CurrentFilter is zero-based.
    w.updCurrentFilter->down()->click();
    EXPECT_EQ(w.txtCurrentStarFilter->text(), "B");
    EXPECT_EQ(w.txtCurrentStarMag->text(), "");
    EXPECT_EQ(w.Stars.CurrentFilter, 1);
}

TEST_F(MMTWindow, AStarFileThatFailsAtOpeningGivesTheDefaults) {
    Settings::SaveSetting("MMTConstants", "STARDATA filename", "Bad.STAR");
    // The magnitude "1.2.3" is no number, so reading fails with error 13, reported after the three
    // missing files.
    writeCards("Bad.STAR", {{"FILETYPE", "STARDATA"}, {"NUMSTARS", "1"}, {"S001F01M", "1.2.3"}});
    Tool& w = Tool::showForm();
    const auto m = ui.messages();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[3].text, KOR::ErrorReportText(13, Tool::HelpContextID));
    EXPECT_EQ(w.fraStarProperties->title(), " STAR Data = ERROR");
    // On that failure the star list falls back to a target and one comp.
    EXPECT_EQ(functions(w), QStringList({"V", "C1"}));
    EXPECT_EQ(w.txtCurrentStarID->text(), "CompName");
}

TEST_F(MMTWindow, CoordinateBoxesShowAndTakeBothForms) {
    Tool& w = open();
    // The edit switch enables the coordinate boxes for typing.
    w.chbEditEnabled->click();
    w.Stars.StarList[0].StarRA = 188.73625;
    w.Stars.StarList[0].StarDEC = 12.5;
    w.Stars.StarList[1].StarDEC = 12.5;
    w.ShowCurrentStar(1, 0);
    // The RA is stored in degrees but shown in hours: 188.73625 / 15 = 12.582417 hours.
    EXPECT_EQ(w.txtTargetRA->text(), StringOps::HoursToHMS(12.582417));
    w.chbDecimalCoordinates->click();
    EXPECT_EQ(w.txtTargetRA->text(), "188.736250");
    EXPECT_EQ(w.txtTargetDec->text(), "+12.500000");
    // In decimal form the target's Dec gets a sign and the comp's positive Dec does not; both show
    // six decimals.
    EXPECT_EQ(w.txtCurrentStarDec->text(), "12.500000");
    w.Stars.StarList[0].StarDEC = -12.5;
    w.ShowCurrentStar(1, 0);
    EXPECT_EQ(w.txtTargetDec->text(), "-12.500000");

    // A bare "123" is taken as not given: the field becomes NotGiven and the box is emptied and
    // committed.
    type(w.txtTargetRA, "123");
    enter(w.txtTargetRA);
    EXPECT_EQ(w.Stars.StarList[0].StarRA, MMTStarData::NotGiven);
    EXPECT_EQ(w.txtTargetRA->text(), "");
    EXPECT_FALSE(yellow(w.txtTargetRA));
    type(w.txtTargetRA, "12h34m56s");
    enter(w.txtTargetRA);
    // 12h34m56s is 12 + 34/60 + 56/3600 = 12.582222 hours, times 15 = 188.733333 degrees.
    EXPECT_NEAR(w.Stars.StarList[0].StarRA, 188.733333, 5e-7);
    EXPECT_EQ(w.lblPrompt->text(), "RA decimal degrees: 188.733333");
    EXPECT_EQ(w.txtTargetRA->text(), "188.733333");
    // Colon separators give the same RA for the current star.
    type(w.txtCurrentStarRA, "12:34:56");
    enter(w.txtCurrentStarRA);
    EXPECT_NEAR(w.Stars.StarList[1].StarRA, 188.733333, 5e-7);
    EXPECT_EQ(w.lblPrompt->text(), "RA decimal degrees: 188.733333");
    type(w.txtCurrentStarDec, "-5 30 00");
    enter(w.txtCurrentStarDec);
    // -5 30 00 is -(5 + 30/60) = -5.5 degrees.
    EXPECT_DOUBLE_EQ(w.Stars.StarList[1].StarDEC, -5.5);
    EXPECT_EQ(w.txtCurrentStarDec->text(), "-5.500000");
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(MMTWindow, FunctionsNamesBandsAndMagnitudesOnEnter) {
    Tool& w = open();
    w.chbEditEnabled->click();
    type(w.txtTargetFunction, "X1");
    enter(w.txtTargetFunction);
    ASSERT_EQ(ui.messages().size(), 1u);
    // Target functions must begin with V, F or A; a refused entry empties the box and keeps the
    // stored function.
    EXPECT_EQ(ui.messages()[0].text, "Target function must begin with V=variable, F=field, or A=astrometric.");
    EXPECT_EQ(ui.messages()[0].title, "Korvane advisory");
    EXPECT_EQ(w.txtTargetFunction->text(), "");
    EXPECT_TRUE(yellow(w.txtTargetFunction));
    EXPECT_EQ(w.Stars.StarList[0].StarFunction, "V");
    type(w.txtTargetFunction, " f2 ");
    enter(w.txtTargetFunction);
    // Functions are trimmed and upper-cased.
    EXPECT_EQ(w.Stars.StarList[0].StarFunction, "F2");
    // The caption follows the function only when the star is shown again.
    EXPECT_EQ(w.fraTargetName->title(), "Target = Variable star");  // until shown again
    type(w.txtCurrentStarFunction, "V2");
    enter(w.txtCurrentStarFunction);
    // Comp functions must begin with C, S, F or A, so V2 is refused.
    EXPECT_EQ(ui.messages().back().text, "Star function must begin with C=comp, S=standard, F=field, or A=astrometric.");
    type(w.txtCurrentStarID, " sao 123 ");
    enter(w.txtCurrentStarID);
    EXPECT_EQ(w.Stars.StarList[1].StarName, "SAO 123");
    // Cleared so the magnitude entries below can be shown to raise no message.
    ui.calls.clear();

    type(w.txtCurrentStarMag, "abc");
    enter(w.txtCurrentStarMag);
    // A non-number is refused without a message; the table, indexed by star then filter, keeps 0.
    EXPECT_EQ(w.txtCurrentStarMag->text(), "");
    EXPECT_TRUE(yellow(w.txtCurrentStarMag));
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(w.Stars.StdMagTable[1][0].StdMag, 0);
    type(w.txtCurrentStarMag, "9.5");
    enter(w.txtCurrentStarMag);
    // Magnitudes are shown with three decimals.
    EXPECT_EQ(w.txtCurrentStarMag->text(), "9.500");
    EXPECT_EQ(w.Stars.StdMagTable[1][0].StdMag, 9.5f);
    type(w.txtCurrentStarSigma, "0.02");
    enter(w.txtCurrentStarSigma);
    EXPECT_EQ(w.Stars.StdMagTable[1][0].StdSigma, 0.02f);

    // A band name typed, then Add: the new star carries star 1's names.
    type(w.txtCurrentStarFilter, " R ");
    enter(w.txtCurrentStarFilter);
    // The box keeps the text as typed while the stored band name is trimmed.
    EXPECT_EQ(w.txtCurrentStarFilter->text(), " R ");
    EXPECT_EQ(w.Stars.FilterNames[0], "R");
    w.cmdAddAStar_Click();
    EXPECT_EQ(w.fraCurrentStar->title(), "Star 2 of 2");
    // An added star gets function "C", the ID "AUID" and magnitude 0, and becomes the current
    // star.
    EXPECT_EQ(w.txtCurrentStarFunction->text(), "C");
    EXPECT_EQ(w.txtCurrentStarID->text(), "AUID");
    EXPECT_EQ(w.txtCurrentStarFilter->text(), "R");
    EXPECT_EQ(w.txtCurrentStarMag->text(), "0.000");
    // Showing a star again updates the target caption for the F2 function set above.
    EXPECT_EQ(w.fraTargetName->title(), "Target = Standard field");
    type(w.txtChartDate, " x12 ");
    enter(w.txtChartDate);
    EXPECT_EQ(w.Stars.ChartDesignation, "X12");
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(MMTWindow, ArrowsStopAtTheEndsAndTheTabAppliesTheEditSwitch) {
    Tool& w = open();
    // Two adds give three comps.
    w.cmdAddAStar_Click();
    w.cmdAddAStar_Click();
    w.ShowCurrentStar(1, 0);
    // Up is the previous star and stops at star 1; down stops at the last.
    w.updCurrentStar->up()->click();
    EXPECT_EQ(w.Stars.CurrentStar, 1);
    for (int i = 0; i < 3; ++i) w.updCurrentStar->down()->click();
    EXPECT_EQ(w.Stars.CurrentStar, 3);
    EXPECT_EQ(w.fraCurrentStar->title(), "Star 3 of 3");
    w.updCurrentFilter->down()->click();
    w.updCurrentFilter->up()->click();
    EXPECT_EQ(w.Stars.CurrentFilter, 0);

    // Tab 4 applies the edit switch: while off, the coordinate boxes and the create command are
    // disabled, while viewing and the decimal switch remain.
    w.sstBigTab->setCurrentIndex(4);
    EXPECT_EQ(w.lblPrompt->text(), "Select star data and then select your variable and comp stars...");
    EXPECT_FALSE(w.txtTargetRA->isEnabled());
    EXPECT_FALSE(w.cmdAllNewData->isEnabled());
    EXPECT_TRUE(w.cmdDataDump->isEnabled());
    EXPECT_TRUE(w.chbDecimalCoordinates->isEnabled());
    w.chbEditEnabled->click();
    EXPECT_TRUE(w.txtTargetRA->isEnabled());
    EXPECT_TRUE(w.txtChartDate->isEnabled());
    EXPECT_TRUE(w.cmdSortStars->isEnabled());
    // The switch is turned off while another tab is showing, and takes effect on returning to tab
    // 4.
    w.sstBigTab->setCurrentIndex(0);
    w.chbEditEnabled->setChecked(false);
    w.sstBigTab->setCurrentIndex(4);
    EXPECT_FALSE(w.cmdAddAStar->isEnabled());
}

TEST_F(MMTWindow, DeleteSortAndTheirRefusals) {
    Tool& w = open();
    // With only one comp, deleting is refused.
    w.cmdDeleteAStar_Click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "The star list must keep one comparison star.");
    EXPECT_EQ(ui.messages()[0].title, "Korvane advisory.");
    ui.calls.clear();

    // Three adds give four comps, five list entries with the target at index 0.
    for (int i = 0; i < 3; ++i) w.cmdAddAStar_Click();
    w.Stars.StarList[2].StarFunction = "C10";
    w.Stars.StarList[4].StarFunction = "C2";
    w.ShowCurrentStar(4, 0);
    // The confirmation names the star as function=ID and offers OK and Cancel; Cancel deletes
    // nothing but returns to star 1.
    ui.answers.push_back(Ui::Cancel);
    w.cmdDeleteAStar_Click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Delete the current star: C2=AUID ?");
    EXPECT_EQ(ui.messages()[0].title, "Are you sure you want to...?");
    EXPECT_EQ(ui.messages()[0].buttons, Ui::OKCancel);
    EXPECT_EQ(w.Stars.NumberOfCompStars, 4);
    EXPECT_EQ(w.Stars.CurrentStar, 1);

    w.cmdSortStars_Click();
    // The target stays first while the comps take the order shown.
    EXPECT_EQ(functions(w), QStringList({"V", "C1", "C2", "C", "C10"}));
    // Star 2 is now C2, which OK deletes; the view goes back to star 1.
    w.ShowCurrentStar(2, 0);
    ui.answers.push_back(Ui::OK);
    w.cmdDeleteAStar_Click();
    EXPECT_EQ(functions(w), QStringList({"V", "C1", "C", "C10"}));
    EXPECT_EQ(w.fraCurrentStar->title(), "Star 1 of 3");

    while (w.Stars.NumberOfCompStars < MMTStarData::MaxStars) w.Stars.AddStar();
    ui.calls.clear();
    w.cmdAddAStar_Click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "The star list holds at most 999 stars.");
    // The refused add leaves 999 comps plus the target, 1000 entries.
    EXPECT_EQ(w.Stars.StarList.size(), 1000u);
}

TEST_F(MMTWindow, CreateNewAsksForSizesAndTheWipe) {
    Tool& w = open();
    w.Stars.PickIndex = 2;
    // Each attempt queues its size inputs and the answer to the wipe question.
    const auto create = [&](std::vector<Ui::InputResult> inputs, Ui::Answer wipe) {
        ui.calls.clear();
        ui.inputs.assign(inputs.begin(), inputs.end());
        ui.answers = {wipe};
        w.cmdAllNewData_Click();
    };
    // Cancelling the first input, a count of 0, a non-number, 100 filters and a Cancel on the wipe
    // each leave the list as it was.
    create({{false, {}}}, Ui::OK);
    create({{true, "0"}}, Ui::OK);
    create({{true, "abc"}}, Ui::OK);
    create({{true, "6"}, {true, "100"}}, Ui::OK);
    create({{true, "6"}, {true, "4"}}, Ui::Cancel);
    EXPECT_EQ(functions(w), QStringList({"V", "C1"}));
    EXPECT_EQ(w.txtCurrentStarID->text(), "CompName");

    create({{true, "6"}, {true, "4"}}, Ui::OK);
    // Exactly two inputs and the wipe question are asked.
    ASSERT_EQ(ui.calls.size(), 3u);
    EXPECT_EQ(ui.calls[0].kind, "input");
    EXPECT_EQ(ui.calls[0].text, "Number of COMP STARS");
    EXPECT_EQ(ui.calls[0].title, "Create New Set of Star Data");
    EXPECT_EQ(ui.calls[0].initialName, "6");
    EXPECT_EQ(ui.calls[1].text, "Number of FILTERS");
    EXPECT_EQ(ui.calls[1].initialName, "4");
    EXPECT_EQ(ui.calls[2].text, "Wipe ALL current star data prior to entering all new data?");
    // The new list has the target and six numbered comps, with four empty band names.
    EXPECT_EQ(functions(w), QStringList({"V", "C1", "C2", "C3", "C4", "C5", "C6"}));
    EXPECT_EQ(w.Stars.StarList[0].StarName, "StarName");
    EXPECT_EQ(w.Stars.StarList[6].StarName, "CompName");
    EXPECT_EQ(w.Stars.FilterNames, QStringList({"", "", "", ""}));
    EXPECT_EQ(w.fraStarProperties->title(), "STAR DATA = ?????");
    EXPECT_EQ(w.fraApertureProperties->title(), " APERTURE = Default Values");
    EXPECT_EQ(w.txtOuter->text(), "15.0");
    EXPECT_EQ(w.lblFilterNumber->text(), "Filter 1 of 4");
    // PickIndex is left as it was.
    EXPECT_EQ(w.Stars.PickIndex, 2);
    EXPECT_EQ(w.txtChartDate->text(), "1000AAA");
}

TEST_F(MMTWindow, ViewDataAppendsTheListToTheLog) {
    Tool& w = open();
    // The log is emptied first if open, so only this dump is compared; it is unloaded after.
    if (frmMLog::loaded()) frmMLog::get().clearText();
    w.cmdDataDump_Click();
    EXPECT_EQ(frmMLog::get().logText(), mmtfix::DefaultViewData);
    frmMLog::unload();
}

TEST_F(MMTWindow, SaveAndRecallStarData) {
    Tool& w = open();
    // The name is 21 characters, one past the card limit.
    w.Stars.StarList[1].StarName = "123456789012345678901";
    ui.saves.push_back({path("Long.STAR"), 1});
    w.cmdSaveStarData_Click();
    ASSERT_EQ(ui.calls.size(), 2u);
    EXPECT_EQ(ui.calls[0].title, "Save STAR DATA file...");
    EXPECT_EQ(ui.calls[0].text, "MMT STAR DATA files (*.STAR)|*.STAR|All files (*.*)| *.*");
    EXPECT_EQ(ui.calls[0].initialFolder, data.path());
    EXPECT_EQ(ui.calls[0].initialName, "StarName+ChartNo.STAR");
    // The advisory for the left-out S001ID card is the second call, after the save dialog.
    EXPECT_EQ(ui.calls[1].text, "Not saved, longer than 20 characters: S001ID.");
    EXPECT_EQ(ui.calls[1].title, "Korvane advisory.");
    EXPECT_EQ(w.fraStarProperties->title(), "STAR DATA = Long.STAR");
    EXPECT_EQ(w.STARDATAfile, "Long.STAR");
    EXPECT_FALSE(readAll(path("Long.STAR")).contains("S001ID"));

    ui.calls.clear();
    w.cmdSaveStarData_Click();  // cancelled
    EXPECT_EQ(w.fraStarProperties->title(), "STAR DATA = ?????");
    EXPECT_EQ(w.fraApertureProperties->title(), " APERTURE = Default Values");
    EXPECT_EQ(w.txtOuter->text(), "15.0");
    EXPECT_EQ(w.STARDATAfile, "Long.STAR");
    // A cancelled recall also offers the old VSD format, presets the remembered name and marks the
    // caption ERROR.
    w.cmdRecallStarData_Click();  // cancelled
    EXPECT_EQ(ui.calls[1].title, "Select STAR DATA file...");
    EXPECT_EQ(ui.calls[1].text,
              "MMT STAR DATA files (*.STAR)|*.STAR|Old format (*.VSD)|*.VSD|All files (*.*)| *.*");
    EXPECT_EQ(ui.calls[1].initialName, "Long.STAR");
    EXPECT_EQ(w.fraStarProperties->title(), " STAR Data = ERROR");

    const auto recall = [&](const QString& p) {
        ui.calls.clear();
        // The queued open answers from the file's own folder.
        ui.opens.push_back({{p}, QFileInfo(p).path(), 1});
        w.cmdRecallStarData_Click();
    };
    w.Stars.PickIndex = 1;
    recall(path("Long.STAR"));
    // The ID card was left out on saving, so star 1 comes back with an empty name; a recall also
    // resets PickIndex to 0.
    EXPECT_EQ(w.Stars.StarList[1].StarName, "");
    EXPECT_EQ(w.Stars.PickIndex, 0);
    EXPECT_EQ(w.fraStarProperties->title(), "STAR DATA = Long.STAR");
    EXPECT_EQ(w.lblPrompt->text(), "Select the variable star...");

    // Failures keep the list as it was.
    writeCards("Bad.STAR", {{"FILETYPE", "STARDATA"}, {"NUMSTARS", "5000"}});
    recall(path("Bad.STAR"));
    EXPECT_EQ(w.fraStarProperties->title(), " STAR Data = ERROR");
    EXPECT_EQ(functions(w), QStringList({"V", "C1"}));
    recall(path("Gone.STAR"));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Error opening file.");
    EXPECT_EQ(w.Stars.StarList[0].StarName, "StarName");
    // A file with a different extension is refused with a debugging message.
    writeCards("Notes.txt", {{"FILETYPE", "STARDATA"}});
    recall(path("Notes.txt"));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "RecallStarData error.");
    EXPECT_EQ(ui.messages()[0].title, "Korvane debugging message");

    // An old file is read from where it was chosen, outside the data folder.
    QTemporaryDir elsewhere;
    {
        QFile f(elsewhere.filePath("old.vsd"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One line of the old comma-separated format, written outside the data folder.
        f.write("\"RR Lyr\",10.1,9.5,,8.8,12 34 56.7,+45 00 00,100,200\r\n");
    }
    recall(elsewhere.filePath("old.vsd"));
    EXPECT_EQ(w.fraStarProperties->title(), "STAR DATA = Old format VSD file...");
    EXPECT_EQ(w.txtTargetID->text(), "RR Lyr");
    EXPECT_EQ(w.fraCurrentStar->title(), "Star 1 of 4");
    // Reading the old file does not change the remembered star file name.
    EXPECT_EQ(w.STARDATAfile, "Long.STAR");
}

}  // namespace

namespace {

// In the main window the tool's panels get the room their contents need: the
// four guiding options of the Execute tab stand one below the other, each as
// tall as it asks to be.
TEST_F(MMTWindow, TheExecuteTabShowsItsGuidingOptionsInFull) {
    // The main window is sized and shown so the tool's panels are laid out at a real size.
    frmKOR main;
    main.resize(1400, 950);
    main.show();
    main.item("mnuMagnitudeEstimationTool")->trigger();
    ASSERT_TRUE(Tool::loaded());
    Tool* w = Tool::ifLoaded();
    w->sstBigTab->setCurrentIndex(6);
    // Events are processed so the layout of the newly selected Execute tab takes effect before
    // sizes are read.
    QCoreApplication::processEvents();
    // Starting at -1 lets the first option pass for any top of 0 or more.
    int previousBottom = -1;
    for (int i = 0; i < 4; ++i) {
        auto* option = w->findChild<QRadioButton*>(QStringLiteral("optGuideMode_%1").arg(i));
        ASSERT_NE(option, nullptr) << i;
        // Each option must be at least as tall as its minimum size hint.
        EXPECT_GE(option->height(), option->minimumSizeHint().height()) << i;
        // Positions are mapped into the tool window's coordinates so options in different parents
        // compare.
        const QRect r(option->mapTo(w, QPoint(0, 0)), option->size());
        // Each option's top must lie below the previous option's bottom, so no two overlap.
        EXPECT_GT(r.top(), previousBottom) << i;
        previousBottom = r.bottom();
    }
}

}  // namespace
