// The Report tab of the magnitude measurement tool: the report type with its
// option panel, and the dispatch that writes the chosen report from the store
// of the last run to the data log (at the end of a run and on the
// second-report button).
#include "mmt/mdimagnitudeestimationtool.h"
#include "settings/datalogger.h"
#include "base/reporterror.h"
#include "ui/ui.h"

namespace {

using W = mdiMagnitudeEstimationTool;
const QString kReportAdvisory = QStringLiteral("Korvane advisory");

// Shows an OK-only message box under the shared advisory caption. Each refusal in this file goes
// through it, so the user learns why no report was written.
void adviseReport(const QString& text) { Ui::get().msgBox(text, Ui::OKOnly, kReportAdvisory); }

// The delimiter of the first checked button of a panel's group, in the
// group's own order.
QString delimiter(std::initializer_list<std::pair<const QRadioButton*, const char*>> group) {
    for (const auto& [button, text] : group)
        if (button->isChecked()) return QString::fromLatin1(text);
    // When no button of the group is checked, the semicolon is used. That is also the text of the
    // first button in every group passed below.
    return QStringLiteral(";");
}

}  // namespace

QRadioButton* mdiMagnitudeEstimationTool::reportButton(int Index) const {
    QRadioButton* const buttons[] = {opbReportFormat_0, opbReportFormat_1, opbReportFormat_2, opbReportFormat_3,
                                     opbReportFormat_4, opbReportFormat_5, opbReportFormat_6, opbReportFormat_7};
    // Maps 0..7 to the eight format buttons in panel order. Any other index gives nullptr, so
    // callers must stay inside that range.
    return Index >= 0 && Index < int(std::size(buttons)) ? buttons[Index] : nullptr;
}

void mdiMagnitudeEstimationTool::connectReportControls() {
    // The lambda captures i by value, so each button passes its own index to
    // opbReportFormat_Click.
    for (int i = 0; i < 8; ++i) connect(reportButton(i), &QRadioButton::clicked, this, [this, i] { opbReportFormat_Click(i); });
    connect(cmdSecondReport, &QPushButton::clicked, this, &W::cmdSecondReport_Click);
    connect(cmdGraphTimeSeries, &QPushButton::clicked, this, &W::cmdGraphTimeSeries_Click);
    opbReportFormat_2->setToolTip(QStringLiteral("Variable Stars South format report."));
    opbReportFormat_7->setToolTip(QStringLiteral("Target position solved on every image."));
}

void mdiMagnitudeEstimationTool::opbReportFormat_Click(int Index) {
    // An index with no page in the stack is ignored, and the current panel stays shown.
    if (Index < 0 || Index >= stkReportPanels->count()) return;
    stkReportPanels->setCurrentIndex(Index);
}

void mdiMagnitudeEstimationTool::cmdSecondReport_Click() { OutputSelectedReport(); }

bool mdiMagnitudeEstimationTool::haveMeasurements() {
    // A store whose mImageMax is below 0 holds no image, so there is nothing to report. A missing
    // store is refused the same way.
    if (MMTPhotometry && MMTPhotometry->mImageMax >= 0) return true;
    adviseReport(QStringLiteral("There are no measurements to report. Run Photometry first."));
    return false;
}

void mdiMagnitudeEstimationTool::OutputSelectedReport() {
    if (!haveMeasurements()) return;
    const clsPhotometry& store = *MMTPhotometry;
    // A coordinate of -100 marks the target's RA or Dec as not set. The empty check keeps index 0
    // from being read on an empty list.
    const bool targetPlaced = !store.mStarRA.empty() && store.mStarRA[0] != -100 && store.mStarDEC[0] != -100;
    // These four cases are exactly those in which the chosen report computes heliocentric dates.
    // The VSS report always uses HJD, so it needs the target position whatever its panel says.
    const bool heliocentric = (opbReportFormat_0->isChecked() && optIsHeliocentric_1->isChecked()) ||
                              opbReportFormat_2->isChecked() ||
                              (opbReportFormat_3->isChecked() && opbDateType_1->isChecked()) ||
                              (opbReportFormat_4->isChecked() && optDateIsHJD_1->isChecked());
    if (heliocentric && !targetPlaced) {
        adviseReport(QStringLiteral("Heliocentric dates need the target's RA and Dec (Stars tab)."));
        return;
    }
    // Star 0 is the target, so mStarMax counts comparison stars. CBA and VSS need C1 and a check
    // star, so mStarMax must be at least 2; for example, mStarMax 1 is refused here.
    if ((opbReportFormat_1->isChecked() || opbReportFormat_2->isChecked()) && store.mStarMax < 2) {
        adviseReport(QStringLiteral("Please note: The ") + (opbReportFormat_1->isChecked() ? "CBA" : "VSS") +
                     QStringLiteral(" report needs a check star. Select at least two comp stars."));
        return;
    }
    // Any exception from a report builder is handed to the error reporter with the tool's help
    // context, so nothing is logged and the slot returns normally.
    try {
        if (opbReportFormat_0->isChecked())
            OutputAAVSOReport();
        else if (opbReportFormat_1->isChecked())
            OutputCBAReport();
        else if (opbReportFormat_2->isChecked())
            OutputVSSReport();
        else if (opbReportFormat_3->isChecked())
            OutputStandardMagnitudesReport();
        else if (opbReportFormat_4->isChecked())
            OutputInstrumentalMagnitudesReport();
        else if (opbReportFormat_5->isChecked())
            OutputRawStarMeasurementsReport();
        else if (opbReportFormat_6->isChecked())
            DataLogger::DataLog(MMTPhotometry->ReportInputValues(QStringLiteral(";")));
        else if (opbReportFormat_7->isChecked())
            FetchAstrometricReport();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiMagnitudeEstimationTool::OutputAAVSOReport() {
    // The field's placeholder text "Notes" counts as no notes.
    const QString Notes = txtNotes->text() == QStringLiteral("Notes") ? QString() : txtNotes->text();
    // currentIndex is -1 when the combo has no selection, which is clamped to entry 0. An entry
    // past the end of FilterSubstitutions gives an empty fixer.
    const int entry = std::max(cboFilterInformation->currentIndex(), 0);
    const QString FilterFixer = entry < FilterSubstitutions().size() ? FilterSubstitutions()[entry] : QString();
    const bool Heliocentric = optIsHeliocentric_1->isChecked();
    const bool StandardMags = optIsStandard_0->isChecked();
    const bool Transformed = optIsTransformed_1->isChecked();
    const bool Group = optIsGrouped_1->isChecked();
    // The variant goes by the comparison stars the run measured.
    const int comps = MMTPhotometry->mStarMax;
    // With no comparison stars, only the advisory is shown and nothing is logged.
    if (comps <= 0) return adviseReport(QStringLiteral("Please note: You did not select any comp stars."));
    // One comparison star forces the VC1 layout after a warning. With two or more, the ensemble
    // layout is used if chosen, otherwise the C1/C2 layout.
    if (comps == 1) {
        adviseReport(QStringLiteral(
            "Please note: You selected only one comp star. The report will be formatted for one comp star."));
        DataLogger::DataLog(
            MMTPhotometry->ReportAAVSOFormatForVC1(Heliocentric, StandardMags, Transformed, Group, FilterFixer, Notes));
    } else if (optDoEnsemble_1->isChecked()) {
        DataLogger::DataLog(MMTPhotometry->ReportAAVSOFormatForVEnsemble(Heliocentric, StandardMags, Transformed, Group,
                                                                         FilterFixer, Notes));
    } else {
        DataLogger::DataLog(MMTPhotometry->ReportAAVSOFormatForVC1C2(Heliocentric, StandardMags, Transformed, Group,
                                                                     FilterFixer, Notes));
    }
}

void mdiMagnitudeEstimationTool::OutputCBAReport() {
    // The button order here differs from the standard-magnitudes panel: the second CBA button is a
    // space, while the second column button there is a comma.
    const QString ColChar = delimiter(
        {{opbCBADelimiter_0, ";"}, {opbCBADelimiter_1, " "}, {opbCBADelimiter_2, ","}, {opbCBADelimiter_3, "\t"}});
    DataLogger::DataLog(MMTPhotometry->ReportCBAFormat(optAddAirmass_1->isChecked(), ColChar));
}

void mdiMagnitudeEstimationTool::OutputVSSReport() { DataLogger::DataLog(MMTPhotometry->ReportVSSFormat()); }

void mdiMagnitudeEstimationTool::OutputStandardMagnitudesReport() {
    const QString ColChar = delimiter(
        {{opbColDelimiter_0, ";"}, {opbColDelimiter_1, ","}, {opbColDelimiter_2, " "}, {opbColDelimiter_3, "\t"}});
    // Four decimals when the second button is checked, else three. The builder only tests whether
    // the value equals 3.
    const int16_t DecimalPlaces = opbDecimalPlaces_1->isChecked() ? 4 : 3;
    DataLogger::DataLog(MMTPhotometry->ReportPhotometryInTextFormat(
        opbStandard_0->isChecked(), opbData_1->isChecked(), opbDateType_1->isChecked(), DecimalPlaces, ColChar));
}

void mdiMagnitudeEstimationTool::OutputInstrumentalMagnitudesReport() {
    const QString ColChar = delimiter({{opbColumnSeparationCharacter_0, ";"},
                                       {opbColumnSeparationCharacter_1, " "},
                                       {opbColumnSeparationCharacter_2, ","},
                                       {opbColumnSeparationCharacter_3, "\t"}});
    DataLogger::DataLog(MMTPhotometry->ReportRawInstrumentalMagnitudes(
        optOneLinePerImage_0->isChecked(), optDateIsHJD_1->isChecked(), optAirmassIsForEachStar_0->isChecked(),
        optDecimals_0->isChecked(), ColChar));
}

void mdiMagnitudeEstimationTool::OutputRawStarMeasurementsReport() {
    // The raw report has no option panel, so it is always built with three decimals and a
    // semicolon delimiter.
    DataLogger::DataLog(MMTPhotometry->ReportRawStarMeasurements(int16_t(3), QStringLiteral(";")));
}

void mdiMagnitudeEstimationTool::FetchAstrometricReport() {
    // This report reads the astrometry store, not the photometry store checked by
    // haveMeasurements.
    DataLogger::DataLog(MMTAstrometry->ReportTargetCoordinates(QStringLiteral(";")));
}
