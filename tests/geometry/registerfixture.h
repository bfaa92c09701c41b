// The registration window's tests: the window opened over star fields, the
// master chosen, the slaves picked in the modal picker, stars picked by a
// release and a star button.
#pragma once
#include <QListWidget>
#include <QTimer>

#include "document/frmmultiimageselect.h"
#include "geometry/mdiregister.h"
#include "settings/startup.h"
#include "starfieldfixture.h"

class RegisterTest : public StarFieldTest {
protected:
    void TearDown() override {
        mdiRegister::unload();
        KOR::SaveAlignData = 1;
        StarFieldTest::TearDown();
    }
    mdiRegister& open() {
        mdiRegister::Open();
        return *mdiRegister::ifLoaded();
    }
    static void chooseMaster(mdiRegister& w, int16_t slot) {
        const int index = w.cboSelIm->findData(int(slot));
        w.cboSelIm->setCurrentIndex(index);
        w.cboSelIm_Click(index);
    }
    // "Select Slave Images" with the slots added in order and OK.
    static void selectSlaves(mdiRegister& w, const std::vector<int16_t>& picked) {
        QTimer::singleShot(0, [picked] {
            auto* d = qobject_cast<frmMultiImageSelect*>(QApplication::activeModalWidget());
            for (int16_t slot : picked)
                for (int row = 0; row < d->lstAvailable->count(); ++row)
                    if (d->lstAvailable->item(row)->data(Qt::UserRole).toInt() == slot) {
                        d->lstAvailable->setCurrentRow(row);
                        d->cmdAdd_Click();
                        break;
                    }
            d->cmdOK_Click();
        });
        w.cmdSelectSlave_Click();
    }
    // Master and slaves chosen, the run started on the master.
    mdiRegister& startRun(int16_t master, const std::vector<int16_t>& slaves) {
        mdiRegister& w = open();
        chooseMaster(w, master);
        selectSlaves(w, slaves);
        w.cmdRegister->click();
        return w;
    }
    // A star button after a release at (x, y) on the working image.
    static void pick(mdiRegister& w, int star, float x, float y) {
        releaseAt(w.WorkImage.require(), x, y);
        w.cmdStar[size_t(star)]->click();
    }
    // Both stars picked on the master, at (40, 40) and (120, 110), and OK.
    static void acceptMaster(mdiRegister& w) {
        pick(w, 0, 40, 40);
        pick(w, 1, 120, 110);
        w.cmdOK->click();
    }
    static bool loaded() { return mdiRegister::ifLoaded() != nullptr; }
    static bool same_slot(const DocHandle& h, int16_t slot) { return h.alive() && h.slot() == slot; }
};
