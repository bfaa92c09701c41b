// What the reports for the observer organisations (AAVSO, CBA, VSS) share:
// their numbers always carry "." whatever the user's locale, since the files
// are read by the organisations' programs.
#pragma once
#include <QString>

#include "mmt/mmtreport.h"
#include "base/numberformat.h"

namespace OrgReport {

template <typename T>
QString Dot(T value, const char* picture) {
    return NumberFormat::Format(value, QLatin1String(picture), NumberFormat::DecimalPoint::Dot);
}

}  // namespace OrgReport
