// mdiFITSsave, "Save Image as FITS File": the format and coercion mode of the
// staged image's FITS save. It reads its controls and calls the file core.
#pragma once
#include <QWidget>
#include <array>

class QRadioButton;

namespace Forms {
class Ui_mdiFITSsave;
}

class mdiFITSsave : public QWidget {
    Q_OBJECT
public:
    explicit mdiFITSsave(QWidget* parent = nullptr);
    ~mdiFITSsave() override;

public slots:
    void optFormat_Click(int index);
    void optCoerce_Click(int index);
    void cmdSaveFile_Click();
    void cmdCancel_Click();

private:
    void setCoercionEnabled(bool on);
    void selectMode(int mode);

    Forms::Ui_mdiFITSsave* ui;
    std::array<QRadioButton*, 6> optFormat{};
    std::array<QRadioButton*, 4> optCoerce{};
};
