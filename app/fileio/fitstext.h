// Helpers of the FITS reader beside StringOps: the card value and the
// program-wide flags it consults. The flags stand in for the KOR members of
// the same names until those are built. The card reader never fails, so a
// value that is no number does not refuse a whole header.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "settings/startup.h"  // KOR::AssumeCamera

namespace KOR {
extern bool BatchRunning;          // a batch run shows no CFITSIO error
extern bool HeaderHasObserver;     // the last camera header named an observer
extern bool HeaderHasInstrument;   // ... or an instrument

// KOR::BatchRunning for the span of a run, back on every way out.
class BatchRunningGuard {
public:
    BatchRunningGuard() : was_(BatchRunning) { BatchRunning = true; }
    ~BatchRunningGuard() { BatchRunning = was_; }
    BatchRunningGuard(const BatchRunningGuard&) = delete;
    BatchRunningGuard& operator=(const BatchRunningGuard&) = delete;

private:
    bool was_;
};
}  // namespace KOR

namespace FileIO::text {

// A card's value as a number: the last 70 characters cut before "/", either
// "." or "," as the decimal point; a 32-bit float, 0 when it is no number.
float FieldTextToSingle(const QString& card);
// The same value as a 64-bit number: the plate solution's cards carry more
// digits than a float holds.
double FieldTextToDouble(const QString& card);

}  // namespace FileIO::text

namespace FileIO::text {

// A quoted card value as FITS reads it: the value (columns 11-80) opens with
// an apostrophe after any blanks; the text runs to the next single
// apostrophe, two apostrophes standing for one and a "/" being text; its
// trailing blanks are dropped. A value with no closing apostrophe runs to the
// end of the card. Nothing when the value is not quoted, and then callers
// keep their own reading. end, when given, becomes the index in the card
// just past the closing apostrophe, -1 when there is none.
std::optional<QString> QuotedText(const QString& card, qsizetype* end = nullptr);

// A card whose quoted text ends in "&": the string goes on in CONTINUE cards
// (FITS long-string convention). CONTINUE cards themselves count.
bool OpensLongString(const QString& card);
bool IsContinueCard(const QString& card);

// The cards of a text value: KEYWORD= 'text' with apostrophes doubled and the
// text padded inside the quotes to minWidth; a text longer than one card
// goes on in CONTINUE cards, each but the last ending in "&", a doubled
// apostrophe never split between two cards.
QStringList StringCards(const QString& keyword, const QString& text, int minWidth);

// Cards taken in order and grouped: a card with a string that goes on keeps
// the CONTINUE cards that carry it on. A CONTINUE card no string asked for
// stands alone in a group marked orphan: written after another card, a
// reader would take it into that card's value.
struct CardGroup {
    QStringList cards;
    bool orphan = false;
};
std::vector<CardGroup> GroupLongStrings(const QStringList& cards);

// The value as fixed-point text with "." and the fewest decimals, at least
// minDecimals, that read back as the same 32-bit float; values that need an
// exponent to fit in 20 columns get one.
QString FloatText(double value, int minDecimals);

}  // namespace FileIO::text
