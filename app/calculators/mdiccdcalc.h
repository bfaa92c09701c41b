// mdiCCDCalc, "CCD Calculator": the image scale and field of view of a camera
// from the camera table on a telescope of Data/Telescopes.dat with the
// auxiliary optics of Data/AuxOptics.dat (ccdcalc.h). Aperture, focal length
// and focal ratio follow each other while the user edits them. It has no tool
// id, no open flag and no stored position.
#pragma once
#include <QWidget>

#include <vector>

#include "calculators/ccdcalc.h"
#include "base/forminstance.h"
#include "ui_mdiccdcalc.h"

class mdiCCDCalc : public QWidget, public FormInstance<mdiCCDCalc>, public Forms::Ui_mdiCCDCalc {
    Q_OBJECT
public:
    mdiCCDCalc();
    ~mdiCCDCalc() override;
    void Form_Load();
    // Utilities > "CCD Calculator...".
    static void Open();

    const CCDCalc::Scope& scope() const { return Scope; }
    const CCDCalc::Field& field() const { return Results; }
    const std::vector<CCDCalc::TelescopeSpec>& telescopes() const { return Telescopes; }
    const std::vector<CCDCalc::AuxOpticsSpec>& auxOptics() const { return AuxOptics; }

    // The three scope boxes.
    enum class ScopeBox { Aperture, FocalLength, FocalRatio };

public slots:
    void cboCamera_Click(int index);
    void cboTelescope_Click(int index);
    void cboFR_Click(int index);
    void ScopeBox_Enter(ScopeBox which);
    void ScopeBox_LostFocus(ScopeBox which);
    void cmdCalc_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CalculateScope();
    void CalculateCCD();
    void ReadTables();
    void ShowFocalLength();
    void SetGiven(ScopeBox which);
    // Runs step; a failure inside puts the box's default back and recomputes.
    void WithFallback(ScopeBox which, const std::function<void()>& step);

    std::vector<CCDCalc::TelescopeSpec> Telescopes;
    std::vector<CCDCalc::AuxOpticsSpec> AuxOptics;
    CCDCalc::Scope Scope;
    CCDCalc::Field Results;
    float PixelWidth = 1, PixelHeight = 1, CCDWidth = 1, CCDHeight = 1;
    float OpticsFactor = 1;
};
