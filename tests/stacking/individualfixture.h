// Individual-files runs: the outputs go to the folder "out" beside the
// frames; the save-preference window is replaced by a recorder.
#pragma once
#include <QFile>
#include <functional>
#include <vector>

#include "stackfixture.h"

class IndividualFiles : public StackTest {
protected:
    // Makes the folder "out" beside the frames and fails the test if it cannot. It then keeps the
    // current save-preferences hook and puts in a recorder. The recorder stores each requested
    // type in dialogs, so a run goes on without a window.
    void SetUp() override {
        StackTest::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
        saved = MultiProc::SavePreferencesDialog();
        MultiProc::SavePreferencesDialog() = [this](int32_t type) { dialogs.push_back(type); };
    }
    void TearDown() override {
        // Puts the kept hook back before the base teardown, so later tests get the hook they
        // started with.
        MultiProc::SavePreferencesDialog() = saved;
        StackTest::TearDown();
    }
    mdiMultiProc& prepare(const QStringList& names, int fileType, int align = 0) {
        mdiMultiProc& w = setUp(names, MultiProc::pmIndividualFiles, align, {30, 20});
        w.cboFileType->setCurrentIndex(fileType);
        w.cboFileType_Click(fileType);
        w.SaveDir = out();
        w.PromptOverWrite = false;
        return w;
    }
    QString out() const { return dir.filePath("out"); }
    QStringList outputs() const { return QDir(out()).entryList(QDir::Files, QDir::Name); }
    QByteArray header(const QString& name) const {
        QFile f(out() + "/" + name);
        // Reads at most four 2880-byte FITS blocks, which is 144 cards of 80 bytes. A file that
        // cannot be opened gives an empty array.
        return f.open(QIODevice::ReadOnly) ? f.read(2880 * 4) : QByteArray();
    }

    std::function<void(int32_t)> saved;
    // The type passed to each save-preferences request, in the order the run made them.
    std::vector<int32_t> dialogs;
};
