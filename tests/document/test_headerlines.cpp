// FITS header lines: appending, deleting, replacing, clearing, sizing and bulk copies.
#include "docfixture.h"

namespace {
const QString blank80(80, ' ');
const QString nul80(80, QChar(0));
// Copies every history element, from 0 up to the bound, into a list.
QStringList history(mdiDoc& d) {
    QStringList out;
    d.CopyFromHistoryArray(out);
    return out;
}
}  // namespace

TEST_F(DocTest, CommentsAppendAfterLoadAndAfterClear) {
    // After create, element 0 is allocated but unwritten, so the first comment goes to element 1
    // and element 0 reads as 80 NULs.
    mdiDoc& d = doc(create());  // InitDoc: line 0 unwritten
    d.AddFITSComments("FIRST");
    EXPECT_EQ(d.FITSCommentBound(), 1);
    EXPECT_EQ(d.GetFITSComments(0), nul80);

    int16_t slot = 0;
    // A loaded document's element 0 is blank, and a blank last element is overwritten rather than
    // appended after, so the bound stays 0.
    DocManagement::CreateNewInstance(slot, itImageFrame);  // load only: line 0 blank
    mdiDoc& loaded = doc(slot);
    loaded.AddFITSComments("COMMENT overwrites the blank line");
    EXPECT_EQ(loaded.FITSCommentBound(), 0);
    // After ClearComments the next comment is appended at element 1.
    loaded.ClearComments();
    loaded.AddFITSComments("x");
    EXPECT_EQ(loaded.FITSCommentBound(), 1);
    EXPECT_EQ(loaded.GetFITSComments(1), "x" + QString(79, ' '));
}

TEST_F(DocTest, CardsArePaddedOrCutTo80) {
    mdiDoc& d = doc(create());
    d.ClearOther();
    // Cards are cut to 80 characters and short ones are padded with spaces. After ClearOther the
    // first card is element 1.
    d.AddFITSOther(QString(100, 'A'));
    d.AddFITSOther("0123456789");
    EXPECT_EQ(d.GetFITSOther(1), QString(80, 'A'));
    EXPECT_EQ(d.GetFITSOther(2), "0123456789" + QString(70, ' '));
    // An empty card becomes a blank one, which the next add overwrites, so NEXT lands at 3.
    d.AddFITSOther("");  // a blank card, overwritten by the next
    d.AddFITSOther("NEXT");
    EXPECT_EQ(d.FITSOtherBound(), 3);
    EXPECT_EQ(d.GetFITSOther(3), "NEXT" + QString(76, ' '));
}

TEST_F(DocTest, HistoryReusesAnEmptyLastLineAndKeepsLongTexts) {
    mdiDoc& d = doc(create());
    // History lines are neither padded nor cut. An empty last element is reused, so the bound
    // stays 0 through both adds.
    d.AddFITSHistory("");
    EXPECT_EQ(d.FITSHistoryBound(), 0);
    d.AddFITSHistory(QString(120, 'h'));
    EXPECT_EQ(d.FITSHistoryBound(), 0);
    EXPECT_EQ(d.GetFITSHistory(0).size(), 120);
    d.AddFITSHistory("second");
    EXPECT_EQ(history(d), (QStringList{QString(120, 'h'), "second"}));
}

TEST_F(DocTest, DeleteHistoryLinesIsCaseSensitive) {
    mdiDoc& d = doc(create());
    d.AddFITSHistory("Original image a.fit");
    d.AddFITSHistory("Sharpening filter applied");
    d.AddFITSHistory("Original image b.fit");
    // Matching is a case-sensitive substring test, so the lowercase pattern removes nothing.
    d.DeleteFITSHistoryLines("original image");
    EXPECT_EQ(d.FITSHistoryBound(), 2);
    d.DeleteFITSHistoryLines("Original image");
    EXPECT_EQ(history(d), QStringList{"Sharpening filter applied"});
    d.DeleteFITSHistoryLines("filter");
    // Removing every line leaves bound -1. Copy-out still yields one empty string, and the next
    // add goes to element 0.
    EXPECT_EQ(d.FITSHistoryBound(), -1);
    EXPECT_EQ(history(d), QStringList{""});  // the copy-out gives one empty line
    d.AddFITSHistory("new");
    EXPECT_EQ(d.FITSHistoryBound(), 0);
    EXPECT_EQ(d.GetFITSHistory(0), "new");
}

TEST_F(DocTest, ReplaceHistoryLine) {
    mdiDoc& d = doc(create());
    d.AddFITSHistory("only line");
    // With one line and no match, that line is replaced. With several lines and no match, nothing
    // changes.
    d.ReplaceFITSHistoryLine("absent", "replaced");
    EXPECT_EQ(history(d), QStringList{"replaced"});
    d.AddFITSHistory("Scale 2");
    d.AddFITSHistory("Scale 3");
    d.ReplaceFITSHistoryLine("absent", "x");
    EXPECT_EQ(history(d), (QStringList{"replaced", "Scale 2", "Scale 3"}));
    // Only the first matching line is replaced.
    d.ReplaceFITSHistoryLine("Scale", "Scale 4");
    EXPECT_EQ(history(d), (QStringList{"replaced", "Scale 4", "Scale 3"}));
    // An empty pattern matches every line. After that the replacement restarts the history with
    // one line.
    d.DeleteFITSHistoryLines("");
    d.ReplaceFITSHistoryLine("a", "restarted");
    EXPECT_EQ(history(d), QStringList{"restarted"});
}

TEST_F(DocTest, LinelessOtherArrayRestartsWithOneCard) {
    mdiDoc& d = doc(create());
    // Growing the array fills new elements with NULs. A negative size or an index past the bound
    // raises KorError.
    d.ResizeFITSOther(2);
    EXPECT_EQ(d.GetFITSOther(2), nul80);
    EXPECT_THROW(d.ResizeFITSOther(-1), KorError);
    EXPECT_THROW(d.GetFITSOther(3), KorError);
    d.ClearOther();
    EXPECT_EQ(d.FITSOtherBound(), 0);
}

TEST_F(DocTest, CopyInCopiesUpToTheDocumentsBound) {
    mdiDoc& d = doc(create());
    QStringList ten;
    for (int i = 0; i < 10; ++i) ten << QString("line %1").arg(i);
    d.ResizeFITSHistory(4);
    // Copy-in fills elements 0 to the document's bound, so bound 4 takes the first five of the ten
    // lines.
    d.CopyToHistoryArray(ten);
    EXPECT_EQ(history(d), ten.mid(0, 5));

    d.ResizeFITSComments(1);
    d.CopyToCommentArray(QStringList{QString(100, 'c'), "short"});
    EXPECT_EQ(d.GetFITSComments(0), QString(80, 'c'));
    EXPECT_EQ(d.GetFITSComments(1), "short" + QString(75, ' '));

    d.ResizeFITSOther(3);
    // With bound 3, elements 0 and 1 take a and b, then reading a third line raises error 9. It is
    // shown in a box, and element 2 keeps its NULs.
    d.CopyToOtherArray(QStringList{"a", "b"});  // two lines short
    EXPECT_EQ(d.GetFITSOther(1), "b" + QString(79, ' '));
    EXPECT_EQ(d.GetFITSOther(2), nul80);
    EXPECT_EQ(boxes(), std::vector<QString>{
                           "KOR for Windows: CopyToOtherArray|Error number 9 occurred.Subscript out of range"});
}

TEST_F(DocTest, CopyOutIntoATooSmallArrayStopsWithTheBox) {
    mdiDoc& d = doc(create());
    d.ResizeFITSComments(4);
    d.CopyToCommentArray(QStringList{"0", "1", "2", "3", "4"});
    QStringList two(2);
    // Copy-out fills the two list elements, then stops with a box for error 9 at the third.
    d.CopyFromCommentArray(two);
    EXPECT_EQ(two, (QStringList{"0" + QString(79, ' '), "1" + QString(79, ' ')}));
    EXPECT_EQ(boxes(), std::vector<QString>{
                           "KOR for Windows: CopyFromCommentArray|Error number 9 occurred.Subscript out of range"});
}

TEST_F(DocTest, HeaderPopulateWithoutAFileRaises) {
    mdiDoc& d = doc(create());
    // With no FileName set, populating the header raises KorError.
    EXPECT_THROW(d.FITSHeaderPopulate(), KorError);
}
