/*
 * Builds the report data dialog in one of two layouts, fills its boxes from a ReportData, and
 * writes some edits straight into the AstroTool as they happen. Name, date and time go to
 * tool_.target, epoch and daytime on every keystroke. The six numeric date and time boxes are
 * clamped into tool_ fields when editing finishes. The observatory code is normalised in the same
 * way. OK passes Data() to TakeReportData and closes only when that succeeds. The tool timer is
 * off from construction to destruction.
 */
#include "astrometry/mdiastrorep.h"

#include "astrometry/astroreport.h"
#include "fileio/savefitsas.h"
#include "settings/placement.h"
#include "ui/ui.h"

using Astrometry::ReportData;

mdiAstroRep::mdiAstroRep(Astrometry::AstroTool& tool, const ReportData& data, bool mpc, QWidget* parent)
    : QDialog(parent), tool_(tool), mpc_(mpc) {
    setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Paired with SetToolTimer(true) in the destructor, so the timer stays off for the dialog's
    // whole life.
    FileIO::SetToolTimer(false);
    cboNote1->addItems(Astrometry::MPC::Note1Texts());
    cboNote2->addItems(Astrometry::MPC::Note2Texts());
    for (QComboBox* c : {cboNote1, cboNote2, cboOrbit, cboReportType}) c->setCurrentIndex(0);
    // The blank flag matches the unchecked Discovery box; the toggled handler below switches it
    // between "*" and " ".
    KOR::MPCFlag = QStringLiteral(" ");
    // Called by hand because the combo boxes are set to 0 before the signal is connected, so no
    // change signal would apply the minor planet layout.
    cboReportType_Click(0);
    fraMPCDataIn->setVisible(mpc);
    fraVDataIn->setVisible(!mpc);
    // Integer pixels: the MPC layout is 7524/15 = 501 high with buttons at 6720/15 = 448; the disk
    // layout is 2364/15 = 157 high with buttons at 104.
    const int height = mpc ? kMPCHeight : kDiskHeight, buttons = mpc ? kMPCButtons : kDiskButtons;
    cmdOK->move(cmdOK->x(), buttons);
    cmdCancel->move(cmdCancel->x(), buttons);
    setFixedSize(width(), height);

    txtName->setText(data.Name);
    // Comma expressions: the date and time boxes are filled only in the disk layout.
    if (!mpc) txtDate->setText(data.Date), txtTime->setText(data.Time);
    if (mpc) {
        txtYr->setText(data.Year), txtMo->setText(data.Month), txtDay->setText(data.Day);
        txtHr->setText(data.Hour), txtMin->setText(data.Minute), txtSec->setText(data.Second);
        txtObsCode->setText(data.ObsCode);
    }

    connect(cmdOK, &QPushButton::clicked, this, &mdiAstroRep::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cboReportType, &QComboBox::currentIndexChanged, this, &mdiAstroRep::cboReportType_Click);
    connect(chkDiscovery, &QCheckBox::toggled, this,
            [](bool on) { KOR::MPCFlag = on ? QStringLiteral("*") : QStringLiteral(" "); });
    connect(txtName, &QLineEdit::textChanged, this, [this](const QString& t) { tool_.target = t; });
    connect(txtDate, &QLineEdit::textChanged, this, [this](const QString& t) { tool_.epoch = t; });
    connect(txtTime, &QLineEdit::textChanged, this, [this](const QString& t) { tool_.daytime = t; });
    // Each entry ties a box to its inclusive range and to the tool field that receives the clamped
    // value.
    const struct {
        QLineEdit* box;
        int32_t lower, upper;
        int16_t& value;
    } boxes[] = {{txtDay, 1, 31, tool_.day},   {txtMo, 1, 12, tool_.month},   {txtYr, 1, 9999, tool_.year},
                 {txtHr, 0, 23, tool_.hour},   {txtMin, 0, 59, tool_.minute}, {txtSec, 0, 59, tool_.second}};
    for (const auto& b : boxes) {
        QLineEdit* box = b.box;
        // The table is local to the constructor, so each lambda copies the box, a pointer to the
        // field and the limits instead of capturing the entry.
        int16_t* value = &b.value;
        const int32_t lower = b.lower, upper = b.upper;
        connect(box, &QLineEdit::editingFinished, this,
                [this, box, value, lower, upper] { checkBox(box, lower, upper, *value); });
    }
    connect(txtObsCode, &QLineEdit::editingFinished, this, [this] {
        // When the converted code is blank, the box is shown as three spaces.
        tool_.Obscode = Astrometry::MPC::ObservatoryCode(txtObsCode->text());
        if (tool_.Obscode.trimmed().isEmpty()) txtObsCode->setText(QStringLiteral("   "));
    });
    KOR::CentreOnMainWindow(this);
}

mdiAstroRep::~mdiAstroRep() { FileIO::SetToolTimer(true); }

// ClampBox works on a copy of the text. The box is written back only when that copy changed, and
// the clamped number goes to the tool field through value.
void mdiAstroRep::checkBox(QLineEdit* box, int32_t lower, int32_t upper, int16_t& value) {
    QString t = box->text();
    value = Astrometry::MPC::ClampBox(t, lower, upper);
    if (t != box->text()) box->setText(t);
}

// Only indexes 0 and 1 change the layout; any other index leaves the titles and visibility as they
// were.
void mdiAstroRep::cboReportType_Click(int index) {
    if (index == 0) {
        fraField1->setTitle(QStringLiteral("Minor Planet Number"));
        fraOrbit_Asterisk->setTitle(QStringLiteral("Discovery"));
        chkDiscovery->setVisible(true);
        cboOrbit->setVisible(false);
    } else if (index == 1) {
        fraField1->setTitle(QStringLiteral("Periodic Comet Number"));
        fraOrbit_Asterisk->setTitle(QStringLiteral("Orbit Type"));
        chkDiscovery->setVisible(false);
        cboOrbit->setVisible(true);
    }
}

// Reads every box, whichever layout is visible, so the hidden layout's fields come back as they
// stand.
ReportData mdiAstroRep::Data() const {
    ReportData d;
    d.Day = txtDay->text(), d.Month = txtMo->text(), d.Year = txtYr->text();
    d.Hour = txtHr->text(), d.Minute = txtMin->text(), d.Second = txtSec->text();
    d.ObsCode = txtObsCode->text();
    d.ReportType = cboReportType->currentIndex(), d.Note1 = cboNote1->currentIndex();
    d.Note2 = cboNote2->currentIndex(), d.Orbit = cboOrbit->currentIndex();
    d.Discovery = chkDiscovery->isChecked();
    d.Number = txtField1->text(), d.Designation = txtField3->text();
    d.Name = txtName->text(), d.Date = txtDate->text(), d.Time = txtTime->text();
    return d;
}

// When TakeReportData rejects the values the dialog stays open; accept() makes exec() return
// Accepted, which ShowReportData in the tool window passes back as true.
void mdiAstroRep::cmdOK_Click() {
    if (!tool_.TakeReportData(Data(), mpc_)) {
        Ui::get().msgBox(QStringLiteral("One or more required inputs is invalid. Please check and try again,"),
                         Ui::OKOnly, QStringLiteral("KOR for Windows"));
        return;
    }
    accept();
}
