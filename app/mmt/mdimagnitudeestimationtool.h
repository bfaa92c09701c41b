// mdiMagnitudeEstimationTool, "Magnitude Measurement Tool v…"
// (ttMagnitudeEstimationTool, 108): the wizard of seven tabs that measures a
// variable star against comparison stars on a series of images. It owns the
// photometry store and the per-image astrometry of a run. The Observer and
// Instruments tabs hold the observer and instrument boxes with their keyword
// files (.MMTO, .MMTI), the Stars tab the star list with its star data files
// (.STAR, old .VSD); every entry box follows EntryBox's rule. The Images tab
// chooses the run's images and the pick image, the Aperture tab holds the
// aperture (.MMTA) with its preview, and clicks on the pick image pick the
// target, the comparison stars and the guide star.
#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "document/dochandle.h"
#include "mmt/clsastrometry.h"
#include "mmt/clsphotometry.h"
#include "mmt/entrybox.h"
#include "mmt/keywordfile.h"
#include "mmt/stardata.h"
#include "safearray/vbarray.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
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
    float GuideSearchRadius = 0;  // pixels, from the guide search box at a guide pick
    bool GuideStarSelected = false, AbortRun = false, ImagesChosen = false;

    // The run's images: names in ImageFolder (disk files) or captions of open
    // documents (on-screen images), elements 0..ImageListMax.
    QStringList ImageList;
    int ImageListMax = 0;
    QString ImageFolder;
    // The pick image: where the aperture is previewed and stars are picked.
    // PickImageOpenedByTool: the tool's disk pick opened that window.
    DocHandle PickImage;
    bool PickImageOpenedByTool = false;
    // The tool's copies of the measuring values, as last read from the boxes
    // by a preview, a comparison pick or the run; 0 before the first read.
    float ApertureRadius = 0, InnerRadius = 0, OuterRadius = 0, ZeroPoint = 0;
    float Gain = 0, DarkCurrent = 0, ReadoutNoise = 0;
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
    EntryBox* AttachEntryRule(QLineEdit* box, EntryBox::Check check);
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
    static const MMTKeywordFile::Kind& ApertureKind();

    // ---- Images tab -----------------------------------------------------------
    // Rebuilds the on-screen list and ImageList from the open grey frames.
    void ListOnScreenImages();

    // ---- Aperture tab ---------------------------------------------------------
    // Fills the four boxes from a .MMTA file (no checks, no preview).
    void ReadApertureFile(const QString& FileName, const QString& FileTitle);
    // Measures the star last clicked on the pick image with the boxes'
    // values: magnitude labels, three circles and the chosen graph.
    void PreviewAperture();
    // The graphs of the preview in picRadialProfile; arrays 1..n (0..n for
    // the curve of growth and the SNR, element 0 the point (0, 0)).
    void PlotStarProfile(float Aper, float inner, float outer, float SkyPV, float MaxPV, const VBArray<float>& R,
                         const VBArray<float>& P);
    void PlotCurveofGrowth(const VBArray<float>& R, const VBArray<float>& m, const VBArray<float>& S, float A);
    void PlotSignalToNoiseRatio(const VBArray<float>& R, const VBArray<float>& Snr, float A, float SNRmax);
    void SendApertureProperties();

    // ---- Clicks on the image ----------------------------------------------------
    // The release entry of tool 108: acts by the tab on show.
    void AddStar();
    void SelectCompStar();
    void SelectGuideStar();
    // The run's hand-over of filters, target and picked comparison stars.
    void SendFilters();
    void SendTargetStar();
    void SendCompStars();

    // ---- Execute tab ------------------------------------------------------------
    // The run's guide reference: the guide star where the run started, and
    // the tolerance of its magnitude change.
    float GuideStartX = 0, GuideStartY = 0, GuideTolerance = 0;
    bool SkipImage = false;
    // A run is going on (the Run button reads "Abort run...").
    bool Running = false;
    // The image being measured and the releases on it since its guide-star
    // wait began: only a click made during the wait ends it.
    DocHandle RunImage;
    int RunImageClicks = 0;
    float RunClickX = 0, RunClickY = 0;
    // The run itself, from the first image to the end prompt.
    void RunPhotometry();
    // Tracks one image: the expected positions in place; Skip comes back
    // true when the user skipped the image.
    void TrackStars(std::vector<float>& XWork, std::vector<float>& YWork, bool& Skip);

    // ---- Report tab ---------------------------------------------------------------
    // Writes the report chosen on the Report tab from the store to the data log.
    void OutputSelectedReport();
    void FetchAstrometricReport();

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
    void cmdDeselectStars_Click();
    void optFilesOrImages_Click(int Index);
    void cmdSelectDiskFiles_Click();
    void cmdOpenDiskFiletoSelectStars_Click();
    void cmdSelectStarsonSelectedImage_Click();
    void CmdRecallApertureProperties_Click();
    void cmdSaveApertureProperties_Click();
    void cmdDefaultApertureProperties_Click();
    void opbGraphChoice_Click(int Index);
    void cmdRunPhotometry_Click();
    void cmdSkipThisImage_Click();
    void cmdResetMMT_Click();
    void opbReportFormat_Click(int Index);
    void cmdSecondReport_Click();
    void cmdGraphTimeSeries_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void connectImageControls();
    void connectApertureControls();
    void connectRunControls();
    void connectReportControls();
    // Refuses a run whose observer, camera or star picks the store would not
    // take, naming the tab to correct; nothing changes then.
    bool runInputsUsable();
    // Locks the controls that change a run's inputs while it runs.
    void lockRunInputs(bool locked);
    // The image of the run: an open document, or an empty handle for one that
    // could not be opened or is no longer open; Name the store's name of it.
    DocHandle findRunImage(int im, QString& Name);
    void measureImage(mdiDoc& d, int im, const QString& Name, double JD, const std::vector<float>& XWork,
                      const std::vector<float>& YWork);
    // Lets events run for the seconds given, by the program's clock.
    static void waitSeconds(double seconds);
    void drawGuideMarks(mdiDoc& d, int32_t colour);
    void OutputAAVSOReport();
    void OutputCBAReport();
    void OutputVSSReport();
    void OutputStandardMagnitudesReport();
    void OutputInstrumentalMagnitudesReport();
    void OutputRawStarMeasurementsReport();
    // The store holds a run to report on; otherwise the advisory.
    bool haveMeasurements();
    // Fetches the graph data for the chosen report type and draws it in the
    // quick-look plot window.
    void ShowQuickLookPlot();
    // The report-type button of an index 0..7.
    QRadioButton* reportButton(int Index) const;
    bool closeRequested_ = false;
    int runImagesDone_ = 0;
    void attachApertureRules();
    // The pick image, or nullptr when none was picked or it was closed.
    mdiDoc* pickImage() const;
    // The cross pointer and the outer radius on a new pick image.
    void preparePickImage(mdiDoc& d);
    // Reads the four aperture boxes and the three CCD boxes into the copies;
    // T: the pick image's exposure, 1.0 when it has none.
    float readMeasuringValues(const mdiDoc& d);
    // The same seven values without an image.
    void readMeasuringBoxes();
    // The guide star's magnitude of its sums: 0 without sky pixels or with a
    // net signal of 1 ADU or less.
    float guideMagnitude(float StSum, float StPix, float SkSum, float SkPix) const;
    // "On the Images tab, select an image." and tab 2.
    void askForPickImage();
    void previewFailed(const QString& why);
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
