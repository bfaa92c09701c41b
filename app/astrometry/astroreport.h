// The report data dialog's program-wide values and the pieces of the Minor
// Planet Center's observation line that the dialog and the writer share.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

namespace KOR {
extern int32_t MPCNumber;       // minor planet or periodic comet number; 0 none
extern QString MPCDesignation;  // provisional designation, at most 7 characters
extern QString MPCFlag;         // "*" or blank (minor planet); orbit letter (comet)
}  // namespace KOR

namespace Astrometry::MPC {
// The lists of the dialog's drop-downs and the letters written for them.
const QStringList& Note1Texts();
const QStringList& Note2Texts();
const QStringList& OrbitTexts();
QChar Note1Letter(int32_t index);  // blank outside the list
QChar Note2Letter(int32_t index);
QChar OrbitLetter(int32_t index);
// Columns 1-5 of a minor planet number: "00433", packed from 100,000
// ("A0000", "~0000"); empty when the number has no form (negative or above
// 15,396,335). 0 gives five blanks.
QString PackedNumber(int64_t n);
// A number box's check: its leading number clamped to [lower, upper]; the
// box text replaced by the limit's text when beyond.
int16_t ClampBox(QString& text, int32_t lower, int32_t upper);
// The observatory code box: "7" -> "007", "g96" -> "G96", "XXX"; three
// blanks for anything else.
QString ObservatoryCode(const QString& text);
}  // namespace Astrometry::MPC
