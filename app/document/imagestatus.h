// The texts of the Image Status report on one document: the five tab texts,
// the caption label and the statistics summary for the data log. Built from
// the document's fields as they stand (the window recomputes the statistics
// first). Every line ends with CR LF except where noted.
#pragma once
#include <QString>
#include <cstdint>

class mdiDoc;

namespace ImageStatus {

struct Report {
    QString Name;       // lblName: the caption
    QString Statistics; // lblImageStats
    QString Document;   // txtDocSpecs
    QString Display;    // lblDisplay
    QString Camera;     // lblImageSize
    QString Header;     // txtHistory: header cards, then the history
    QString DataLog;    // the summary appended to the data log
};

// A flag as the reports write it: "True" or "False".
inline QString Truth(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// The type's name: "Greyscale", "Color", the Bayer name given, or "Unclassified".
QString TypeName(int32_t imageType, const QString& bayerName);

Report Build(const mdiDoc& d);

}  // namespace ImageStatus
