// mdiAstroRep ("MPC Astrometry Report Data"): the modal report data dialog
// of the Astrometry Tool, in its MPC layout (the observation line's date,
// time, object, notes and observatory code) or its disk-report layout (the
// report's name, date and time). OK hands every box to the tool, which
// checks the MPC boxes; Cancel leaves the tool's values as they were.
#pragma once
#include <QDialog>

#include "astrometry/astrotool.h"
#include "ui_mdiastrorep.h"

class mdiAstroRep : public QDialog, public Forms::Ui_mdiAstroRep {
    Q_OBJECT
public:
    // Twips of the two layouts, as pixels at 15 twips a pixel.
    static constexpr int kMPCHeight = 7524 / 15, kMPCButtons = 6720 / 15;
    static constexpr int kDiskHeight = 2364 / 15, kDiskButtons = 1560 / 15;

    mdiAstroRep(Astrometry::AstroTool& tool, const Astrometry::ReportData& data, bool mpc,
                QWidget* parent = nullptr);
    ~mdiAstroRep() override;

    // The boxes as they stand.
    Astrometry::ReportData Data() const;

public slots:
    void cmdOK_Click();
    void cboReportType_Click(int index);

private:
    void checkBox(QLineEdit* box, int32_t lower, int32_t upper, int16_t& value);
    Astrometry::AstroTool& tool_;
    bool mpc_;
};
