// OverlayPanel: the overlay controls of the Astrometry Tool's "Reference
// Stars" frame (toggle, mirror, shift with its timer, rotation, focal length,
// magnitude limit). Every handler forwards to AstroOverlay and shows what it
// answers; the tool window places the panel in its frame.
#pragma once
#include <QTimer>
#include <QWidget>

#include "ui_overlaypanel.h"

namespace Astrometry {
class AstroOverlay;
}

class OverlayPanel : public QWidget, public Forms::Ui_OverlayPanel {
    Q_OBJECT
public:
    explicit OverlayPanel(Astrometry::AstroOverlay& overlay, QWidget* parent = nullptr);

    // Shows the overlay's state in the boxes, the scroll bar and the speed
    // button without running their handlers.
    void ShowState();

    QTimer tmrShift;

public slots:
    void cmdOverlay_Click();
    void cmdShift_MouseDown(int index);
    void cmdShift_MouseUp();
    void tmrShift_Timer();
    void cmdFast_Click();
    void hsbRotate_Change(int value);
    void txtRotate_Entered(bool enterKey);
    void txtFL_Entered();
    void updFL_Change(int step);
    void txtMagLimit_Change(const QString& text);
    void updMagLimit_Change(int step);
    void cmdMirror_Click(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Astrometry::AstroOverlay& overlay_;
    bool shiftHeld_ = false;  // a shift button is down
};
