// File > View Header... on a FITS file that astropy wrote: the window and the
// data log hold astropy's own cards, each followed by CR LF.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "document/fileheader.h"
#include "fileio/mdifitsheader.h"
#include "oracle.h"
#include "settings/startup.h"
#include "settings/frmmlog.h"
#include "ui/scriptedui.h"
#include "widgetfixture.h"

TEST(FileHeaderOracle, ViewerShowsTheCardsAstropyWrote) {
    widgetApp();
    // The open dialog makes the file's folder current; give the program's
    // later tests back a folder that still exists.
    const QString savedFolder = QDir::currentPath();
    struct Restore {
        QString folder;
        ~Restore() { QDir::setCurrent(folder); }
    } restore{savedFolder};
    QTemporaryDir dir;
    const QString path = dir.filePath("m42.fits");
    const QString cardsPath = dir.filePath("cards.txt");
    oracle::runPython("import numpy as np\nfrom astropy.io import fits\n"
                      "h = fits.Header()\nh['OBJECT'] = 'M 42'\nh['EXPTIME'] = 30.0\nh['HISTORY'] = 'by astropy'\n"
                      "fits.writeto('" + path.toStdString() + "', np.zeros((3, 4), dtype=np.int16), h)\n"
                      "s = fits.getheader('" + path.toStdString() + "').tostring(sep='\\r\\n', padding=False)\n"
                      "open('" + cardsPath.toStdString() + "', 'w', newline='').write(s + '\\r\\n')\n");
    QFile f(cardsPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString cards = QString::fromLatin1(f.readAll());
    ASSERT_TRUE(cards.contains("OBJECT  = 'M 42    '"));
    ASSERT_TRUE(cards.endsWith("END" + QString(77, ' ') + "\r\n"));

    ScriptedUi ui;
    KOR::ImagePath = dir.path();
    ui.opens.push_back({{path}, dir.path(), 5});
    FileIO::ShowFileHeader();

    ASSERT_TRUE(mdiFITSHeader::loaded());
    EXPECT_EQ(mdiFITSHeader::get().windowTitle(), "FITS Header: " + path);
    EXPECT_EQ(mdiFITSHeader::get().txtFITS->toPlainText(), QString(cards).remove('\r'));
    ASSERT_TRUE(frmMLog::loaded());
    EXPECT_EQ(frmMLog::get().logText(), "FITS HEADER\r\n" + path + "\r\n" + cards + "\r\n");
    EXPECT_TRUE(ui.messages().empty());
    mdiFITSHeader::unload();
    frmMLog::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
