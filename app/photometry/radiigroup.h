// The radii group of the photometry tool windows: aperture, inner and outer
// annulus radius, each a text box and an up-down control holding the radius
// in tenths of a pixel. The group keeps aperture <= inner <= outer - 1.0, both
// when a box is left or Enter is typed in it and when an up-down changes (by
// the user or by code).
#pragma once
#include <QObject>

class QLineEdit;
class QSpinBox;

class RadiiGroup : public QObject {
    Q_OBJECT
public:
    RadiiGroup(QObject* parent, QLineEdit* txtStarD, QSpinBox* updStarD, QLineEdit* txtInner, QSpinBox* updInner,
               QLineEdit* txtOuter, QSpinBox* updOuter);

    // The up-down ranges: 10..1000, 10..1000 and 20..1000 tenths.
    void SetRanges();
    // The up-downs to the radii x 10 (nearest) in the order aperture, inner,
    // outer, each settling its cross-limits; then the boxes show the radii.
    void Show(float StarD, float inner, float outer);
    // The boxes read as numbers.
    float StarD() const;
    float Inner() const;
    float Outer() const;

    // A box left, or Enter typed in it.
    void txtStarD_LostFocus();
    void txtInner_LostFocus();
    void txtOuter_LostFocus();
    // An up-down changed.
    void updStarD_Change();
    void updInner_Change();
    void updOuter_Change();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int typedTenths(const QLineEdit* box) const;

    QLineEdit *txtStarD_, *txtInner_, *txtOuter_;
    QSpinBox *updStarD_, *updInner_, *updOuter_;
};
