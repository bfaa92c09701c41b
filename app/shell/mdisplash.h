// mdiSplash: the splash window shown at start-up. It closes itself 10 s
// after it loads, or at once on a key or a click.
#pragma once
#include <QTimer>
#include <QWidget>

#include "base/forminstance.h"
#include "ui_mdisplash.h"

class mdiSplash : public QWidget, public FormInstance<mdiSplash>, public Forms::Ui_mdiSplash {
    Q_OBJECT
public:
    static constexpr int SplashMilliseconds = 10000;

    mdiSplash();
    void Form_Load();

    QTimer* tmrSplash;

public slots:
    void tmrSplash_Timer();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
