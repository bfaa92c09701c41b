// DataLogger::DataLog: the one way code appends to the data log. It loads
// and shows the log window as needed (a minimised log stays minimised) and
// copes with a full log by asking the user to save it.
//
// Heading rule for report writers: write a heading only when the log's last
// heading was not yours, then record yourself:
//     if (DataLogger::HeadingNeeded(ttMyTool)) DataLogger::DataLog("\r\nMy Tool\r\n");
//     DataLogger::HeadingWritten(ttMyTool, currentDoc);
// The window resets the record when it loads, so the first report after the
// log was (re)opened always carries its heading.
#pragma once
#include <QString>
#include <cstdint>

namespace DataLogger {

void DataLog(const QString& text);

// True when the last heading was written by another tool (or, with doc, for
// another document). Reading the record loads the log window.
bool HeadingNeeded(int32_t tool);
bool HeadingNeeded(int32_t tool, int16_t doc);
// True when the last heading named another document, whatever the tool.
bool DocumentHeadingNeeded(int16_t doc);
void HeadingWritten(int32_t tool, int16_t doc);

}  // namespace DataLogger
