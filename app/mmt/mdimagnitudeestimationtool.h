// mdiMagnitudeEstimationTool, "Magnitude Measurement Tool v…"
// (ttMagnitudeEstimationTool, 108): the wizard of seven tabs that measures a
// variable star against comparison stars on a series of images. It owns the
// photometry store and the per-image astrometry of a run. The Observer and
// Instruments tabs hold the observer and instrument boxes with their keyword
// files (.MMTO, .MMTI), the Stars tab the star list with its star data files
// (.STAR, old .VSD); every entry box follows EntryBox's rule.
#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "mmt/clsastrometry.h"
#include "mmt/clsphotometry.h"
#include "mmt/entrybox.h"
#include "mmt/keywordfile.h"
#include "mmt/stardata.h"
#include "settings/toolregistry.h"
#include "shell/forminstance.h"
#include "ui_mdimagnitudeestimationtool.h"

class mdiMagnitudeEstimationTool : public QWidget,
                                   public FormInstance<mdiMagnitudeEstimationTool>,
                                   public ToolManagement::ToolWindow,
                                   public Forms::Ui_mdiMagnitudeEstimationTool {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 0;

    // ---- Public names ------------------------------------------------------
    // Keyword-file names without folder, looked for in the data folder;
    // remembered in "MMTConstants".
    QString OBSERVERfile, INSTRUMENTfile, APERTUREfile, STARDATAfile;
    // Images this tool opens are calibrated as they open; kept while closed.
    static inline bool CalibrateOnOpening = false;

    // ---- State of the window -----------------------------------------------
    std::unique_ptr<clsPhotometry> MMTPhotometry;
    std::unique_ptr<clsAstrometry> MMTAstrometry;
    double TimeZoneHours = 0;    // hours to add to an image's clock time for UTC
    double ClockCorrection = 0;  // seconds, true time minus clock time
    float GuideX = 0, GuideY = 0, GuideMag = 0;
    bool GuideStarSelected = false, AbortRun = false, ImagesChosen = false;
    // The star list, its current star and band and the pick counters.
    MMTStarData Stars;

    mdiMagnitudeEstimationTool();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    static void Open();

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // The whole starting state (opening, Reset).
    void InitializeTool();

    // Fill a panel from a keyword file (full path, and the name shown in the
    // caption and remembered). A TIMEZONE that is no list position raises
    // KorError 380 after the boxes before it were read.
    void ReadObserverFile(const QString& FileName, const QString& FileTitle);
    void ReadInstrumentFile(const QString& FileName, const QString& FileTitle);
    // Hand the panels' values to the store and the astrometry at a run's
    // start. A longitude or latitude that is neither sexagesimal nor a number
    // raises KorError 13.
    void SendObserverProperties();
    void SendInstrumentProperties();

    // The filter codes of the substitution list, entry 0 "FITS" (the list
    // shows each after "Use ").
    static const QStringList& FilterSubstitutions();
    // The time-zone list: texts and their hours.
    static const std::vector<std::pair<QString, double>>& TimeZones();
    // Attaches the entry rule to one of the window's 39 entry boxes, with its
    // advisory from the window's table and the box's own Enter check.
    void AttachEntryRule(QLineEdit* box, EntryBox::Check check);
    static QString EntryAdvisory(const QString& boxName);

    // The Save as and Recall of a keyword-file panel: the frame's caption
    // names the file, or ends in "?????" after a cancelled dialog or a failed
    // save or read; a file saved or read becomes the remembered name.
    using Reader = void (mdiMagnitudeEstimationTool::*)(const QString& FileName, const QString& FileTitle);
    void SavePanel(const MMTKeywordFile::Kind& kind, const QStringList& values, QGroupBox* frame,
                   const QString& stem, QString& remembered);
    void RecallPanel(const MMTKeywordFile::Kind& kind, Reader read, QGroupBox* frame, const QString& stem,
                     const QString& remembered);

    // ---- Stars tab ------------------------------------------------------------
    void ClearStarList();
    // The default list, caption "STAR DATA = ?????", star 1 shown.
    void DefaultStarData();
    // Reads a .STAR file; when it was read, the caption and STARDATAfile
    // name it and star 1 is shown. Raises KorError as MMTStarData does, with
    // the list unchanged.
    MMTKeywordFile::Opened ReadStarDataFile(const QString& FileName, const QString& FileTitle);
    // Reads an old-format file from the path chosen; STARDATAfile stays.
    void ReadOldStarDataFile(const QString& FileName);
    // Shows the star and band (each brought into the list's range) in the
    // Target and Current Star frames and makes them current.
    void ShowCurrentStar(int StarIndex, int FilterIndex);
    // The twelve boxes and Add, Delete, Sort and Create New.
    void EnableStarEditing(bool Enabled);

    static const MMTKeywordFile::Kind& ObserverKind();
    static const MMTKeywordFile::Kind& InstrumentKind();

public slots:
    void sstBigTab_Click();
    void cboTZ_Click();
    void cmdSaveObserverProperties_Click();
    void cmdRecallObserverProperties_Click();
    void cmdDefaultObserverProperties_Click();
    void cmdSaveInstrumentProperties_Click();
    void cmdRecallInstrumentProperties_Click();
    void cmdDefaultInstrumentProperties_Click();
    void chbEditEnabled_Click();
    void chbDecimalCoordinates_Click();
    void updCurrentStar_DownClick();
    void updCurrentStar_UpClick();
    void updCurrentFilter_DownClick();
    void updCurrentFilter_UpClick();
    void cmdAddAStar_Click();
    void cmdDeleteAStar_Click();
    void cmdSortStars_Click();
    void cmdAllNewData_Click();
    void cmdDataDump_Click();
    void cmdSaveStarData_Click();
    void cmdRecallStarData_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void attachPropertyRules();
    void attachStarRules();
    void connectStarControls();
    // Opening step: the remembered star file read, or the default list.
    void openStarData();
    QStringList observerValues() const;
    QStringList instrumentValues() const;
    // Opening step: the remembered file read, or the panel's Clear; an error
    // while reading is reported and marks the caption.
    void openPanel(const QString& remembered, Reader read, void (mdiMagnitudeEstimationTool::*clear)(),
                   QGroupBox* frame, const QString& stem);
    void selectTimeZone(const QString& position);
};
