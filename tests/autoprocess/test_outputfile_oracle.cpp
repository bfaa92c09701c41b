// Individual-file FITS output against Debian's fitsverify.
#include <QTemporaryDir>

#include "../document/docfixture.h"
#include "autoprocess/multiprocstate.h"
#include "autoprocess/outputfile.h"
#include "document/batchfits.h"
#include "fileio/ccdimage.h"
#include "oracle.h"

namespace {

// DocTest is used with no additions.
class OutputFileOracle : public DocTest {};

TEST_F(OutputFileOracle, FITSOutputPassesFitsverify) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const int16_t slot = create(itImageFrame, 5, 4);
    doc(slot).CopyToFPDImage(planeOf(5, 4, [](int x, int y) { return float(10 * x + y); }));
    MultiProcVariables v;
    v.MasterDoc = slot;
    v.SaveDir = out.path();
    // A 16-bit BITPIX with BSCALE 1 and BZERO 0 fits the plane's values, 0 to 10 * 4 + 3 = 43,
    // without scaling.
    MultiProc::FITSSaveBitpix = 16;
    MultiProc::FITSSaveCoersion = 0;
    MultiProc::FITSSaveBScale = 1;
    MultiProc::FITSSaveBZero = 0;
    // Both FITS types are checked: 0 writes ".fts" and 1 writes ".fit".
    for (int type : {0, 1}) {
        v.FileType = int16_t(type);
        ASSERT_TRUE(MultiProc::SaveOutputFile("/data/M51_001.fit", v));
        const QString path = out.path() + (type ? "/M51_001.fit" : "/M51_001.fts");
        // The save records the written path in the global CCDImage record.
        EXPECT_EQ(KOR::CCDImage.FileName, path);
        const std::string verified = oracle::fitsverify(path.toStdString());
        // The fitsverify summary must report no warnings and no errors, and its full text is
        // printed on failure.
        EXPECT_NE(verified.find("0 warning(s) and 0 error(s)"), std::string::npos) << verified;
    }
}

}  // namespace
