// mdiMosaicDemosaic, "Mosaic/Demosaic Tool": the experimenters' window over
// clsMosaicDemosaic. It keeps the chosen layouts and interpolation, reads its
// factor boxes and calls the two commands of mosaiccommands.h. It has no tool
// id and no open flag, and saves nothing.
#pragma once
#include <QRadioButton>
#include <QWidget>
#include <array>
#include <memory>

#include "cameraraw/clsmosaicdemosaic.h"
#include "base/forminstance.h"
#include "ui_mdimosaicdemosaic.h"

class mdiMosaicDemosaic : public QWidget,
                          public FormInstance<mdiMosaicDemosaic>,
                          public Forms::Ui_mdiMosaicDemosaic {
    Q_OBJECT
public:
    mdiMosaicDemosaic();
    ~mdiMosaicDemosaic() override;
    void Form_Load();
    void Form_Unload();

    // The strings the option handlers stored.
    const QString& mosaicCFA() const { return MosaicCFA; }
    const QString& demosaicCFA() const { return DemosaicCFA; }
    const QString& demosaicMethod() const { return DemosaicMethod; }

public slots:
    // PreviousTab: the tab shown before the click.
    void SSTab1_Click(int PreviousTab);
    void opbMoCFA_Click(int Index);
    void optBayerType_Click(int Index);
    void opbAlgorithm_Click(int Index);
    void cmdColorToBayer_Click();
    void cmdBayerToColor_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<clsMosaicDemosaic> MosaicTool;
    QString MosaicCFA = QStringLiteral("RGGB");
    QString DemosaicCFA = QStringLiteral("RGGB");
    QString DemosaicMethod = QStringLiteral("BLI");
    int shownTab_ = 0;

    std::array<QRadioButton*, 8> opbMoCFA{};
    std::array<QRadioButton*, 6> optBayerType{};
    std::array<QRadioButton*, 8> opbAlgorithm{};
};
