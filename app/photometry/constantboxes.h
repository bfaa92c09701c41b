// The instrument boxes of the photometry tool windows: zero point, gain,
// readout noise, dark current and integration time, each a text box tied to
// the window's variable. A box left, or Enter typed in it, reads the box into
// its variable and rewrites the text in the program's form; the recalled and
// saved parameters pass between the window's variables and its record.
#pragma once
#include <QObject>
#include <functional>
#include <initializer_list>

class QLineEdit;

class ConstantBoxes : public QObject {
    Q_OBJECT
public:
    struct Box {
        QLineEdit* box;
        float* variable;
    };
    // edited runs after a box has been read on leaving it or on Enter.
    ConstantBoxes(QObject* parent, std::initializer_list<Box> boxes, std::function<void()> edited = {});

    // The variable of box; the last box's for any other.
    float& VariableOf(const QLineEdit* box) const;
    // The box read into its variable and its text rewritten.
    void LostFocus(QLineEdit* box);
    // Each box shows its variable, in the order given.
    void Show(std::initializer_list<QLineEdit*> order) const;
    // Each box read into its variable, in the order given.
    void Read(std::initializer_list<QLineEdit*> order) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<Box> boxes_;
    std::function<void()> edited_;
};

// The window's radii and constants from its parameter record, and back.
template <typename W, typename P>
void TakeParameters(W& w, const P& p) {
    w.StarD = p.StarD;
    w.inner = p.inner;
    w.outer = p.outer;
    w.Zconstant = p.Zconstant;
    w.Gain = p.Gain;
    w.DarkCurrent = p.DarkCurrent;
    w.IntegrationTime = p.IntegrationTime;
    w.ReadoutNoise = p.ReadoutNoise;
}

template <typename W, typename P>
void PutParameters(const W& w, P& p) {
    p.StarD = w.StarD;
    p.inner = w.inner;
    p.outer = w.outer;
    p.Zconstant = w.Zconstant;
    p.Gain = w.Gain;
    p.DarkCurrent = w.DarkCurrent;
    p.IntegrationTime = w.IntegrationTime;
    p.ReadoutNoise = w.ReadoutNoise;
}
