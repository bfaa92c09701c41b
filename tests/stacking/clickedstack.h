// Stacks set up and started by clicking the auto-process window, as the user
// does: the files chosen, the process type and the master picked from their
// lists, the alignment star and the background region clicked on the master
// image, the tracking chosen, then OK (and the manual OK on every slave of a
// manual run). Base is the stacking fixture the clicks run on.
#pragma once
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QStyleOptionComboBox>
#include <QTest>
#include <cmath>
#include <functional>

#include "document/docmanagement.h"
#include "document/mdifitsedit.h"
#include "document/picturebox.h"
#include "fileio/fitscoerce.h"
#include "fileio/fitswrite.h"
#include "stackfixture.h"
#include "userclick.h"

template <class Base>
class ClickedStack : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        KOR::ClearRegion();
    }
    void TearDown() override {
        KOR::ClearRegion();
        Base::TearDown();
    }

    // Item i of a list chosen as the user does.
    static void pick(QComboBox* c, int i) { ASSERT_TRUE(userclick::Item(c, i)) << c->objectName().toStdString(); }
    // A click on the image of d at pixel (x, y).
    static void clickPixel(mdiDoc& d, float x, float y) {
        float tx = 0, ty = 0;
        d.XYPixelsToXYTwips(x, y, tx, ty);
        QTest::mouseClick(d.Picture(), Qt::LeftButton, {}, QPoint(int(std::floor(tx / 15)), int(std::floor(ty / 15))));
    }
    static void click(QAbstractButton* b) { ASSERT_TRUE(userclick::On(b)) << b->objectName().toStdString(); }

    // The files chosen with Select Files and the process type picked.
    mdiMultiProc& choose(const QStringList& names, int mode) {
        mdiMultiProc& w = this->open();
        Ui::OpenResult r;
        for (const QString& n : names) r.paths << this->path(n);
        r.folder = this->dir.path();
        this->ui.opens.push_back(r);
        click(w.cmdSelectFiles);
        pick(w.cboProcessType, mode);
        return w;
    }
    // On the Alignment tab: the master from the list, then the alignment
    // option (which waits for a master).
    mdiDoc& master(mdiMultiProc& w, int index, int align) {
        EXPECT_TRUE(userclick::Tab(w.tabMultiProc, w.tabAlignment));
        pick(w.cboMaster, index);
        EXPECT_TRUE(w.MasterLoaded);
        click(w.optAlign[size_t(align)]);
        EXPECT_TRUE(w.optAlign[size_t(align)]->isChecked());
        return this->doc(w.MasterDoc);
    }

    // Select Files on names; before acts on the Pre-Process tab, then the
    // first file becomes master from the keyboard (Down, then Up in its
    // list), 1 Star is picked on the star at (x, y) of the master, and after
    // acts on the Pre-Process tab again; then OK starts the run.
    mdiMultiProc& masterBetween(const QStringList& names, const std::function<void(mdiMultiProc&)>& before,
                                const std::function<void(mdiMultiProc&)>& after, float x, float y) {
        mdiMultiProc& w = this->open();
        Ui::OpenResult r;
        for (const QString& n : names) r.paths << this->path(n);
        r.folder = this->dir.path();
        this->ui.opens.push_back(r);
        EXPECT_TRUE(userclick::On(w.cmdSelectFiles));
        EXPECT_TRUE(userclick::Tab(w.tabMultiProc, w.tabPreProcess));
        before(w);
        w.cboMaster->setFocus();
        QTest::keyClick(w.cboMaster, Qt::Key_Down);
        QTest::keyClick(w.cboMaster, Qt::Key_Up);
        EXPECT_EQ(w.MasterFileName, names[0]);
        EXPECT_TRUE(userclick::Tab(w.tabMultiProc, w.tabAlignment));
        EXPECT_TRUE(userclick::On(w.optAlign[1]));
        clickPixel(this->doc(w.MasterDoc), x, y);
        EXPECT_TRUE(userclick::On(w.cmdStar[0]));
        EXPECT_TRUE(w.StarSet[0]);
        EXPECT_TRUE(userclick::Tab(w.tabMultiProc, w.tabPreProcess));
        after(w);
        EXPECT_TRUE(userclick::On(w.cmdOK));
        return w;
    }
    // How a stack is combined and tracked.
    struct Method {
        const char* name;
        int mode;
        bool normalise;
        bool manual;
    };
    // Normalize images ticked when asked, the background region around the
    // pixel last clicked (Bkgnd of the mode's frame), the tracking chosen and
    // OK; a manual run is carried through with the manual OK on every slave,
    // the tracker following the star from the master's position. Slaves: how
    // many a manual run shows.
    static void run(mdiMultiProc& w, const Method& m, int slaves) {
        if (m.normalise) click(w.chkNormalize);
        if (m.mode == MultiProc::pmSigmaClipStack) click(w.cmdROI[0]);
        if (m.normalise) click(w.cmdROI[1]);
        if (m.manual) {
            ASSERT_TRUE(userclick::Tab(w.tabMultiProc, w.tabAlignment));
            click(w.optStarSelect[1]);
        }
        click(w.cmdOK);
        int oks = 0;
        for (; m.manual && Base::waiting(w) && oks < 100; ++oks) click(w.cmdManOK);
        ASSERT_FALSE(Base::waiting(w));
        EXPECT_EQ(oks, m.manual ? slaves : 0);
        ASSERT_EQ(w.lblStat->text(), "Done");
    }

    // The data log's normalisation table, one row of numbers a frame: the
    // mean and factor (grey), or of red, green and blue (colour).
    std::vector<std::vector<double>> normTable() const {
        const QString log = this->logText();
        int at = log.indexOf(QStringLiteral("Image, ROI Mean, Norm Factor\r\n"));
        if (at < 0) at = log.indexOf(QStringLiteral("Image, Red ROI Mean"));
        std::vector<std::vector<double>> rows;
        if (at < 0) return rows;
        const QStringList lines = log.mid(at).split(QStringLiteral("\r\n"));
        for (int i = 1; i < lines.size() && !lines[i].isEmpty(); ++i) {
            const QStringList f = lines[i].split(QStringLiteral(", "));
            rows.emplace_back();
            for (int k = 1; k < f.size(); ++k) rows.back().push_back(f[k].toDouble());
        }
        return rows;
    }

    // The result saved as a 32-bit float FITS file (three planes for a
    // colour result); the header's cards.
    QStringList savedCards(mdiMultiProc& w, const QString& name) {
        mdiDoc& d = this->doc(w.MasterDoc);
        d.CopyDocToCCDImage();
        KOR::CCDImage.FileName = this->path(name);
        KOR::CCDImage.FITSSaveBitpix = -32;
        KOR::CCDImage.FITSSaveCoerce = 0;
        KOR::CCDImage.FITSSaveBZero = 0;
        KOR::CCDImage.FITSSaveBScale = 1;
        FileIO::CoerceFITSData();
        EXPECT_TRUE(d.ImageType == itImageFrame ? FileIO::WriteFITSMono() : FileIO::WriteFITSColor());
        QFile f(this->path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.read(2880 * 4);
        QStringList cards;
        for (int i = 0; i + 80 <= bytes.size(); i += 80) {
            cards << QString::fromLatin1(bytes.mid(i, 80));
            if (cards.back().startsWith(QStringLiteral("END "))) break;
        }
        return cards;
    }
    // The text value of a card ("" when there is none).
    static QString cardText(const QStringList& cards, const QString& keyword) {
        for (const QString& c : cards)
            if (c.left(8).trimmed() == keyword) {
                const int a = c.indexOf(QLatin1Char('\'')), b = c.indexOf(QLatin1Char('\''), a + 1);
                return a >= 0 && b > a ? c.mid(a + 1, b - a - 1).trimmed() : QString();
            }
        return {};
    }
    // The number a card holds (NaN when there is no such card).
    static double cardNumber(const QStringList& cards, const QString& keyword) {
        for (const QString& c : cards)
            if (c.left(8).trimmed() == keyword) return c.mid(10).section(QLatin1Char('/'), 0, 0).trimmed().toDouble();
        return std::nan("");
    }
    // Edit > FITS Header... on the master window, then OK with no line changed.
    void plainHeaderOk(mdiMultiProc& w) {
        DocManagement::CurrentDoc = w.MasterDoc;
        mdiFITSEdit::ShowForDocument();
        ASSERT_TRUE(mdiFITSEdit::loaded());
        click(mdiFITSEdit::get().cmdOK);
        EXPECT_FALSE(mdiFITSEdit::loaded());
    }
};
