// The converted header of the current document.
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "../document/docfixture.h"
#include "document/currentheader.h"
#include "settings/startup.h"

TEST_F(DocTest, ConvertedHeaderOfTheCurrentDocument) {
    // Fixes the C locale so the exposure 12.5 is written as "12.5" whatever the machine's own
    // decimal separator is.
    QLocale::setDefault(QLocale::c());
    // With HeaderHasObserver false the observer comes from KOR::UserName. With HeaderHasInstrument
    // true the document's own "ST8" is kept as it stands, without the padding the other fields
    // get.
    KOR::HeaderHasObserver = false;
    KOR::HeaderHasInstrument = true;
    KOR::UserName = "Observer";
    KOR::UserLoc = "Site";
    // This extra document must come out untouched: the final check expects its FITSComment to stay
    // empty.
    create();
    mdiDoc& d = doc(create());
    d.Exposure = 12.5f;
    d.ImageDate = "2004-05-06";
    d.ImageTime = "01:02:03";
    d.FITSInstrument = "ST8";
    FileIO::BuildFITSHeader();
    // Each converted text is padded with blanks to 68 columns; the comment is padded to 70.
    EXPECT_EQ(d.FITSExposure, QString("12.5").leftJustified(68));
    EXPECT_EQ(d.FITSDate, QString("2004-05-06").leftJustified(68));
    EXPECT_EQ(d.FITSObserver, QString("Observer").leftJustified(68));
    EXPECT_EQ(d.FITSObservat, QString("Site").leftJustified(68));
    EXPECT_EQ(d.FITSInstrument, "ST8");
    EXPECT_EQ(d.FITSComment, QString("Converted Using KOR for Windows").leftJustified(70));
    EXPECT_TRUE(doc(1).FITSComment.isEmpty());  // only the current document
    // The flag is process-wide, so it is set back for the tests that follow.
    KOR::HeaderHasInstrument = false;
}
