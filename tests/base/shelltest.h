// Shared pieces of the shell helper tests.
#pragma once
#include <QLocale>

#include "errorof.h"

// Forces the user's number locale for a test: a point locale (English, group
// ",") or a comma locale (German, group "."), and puts the previous one back.

enum class Sep { Point, Comma };

class LocaleScope {
public:
    explicit LocaleScope(Sep s) : previous_(QLocale()) {
        QLocale::setDefault(s == Sep::Point ? QLocale(QLocale::English, QLocale::UnitedStates)
                                            : QLocale(QLocale::German, QLocale::Germany));
    }
    ~LocaleScope() { QLocale::setDefault(previous_); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    QLocale previous_;
};

inline const char* sepName(Sep s) { return s == Sep::Point ? "point" : "comma"; }
