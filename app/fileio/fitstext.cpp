#include "fileio/fitstext.h"

#include <QStringList>

#include "base/numberformat.h"
#include "base/stringops.h"

namespace KOR {
bool BatchRunning = false;
bool HeaderHasObserver = false;
bool HeaderHasInstrument = false;
}  // namespace KOR

namespace FileIO::text {

double FieldTextToDouble(const QString& card) {
    QString v = StringOps::TextBeforeSlash(card.right(70));
    int comma = v.indexOf(QLatin1Char(','));
    if (comma >= 0 && !v.contains(QLatin1Char('.'))) v[comma] = QLatin1Char('.');
    return NumberFormat::Val(v);
}

float FieldTextToSingle(const QString& card) { return float(FieldTextToDouble(card)); }

}  // namespace FileIO::text
