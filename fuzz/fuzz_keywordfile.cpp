// Keyword-card files (80-byte records ending with END): the parser, its
// lookups and dump, and the Magnitude Measurement Tool's open of a file of
// one kind (FILETYPE check).
#include "fileio/clsheaderparser.h"
#include "fuzzsupport.h"
#include "mmt/keywordfile.h"
#include "mmt/stardata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString p = fuzz::writeInput("k.txt", data, size);
    fuzz::ui().calls.clear();
    clsHeaderParser cards;
    if (cards.OpenDataFile(p)) {
        QString value, dump;
        for (const char* k : {"FILETYPE", "CODE", "LATITUDE", "S001F01M", "", "E"}) (void)cards.FindKeyword(k, value);
        (void)cards.DataArrayDump(dump);
        (void)cards.AppendKeyword("NEWKEY", "value", "comment");
    }
    clsHeaderParser again;
    (void)MMTKeywordFile::Open(again, p, MMTStarData::FileKind());
    return 0;
}
