// The panel's Defaults tab and the monitor gamma: the range check every box
// reading goes through, applying the defaults to the current or every open
// image, and their storage in the settings (section "UserInfo").
#include <QSignalBlocker>
#include <algorithm>

#include "docmanagement.h"
#include "mdidoc.h"
#include "mdiview.h"
#include "settings/typedreaders.h"
#include "settings/settingsstore.h"
#include "base/doevents.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "ui_mdiview.h"

namespace {
// Every key below is saved and read in this settings section.
const QString Section = QStringLiteral("UserInfo");

// Turns a fraction into a percentage text; 0.1 with "#0.0" gives "10.0%".
QString percentText(float fraction, const char* picture) {
    return NumberFormat::Format(fraction * 100.0f, QString::fromLatin1(picture)) + QLatin1Char('%');
}
}  // namespace

void mdiView::RangeCheckSettings() {
    // The mode follows the ticked button. With none ticked, DefaultDisplayMode keeps its value.
    for (int i = 0; i < 3; ++i)
        if (opbDefaultDisplayMode(i)->isChecked()) DefaultDisplayMode = i;

    // Each box is clamped, unmarked and rewritten, so what shows is what is held. A low point
    // typed as 1.5 becomes 1.
    auto level = [](QLineEdit* box, float& value, float lo, float hi) {
        value = std::clamp(StringOps::TextToSingle(box->text()), lo, hi);
        clearPending(box);
        box->setText(StringOps::SingleToText(value));
    };
    level(ui->txtDefaultLoPoint, DefaultLoPoint, 0, 1);
    level(ui->txtDefaultHiPoint, DefaultHiPoint, 0, 1);
    level(ui->txtDefaultBlack, DefaultBlack, -1e32f, 1e32f);
    level(ui->txtDefaultWhite, DefaultWhite, -1e32f, 1e32f);

    // Zoom is held to 10%–1600%. An unreadable box keeps the previous DefaultZoom.
    DefaultZoom = std::clamp(percentOr(ui->txtDefaultZoom, DefaultZoom), 0.1f, 16.0f);
    clearPending(ui->txtDefaultZoom);
    ui->txtDefaultZoom->setText(percentText(DefaultZoom, "##00.00"));

    DefaultGamma = StringOps::TextToSingle(ui->txtDefaultGamma->text());
    if (DefaultGamma > 4) DefaultGamma = 4;
    if (DefaultGamma < 0.25f) DefaultGamma = 0.25f;
    clearPending(ui->txtDefaultGamma);
    ui->txtDefaultGamma->setText(NumberFormat::Format(DefaultGamma, QStringLiteral("0.00")));

    DefaultNegative = ui->chkDefaultNegative->isChecked();

    // The ignore fraction is held to 0–0.333; "50%" becomes 0.333 and shows "33.3%".
    DefaultIgnore = std::clamp(percentOr(ui->txtDefaultIgnore, DefaultIgnore), 0.0f, 0.333f);
    clearPending(ui->txtDefaultIgnore);
    ui->txtDefaultIgnore->setText(percentText(DefaultIgnore, "#0.0"));

    // Here the monitor gamma is allowed 0.5–3.5, which is wider than the Enter key's 0.8–2.8.
    // Values loaded or reset in that wider band survive.
    float g = StringOps::TextToSingle(ui->txtMonitorGamma->text());
    if (g > 3.5f) g = 3.5f;
    if (g < 0.5f) g = 0.5f;
    KOR::MonitorGamma = g;
    clearPending(ui->txtMonitorGamma);
    ui->txtMonitorGamma->setText(NumberFormat::Format(KOR::MonitorGamma, QStringLiteral("0.00")));
}

void mdiView::opbDefaultDisplayMode_Click(int Index) {
    // An out-of-range index is ignored. RangeCheckSettings then re-reads the mode from the buttons
    // anyway.
    if (Index >= 0 && Index <= 2) DefaultDisplayMode = Index;
    RangeCheckSettings();
}

// Enter keeps the monitor gamma within 0.8 to 2.8.
void mdiView::txtMonitorGamma_Enter() {
    // The clamp to 0.8–2.8 is done first. The range check that follows re-reads the already
    // clamped box, so its wider limits change nothing.
    float g = StringOps::TextToSingle(ui->txtMonitorGamma->text());
    if (g > 2.8f) g = 2.8f;
    if (g < 0.8f) g = 0.8f;
    KOR::MonitorGamma = g;
    ui->txtMonitorGamma->setText(NumberFormat::Format(KOR::MonitorGamma, QStringLiteral("0.00")));
    RangeCheckSettings();
}

// Ticks the option button of mode; any other mode ticks none.
void mdiView::tickMode(int mode) {
    for (int i = 0; i < 3; ++i) {
        QRadioButton* b = opbDefaultDisplayMode(i);
        if (i == mode) continue;
        // Qt will not uncheck an auto-exclusive button that is checked, so exclusivity is switched
        // off around the uncheck.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    // Mode 3, which applyDefaultsTo treats as keeping the user's levels, leaves every button
    // clear.
    if (mode >= 0 && mode <= 2) opbDefaultDisplayMode(mode)->setChecked(true);
}

void mdiView::showDefaults() {
    // Values are written unchecked. The callers follow with RangeCheckSettings, which clamps and
    // reformats them.
    ui->txtDefaultLoPoint->setText(NumberFormat::Format(DefaultLoPoint, QStringLiteral("0.00##")));
    ui->txtDefaultHiPoint->setText(NumberFormat::Format(DefaultHiPoint, QStringLiteral("0.00##")));
    ui->txtDefaultBlack->setText(StringOps::SingleToText(DefaultBlack));
    ui->txtDefaultWhite->setText(StringOps::SingleToText(DefaultWhite));
    ui->txtDefaultGamma->setText(NumberFormat::Format(DefaultGamma, QStringLiteral("0.00")));
    ui->txtDefaultZoom->setText(percentText(DefaultZoom, "##00.00"));
    ui->chkDefaultNegative->setChecked(DefaultNegative);
    ui->txtDefaultIgnore->setText(percentText(DefaultIgnore, "#0.0"));
    ui->txtMonitorGamma->setText(NumberFormat::Format(KOR::MonitorGamma, QStringLiteral("0.00")));
}

// Current and Default All make the defaults current. The new ignore fraction
// becomes current before the redisplay, so the statistics it asks for use it.
void mdiView::takeDefaults() {
    CurrentLoPoint = DefaultLoPoint;
    CurrentHiPoint = DefaultHiPoint;
    CurrentZoom = DefaultZoom;
    CurrentGamma = DefaultGamma;
    CurrentNegative = DefaultNegative;
    CurrentIgnore = DefaultIgnore;
    // The default boxes' text is copied as it stands; RangeCheckSettings has already formatted it.
    ui->txtZoom->setText(ui->txtDefaultZoom->text());
    ui->txtGamma->setText(ui->txtDefaultGamma->text());
    ui->chkNegative->setChecked(ui->chkDefaultNegative->isChecked());
}

void mdiView::applyDefaultsTo(mdiDoc& doc, bool PixelValuesHaveChanged) {
    switch (DefaultDisplayMode) {
        // Mode 0 uses statistics at the default points, mode 1 the data's range and mode 2 the
        // fixed default levels.
        case 0: doc.ImageStatistics_GetNewBlackAndWhite(DefaultLoPoint, DefaultHiPoint, UserBlack, UserWhite); break;
        case 1:
            UserBlack = doc.MinFPD;
            UserWhite = doc.MaxFPD;
            break;
        case 2:
            UserBlack = DefaultBlack;
            UserWhite = DefaultWhite;
            break;
        default: break;  // the user's levels stay
    }
    showLevels();
    // Writes the panel's display values into the document before it is redisplayed with the chosen
    // levels.
    WriteDisplayValues(doc, true);
    doc.DisplayImage(PixelValuesHaveChanged, false, true, UserBlack, UserWhite);
}

void mdiView::cmdDefaultCurrent_Click() {
    RangeCheckSettings();
    // Must be taken before takeDefaults overwrites CurrentIgnore, or it would always be false.
    const bool changed = CurrentIgnore != DefaultIgnore;
    if (DocManagement::FirstOpenDoc() != 0) {
        takeDefaults();
        applyDefaultsTo(DocManagement::Docs(DocManagement::CurrentDoc), changed);
    }
    // Set even with no document open, so the next image uses the new fraction.
    CurrentIgnore = DefaultIgnore;
}

void mdiView::cmdDefaultAll_Click() {
    RangeCheckSettings();
    const bool changed = CurrentIgnore != DefaultIgnore;
    if (DocManagement::FirstOpenDoc() != 0) {
        takeDefaults();
        // Slots run from 1 to UBoundDocs and empty ones are skipped. UserBlack and UserWhite, and
        // the level boxes, end holding the last document's levels.
        for (int16_t i = 1; i <= DocManagement::UBoundDocs(); ++i)
            if (mdiDoc* doc = DocManagement::DocOrNull(i)) applyDefaultsTo(*doc, changed);
        KOR::DoEvents();
    }
    CurrentIgnore = DefaultIgnore;
}

void mdiView::cmdSaveSettings_Click() {
    // The range check runs first, so only clamped values are stored.
    RangeCheckSettings();
    auto single = [](const char* key, float v) {
        Settings::SaveSetting(Section, QString::fromLatin1(key), Settings::SingleText(v));
    };
    Settings::SaveSetting(Section, QStringLiteral("DefaultDisplayMode"), Settings::IntegerText(DefaultDisplayMode));
    single("DefaultLopoint", DefaultLoPoint);
    single("DefaultHipoint", DefaultHiPoint);
    single("DefaultBlack", DefaultBlack);
    single("DefaultWhite", DefaultWhite);
    single("DefaultZoom", DefaultZoom);
    single("DefaultGamma", DefaultGamma);
    Settings::SaveSetting(Section, QStringLiteral("DefaultNegative"), ToolManagement::BooleanText(DefaultNegative));
    single("DefaultIgnore", DefaultIgnore);
    single("MonitorGamma", KOR::MonitorGamma);
}

void mdiView::cmdRetrieveSettings_Click() {
    using namespace ToolManagement;
    DefaultDisplayMode = GetSettingLong(Section, QStringLiteral("DefaultDisplayMode"), 0, 3, 1);
    DefaultLoPoint = GetSettingSingle(Section, QStringLiteral("DefaultLoPoint"), 0, 0.9f, 0.01f);
    DefaultHiPoint = GetSettingSingle(Section, QStringLiteral("DefaultHiPoint"), 0.1f, 1, 0.995f);
    DefaultBlack = GetSettingSingle(Section, QStringLiteral("DefaultBlack"), 0, 65535, 0);
    DefaultWhite = GetSettingSingle(Section, QStringLiteral("DefaultWhite"), 0, 65535, 65535);
    DefaultZoom = GetSettingSingle(Section, QStringLiteral("DefaultZoom"), 0.1f, 16, 1);
    DefaultGamma = GetSettingSingle(Section, QStringLiteral("DefaultGamma"), 0.25f, 4, 1);
    DefaultNegative = GetSettingBoolean(Section, QStringLiteral("DefaultNegative"), false);
    DefaultIgnore = GetSettingSingle(Section, QStringLiteral("DefaultIgnore"), 0, 0.333f, 0.1f);
    KOR::MonitorGamma = GetSettingSingle(Section, QStringLiteral("MonitorGamma"), 0.5f, 3.5f, 1.8f);

    showDefaults();
    // tickMode must come before RangeCheckSettings, which reads the mode from the buttons.
    // Otherwise the stored mode would be replaced by whichever button was ticked before. With mode
    // 3 no button ticks and the mode stays 3.
    tickMode(DefaultDisplayMode);
    RangeCheckSettings();

    // The retrieved defaults become current; CurrentNegative is left as it was.
    CurrentLoPoint = DefaultLoPoint;
    CurrentHiPoint = DefaultHiPoint;
    UserBlack = DefaultBlack;
    UserWhite = DefaultWhite;
    CurrentZoom = DefaultZoom;
    CurrentGamma = DefaultGamma;
    CurrentIgnore = DefaultIgnore;
    ui->txtZoom->setText(percentText(CurrentZoom, "##00.00"));
    ui->txtGamma->setText(NumberFormat::Format(CurrentGamma, QStringLiteral("0.00")));

    // The levels are then applied through the Display tab's own buttons. Each returns early when
    // no document is open, and mode 3 leaves the levels alone.
    switch (DefaultDisplayMode) {
        case 0: cmdAuto_Click(); break;
        case 1: cmdAutoMinMax_Click(); break;
        case 2: cmdUnStretch_Click(); break;
        default: break;
    }
}

void mdiView::cmdDefaultSettings_Click() {
    DefaultDisplayMode = 0;
    tickMode(0);
    DefaultLoPoint = 0.01f;
    DefaultHiPoint = 0.99f;
    DefaultBlack = 0;
    DefaultWhite = 65535;
    DefaultZoom = 1;
    DefaultGamma = 1;
    DefaultNegative = false;
    DefaultIgnore = 0.1f;
    // A monitor gamma of 1 lies inside the range check's 0.5–3.5, so it survives
    // RangeCheckSettings.
    KOR::MonitorGamma = 1;
    showDefaults();
    RangeCheckSettings();

    CurrentLoPoint = DefaultLoPoint;
    CurrentHiPoint = DefaultHiPoint;
    CurrentZoom = DefaultZoom;
    ui->txtZoom->setText(percentText(CurrentZoom, "##00.00"));
    CurrentGamma = DefaultGamma;
    ui->txtGamma->setText(NumberFormat::Format(CurrentGamma, QStringLiteral("0.00")));
    CurrentNegative = false;
    ui->chkNegative->setChecked(false);
    CurrentIgnore = DefaultIgnore;
    // The Display tab's level boxes are not reset here, so the display keeps the levels they
    // already held.
    DisplayUserBlackWhiteGammaNegZoom();
}
