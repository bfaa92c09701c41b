// A mini UCAC2 catalogue in a folder of the test's own, the Astrometry Tool's
// core pointed at it, the temporary folder and the settings store private to
// the test, and what the loads did to "Select as Reference".
#pragma once
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

#include "../document/inspectionfixture.h"
#include "../kor32fp/ucac2catalogue.h"
#include "astrometry/astrotool.h"
#include "settings/startup.h"

class UCAC2Test : public DocTest {
protected:
    void SetUp() override {
        documentApp();
        useTestSettings();
        DocTest::SetUp();
        previousTmp_ = qgetenv("TMPDIR");
        setenv("TMPDIR", tmp.path().toLocal8Bit().constData(), 1);
        previousPath_ = KOR::UCAC2Path;
        previousProgram_ = KOR::ProgramPath;
        KOR::UCAC2Path = folder() + '/';
        tool.EnableSelectAsReference = [this](bool on) { refEnabled.push_back(on); };
        Astrometry::OverlayField& f = tool.overlay.Field;
        f.CDRA = 10;  // 150 degrees
        f.CDDec = 30.1;
        f.CDField = 0.5;
        f.MagLimit = 2500;
    }
    void TearDown() override {
        KOR::UCAC2Path = previousPath_;
        KOR::ProgramPath = previousProgram_;
        if (previousTmp_.isNull())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", previousTmp_.constData(), 1);
        DocTest::TearDown();
    }

    QString folder() const { return QString::fromStdString(cat.path()); }
    // The zone file standing for a disc, as a non-empty file of any name case.
    void probe(const QString& name) { readerfiles::writeFile(cat / name.toStdString(), {'x'}); }
    // The main catalogue of these stars, and the probe of disc #3.
    void catalogue(const std::vector<ucac2test::Star>& stars) {
        ucac2test::Catalogue main(false);
        for (const auto& s : stars) main.add(s);
        main.write(cat.path());
        probe("Z200");
    }
    static ucac2test::Star star(double raDeg, double decDeg, int16_t mag100) {
        ucac2test::Star s = ucac2test::at(raDeg, decDeg);
        s.mag = mag100;
        return s;
    }
    // The "kor*" files in the private temporary folder.
    QStringList temporaries() const { return QDir(tmp.path()).entryList({"kor*"}, QDir::Files); }

    readerfiles::TempDir cat;
    QTemporaryDir tmp;
    Astrometry::AstroTool tool;
    std::vector<bool> refEnabled;

private:
    QByteArray previousTmp_;
    QString previousPath_, previousProgram_;
};
