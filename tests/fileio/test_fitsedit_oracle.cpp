// Edit > FITS Header... on a FITS file that astropy wrote: the editor lists
// astropy's cards, and OK with an edited OBJECT line changes the document.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"
#include "document/fitsheaderview.h"
#include "document/mdifitsedit.h"
#include "document/openimagedocs.h"
#include "oracle.h"
#include "shell/frmkor.h"
#include "ui/scriptedui.h"
#include "widgetfixture.h"

TEST(FITSEditOracle, EditorShowsTheHeaderAstropyWrote) {
    widgetApp();
    DocManagement::ResetForStartup();
    QTemporaryDir dir;
    const std::string file = dir.filePath("m31.fits").toStdString();
    oracle::runPython("import numpy as np\nfrom astropy.io import fits\n"
                      "h = fits.Header()\nh['OBJECT'] = 'M 31'\nh['TELESCOP'] = 'C14'\nh['FILTER'] = 'R'\n"
                      "h['HISTORY'] = 'made by astropy'\n"
                      "fits.writeto('" + file + "', np.arange(12, dtype=np.int16).reshape(3, 4), h)\n");
    ScriptedUi ui;
    frmKOR w;
    FileIO::OpenImageAsDocument(dir.path(), "m31.fits");
    ASSERT_NE(DocManagement::FirstOpenDoc(), 0);
    w.item("mnuEditFITSHeader")->trigger();
    ASSERT_TRUE(mdiFITSEdit::loaded());
    mdiFITSEdit& e = mdiFITSEdit::get();
    QStringList lines;
    for (int i = 0; i < e.lstUser->count(); ++i) lines << e.lstUser->item(i)->text().trimmed();
    EXPECT_EQ(lines.value(0), "OBJECT  = 'M 31'");
    EXPECT_TRUE(lines.contains("TELESCOP= 'C14'"));
    EXPECT_TRUE(lines.contains("HISTORY made by astropy"));
    EXPECT_TRUE(e.txtFixed->toPlainText().contains(FileIO::NumericCard("NAXIS1", "4", "Number of pixels per row")));
    e.lstUser->item(0)->setText(FileIO::Card80("OBJECT  = 'M 33'"));
    e.cmdOK->click();
    EXPECT_EQ(DocManagement::Docs(DocManagement::CurrentDoc).FITSObject.trimmed(), "M 33");
    DocManagement::CloseAllDocs();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
