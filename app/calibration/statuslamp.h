// A status lamp of the calibration setup window: a small filled circle,
// green when its selection or master is present, red when it is needed but
// missing, light grey when it is not in use.
#pragma once
#include <QColor>
#include <QWidget>

class StatusLamp : public QWidget {
    Q_OBJECT
public:
    enum State { Present, Missing, Unused };

    explicit StatusLamp(QWidget* parent = nullptr);
    void setState(State s);
    State state() const { return state_; }
    QColor color() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    State state_ = Missing;
};
