// Statistics of the working plane through kor32fp.
#include <cmath>
#include <limits>

#include "docfixture.h"

// The values 0..8 give mean and median 4; the squared deviations sum to 60, and 60 / 8 = 7.5 is
// the variance, whose root is 2.7386; the absolute deviations sum to 20, and 20 / 9 = 2.2222;
// symmetry makes the skew 0.
TEST_F(DocTest, StatisticsOfASmallPlane) {
    mdiDoc& d = doc(create(itImageFrame, 3, 3));
    d.CopyToFPDImage(planeOf(3, 3, [](int x, int y) { return float(x + 3 * y); }));
    d.Ignore = 0;
    d.ImageStatistics();
    EXPECT_TRUE(d.BigHistoComputed);
    EXPECT_EQ(d.MinFPD, 0.0f);
    EXPECT_EQ(d.MaxFPD, 8.0f);
    EXPECT_EQ(d.Median, 4.0f);
    EXPECT_EQ(d.Mean, 4.0f);
    EXPECT_EQ(d.Variance, 7.5f);
    EXPECT_FLOAT_EQ(d.StdDev, 2.7386128f);
    EXPECT_FLOAT_EQ(d.AvgDev, 2.2222223f);
    EXPECT_EQ(d.Skew, 0.0f);
    VBArray<int32_t> histo(0, 100000);
    d.CopyFromBigHisto(histo);
    int64_t total = 0;
    for (int32_t c : histo.vec()) total += c;
    // Every one of the 9 pixels lands in some histogram bin.
    EXPECT_EQ(total, 9);
    float blk = -1, wht = -1;
    d.ImageStatistics_GetNewBlackAndWhite(0, 1, blk, wht);
    EXPECT_EQ(blk, 0.0f);
    EXPECT_EQ(wht, 8.0f);
    EXPECT_TRUE(ui.messages().empty());
}

// A plane of NaNs only makes ImageStatistics show its error box instead of throwing.
TEST_F(DocTest, PlaneWithoutNumbersShowsTheStatisticsBox) {
    mdiDoc& d = doc(create(itImageFrame, 2, 2, std::numeric_limits<float>::quiet_NaN()));
    d.ImageStatistics();
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(boxes()[0],
              "KOR for Windows|An error : Range = 0 occurred while calculating the images statistics.");
    EXPECT_TRUE(d.BigHistoComputed);  // the display goes on with what the library left
}
