// What the morphology and skeleton tests share: planes of zeros with a few
// pixels set, and a fixture that answers the "How Many Times?" dialog and
// watches the status window.
#pragma once
#include <QApplication>
#include <QTimer>
#include <tuple>

#include "filterfixture.h"
#include "filters/edge.h"
#include "filters/frmhowmany.h"
#include "base/mdistat.h"
#include "settings/shellstate.h"

// A plane of zeros with the given pixels set.
inline VBArray<float> zerosWith(int w, int h, std::initializer_list<std::tuple<int, int, float>> pixels) {
    VBArray<float> a(0, w - 1, 0, h - 1);
    for (const auto& [x, y, v] : pixels) a(x, y) = v;
    return a;
}

// A 3 x 3 block of `value` at columns and rows first..first + 2.
inline VBArray<float> block(int w, int h, int first, float value) {
    return planeOf(w, h, [&](int x, int y) {
        return x >= first && x <= first + 2 && y >= first && y <= first + 2 ? value : 0;
    });
}

inline bool frameIsZero(const VBArray<float>& a) {
    const int X = a.ubound(1), Y = a.ubound(2);
    for (int x = 0; x <= X; ++x)
        if (a(x, 0) != 0 || a(x, Y) != 0) return false;
    for (int y = 0; y <= Y; ++y)
        if (a(0, y) != 0 || a(X, y) != 0) return false;
    return true;
}

class MorphologyTest : public FilterTest {
protected:
    void TearDown() override {
        KOR::DialogOK = false;
        KOR::RepeatCount = 1;
        FilterTest::TearDown();
    }
    // Answers the next "How Many Times?" dialog: types text and presses OK,
    // or with how = "cancel" / "close" / "escape" leaves it that way.
    void answer(const QString& text, const QString& how = "ok", int tries = 200) {
        QTimer::singleShot(0, [this, text, how, tries] {
            auto* d = qobject_cast<frmHowMany*>(QApplication::activeModalWidget());
            if (!d) {
                if (tries > 0) answer(text, how, tries - 1);
                return;
            }
            shownText = d->txtHowMany->text();
            shownTitle = d->windowTitle();
            countOnLoad = KOR::RepeatCount;
            if (how == "cancel") return d->cmdCancel->click();
            if (how == "close") return void(d->close());
            if (how == "escape") {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                return void(QCoreApplication::sendEvent(d, &key));
            }
            d->txtHowMany->setText(text);
            typedKept = d->txtHowMany->text();
            d->cmdOK->click();
        });
    }
    // What the status window shows when the run yields (the dialog before
    // it lets events run too, so the watch waits for the window).
    void watchStatus(int tries = 200) {
        QTimer::singleShot(0, [this, tries] {
            if (mdiStat* s = mdiStat::ifLoaded()) {
                statusCaption = s->windowTitle();
                cancelShown = s->cmdCancel->isVisibleTo(s);
            } else if (tries > 0) {
                watchStatus(tries - 1);
            }
        });
    }
    QString shownText, shownTitle, typedKept, statusCaption;
    int16_t countOnLoad = 0;
    bool cancelShown = true;
};

