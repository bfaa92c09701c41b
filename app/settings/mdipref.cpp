/*
 * The preferences window: its controls write the KOR globals at once (text boxes on each change,
 * check boxes on each toggle, the time zone when its box loses focus), so a change is in force
 * before OK. OK stores thirteen UserInfo keys from the globals and unloads; Cancel and the close
 * box only unload, leaving the globals as edited but the store unchanged. The remaining buttons
 * size the main window, write the environment report, or reset every setting and end the program.
 */
#include "mdipref.h"

#include <QCloseEvent>
#include <QMainWindow>
#include <QTimer>

#include "defaultsettings.h"
#include "environment.h"
#include "settings/doclinks.h"
#include "settings/settingsstore.h"
#include "base/host.h"
#include "settings/frmmlog.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/hooks.h"
#include "base/stringops.h"
#include "base/systemcolors.h"
#include "cameras.h"
#include "startup.h"
#include "ui/ui.h"

// Indices 0 to 12 are UT to UT+12, and 13 to 24 are UT-1 to UT-12.
const QStringList mdiPref::TimeZones = {
    "UT",    "UT+1",  "UT+2",  "UT+3",  "UT+4 (EDT)", "UT+5 (EST,CDT)", "UT+6 (CST,MDT)", "UT+7 (MST,PDT)",
    "UT+8 (PST)", "UT+9", "UT+10", "UT+11", "UT+12", "UT-1", "UT-2", "UT-3", "UT-4", "UT-5", "UT-6", "UT-7",
    "UT-8",  "UT-9",  "UT-10", "UT-11", "UT-12"};

namespace {

int checkValue(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

}  // namespace

void mdiPref::FillTimeZoneList(QComboBox* box) {
    // Item data is the signed hour: index 4 holds 4, index 13 holds 12 - 13 = -1, and index 24
    // holds -12. KOR::TimeZone stores the index, not this data.
    for (int i = 0; i < TimeZones.size(); ++i) box->addItem(TimeZones[i], i <= 12 ? i : 12 - i);
}

mdiPref::mdiPref() {
    setupUi(this);
    FillTimeZoneList(cboTZ);
    // The filter makes the time zone take effect when the box loses focus, not on each choice.
    cboTZ->installEventFilter(this);
    connect(txtObservat, &QLineEdit::textChanged, this, &mdiPref::txtObservat_Change);
    connect(txtFocalLength, &QLineEdit::textChanged, this, &mdiPref::txtFocalLength_Change);
    connect(chkToolOnTop, &QCheckBox::toggled, this, &mdiPref::chkToolOnTop_Click);
    connect(chkAutoSizeWhenZoomed, &QCheckBox::toggled, this, &mdiPref::chkAutoSizeWhenZoomed_Click);
    connect(chkCleanupAAFITS, &QCheckBox::toggled, this, &mdiPref::chkCleanupAAFITS_Click);
    connect(chkNoFITSErrs, &QCheckBox::toggled, this, &mdiPref::chkNoFITSErrs_Click);
    connect(chkSaveAlignData, &QCheckBox::toggled, this, &mdiPref::chkSaveAlignData_Click);
    connect(cmdOK, &QPushButton::clicked, this, &mdiPref::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiPref::cmdCancel_Click);
    connect(cmdSetAppSize, &QPushButton::clicked, this, &mdiPref::cmdSetAppSize_Click);
    connect(Command1, &QPushButton::clicked, this, &mdiPref::Command1_Click);
    connect(cmdRegistry, &QPushButton::clicked, this, &mdiPref::cmdRegistry_Click);
}

void mdiPref::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::OuterWindow(this)->adjustSize();
    KOR::OuterWindow(this)->setFixedSize(KOR::OuterWindow(this)->size());
    KOR::CentreInMainClient(this);
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, {});
    // As the user's clicks would: ticking "Keep current tool on top" here
    // also starts the timer.
    chkToolOnTop->setChecked(KOR::ToolOnTop != 0);
    chkCleanupAAFITS->setChecked(KOR::CleanupAAFITS != 0);
    chkNoFITSErrs->setChecked(KOR::FITSErrNoTell != 0);
    txtObservat->setText(KOR::UserLoc);
    // A stored index outside 0 to 24 shows no choice (-1); leaving the box then stores -1.
    cboTZ->setCurrentIndex(KOR::TimeZone >= 0 && KOR::TimeZone < TimeZones.size() ? KOR::TimeZone : -1);
    txtFocalLength->setText(NumberFormat::General(KOR::UserFocalLength));
    // Only exactly 1 ticks the box; other values show it unticked, and the box itself writes only
    // 0 or 1.
    chkSaveAlignData->setChecked(KOR::SaveAlignData == 1);
    chkAutoSizeWhenZoomed->setChecked(KOR::AutoSizeWhenZoomed);
    // Registered under "mdiPref"; Form_Unload removes the same name.
    ToolManagement::ToolLoaded(QStringLiteral("mdiPref"), this);
    cmdRegistry->setStyleSheet(QStringLiteral("background-color: rgb(255, 64, 64); font-weight: bold;"));
}

void mdiPref::Form_Activate() { ToolManagement::ToolActivated(ToolManagement::ttPref); }

void mdiPref::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiPref")); }

void mdiPref::BringToFront() { KOR::BringChildToFront(this); }

void mdiPref::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

// Passes every event on to the base filter, so the combo box still handles its own focus change.
bool mdiPref::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cboTZ && event->type() == QEvent::FocusOut) cboTZ_LostFocus();
    return QWidget::eventFilter(watched, event);
}

void mdiPref::txtObservat_Change() { KOR::UserLoc = txtObservat->text(); }

void mdiPref::cboTZ_LostFocus() { KOR::TimeZone = static_cast<int16_t>(cboTZ->currentIndex()); }

void mdiPref::txtFocalLength_Change() { KOR::UserFocalLength = StringOps::TextToSingle(txtFocalLength->text()); }

// The flag is set first, so without a host the setting still changes while no timer starts or
// stops.
void mdiPref::chkToolOnTop_Click() {
    KOR::ToolOnTop = static_cast<int16_t>(checkValue(chkToolOnTop));
    KOR::Host* main = KOR::host();
    if (!main) return;
    if (KOR::ToolOnTop != 0)
        main->toolTimer()->start();
    else
        main->toolTimer()->stop();
}

void mdiPref::chkAutoSizeWhenZoomed_Click() { KOR::AutoSizeWhenZoomed = chkAutoSizeWhenZoomed->isChecked(); }

void mdiPref::chkCleanupAAFITS_Click() { KOR::CleanupAAFITS = static_cast<int16_t>(checkValue(chkCleanupAAFITS)); }

void mdiPref::chkNoFITSErrs_Click() { KOR::FITSErrNoTell = static_cast<int16_t>(checkValue(chkNoFITSErrs)); }

void mdiPref::chkSaveAlignData_Click() { KOR::SaveAlignData = static_cast<int16_t>(checkValue(chkSaveAlignData)); }

// Writes from the globals, not the controls, so UserInst and the four JPEG values, which this
// window does not edit, are stored as they stand. AutoSizeWhenZoomed goes in as "True" or "False",
// the others as number texts.
void mdiPref::cmdOK_Click() {
    const QString section = QStringLiteral("UserInfo");
    Settings::SaveSetting(section, "ToolOnTop", Settings::IntegerText(KOR::ToolOnTop));
    Settings::SaveSetting(section, "AutoSizeWhenZoomed", KOR::AutoSizeWhenZoomed ? "True" : "False");
    Settings::SaveSetting(section, "CleanupAAFITS", Settings::IntegerText(KOR::CleanupAAFITS));
    Settings::SaveSetting(section, "UserLoc", KOR::UserLoc);
    Settings::SaveSetting(section, "UserInst", KOR::UserInst);
    Settings::SaveSetting(section, "TimeZone", Settings::IntegerText(KOR::TimeZone));
    Settings::SaveSetting(section, "UserFocalLength", Settings::SingleText(KOR::UserFocalLength));
    Settings::SaveSetting(section, "JPEGPredictor", Settings::IntegerText(KOR::JPEGPredictor));
    Settings::SaveSetting(section, "JPEGQuality", Settings::IntegerText(KOR::JPEGQuality));
    Settings::SaveSetting(section, "JPEGDecimation", Settings::IntegerText(KOR::JPEGDecimation));
    Settings::SaveSetting(section, "JPEGType", Settings::IntegerText(KOR::JPEGType));
    Settings::SaveSetting(section, "FITSErrNoTell", Settings::IntegerText(KOR::FITSErrNoTell));
    Settings::SaveSetting(section, "SaveAlignData", Settings::IntegerText(KOR::SaveAlignData));
    unload();
}

void mdiPref::cmdCancel_Click() { unload(); }

// showNormal comes first, so the size applies to a normal rather than a maximized window.
void mdiPref::cmdSetAppSize_Click() {
    QMainWindow* main = KOR::MainWindow();
    if (!main) return;
    main->showNormal();
    // 1024 x 768 is the outer size, frame and caption included.
    const QSize frame = main->frameGeometry().size() - main->size();
    // With a frame adding 16 in width and 39 in height, the client gets 1008 x 729.
    main->resize(1024 - frame.width(), 768 - frame.height());
}

void mdiPref::Command1_Click() { Environment::ReportUserEnvironment(); }

// Order: confirm, offer to save the log, close all documents, unload the tools, write the
// defaults, restore the system colours, then end.
void mdiPref::cmdRegistry_Click() {
    if (Ui::get().msgBox(QStringLiteral("Are you sure you want to Reset all Korvane Registry Settings? This will "
                                        "permanently clear all custom settings and exit the program!"),
                         Ui::YesNo, QStringLiteral("Korvane")) != Ui::Yes)
        return;
    // The log is offered before anything closes, so a save the user takes
    // back leaves everything as it was.
    if (ToolManagement::MLogLoaded && frmMLog::loaded() && !frmMLog::get().CheckSave()) return;
    // RequireHook gives the installed CloseAllDocs; per Requests, one that nobody installed raises
    // std::logic_error naming it, before any tool or setting changes.
    KOR::RequireHook(DocManagement::requests().CloseAllDocs, "DocManagement::Requests::CloseAllDocs")();
    ToolManagement::UnloadAllTools();
    // -1 is non-zero, so the window positions the reset clears are deleted too.
    ToolManagement::WriteDefaultSettings(-1);
    KOR::RestoreSystemColors();
    // Ends at once: the main window's closing steps would store its
    // placement, folders and recent files over the defaults.
    if (KOR::EndProgram) KOR::EndProgram();
}
