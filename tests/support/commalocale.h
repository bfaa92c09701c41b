// A German user's decimal comma for a scope, restored on the way out.
// CommaLocale sets Qt's default locale, which every box text and number text
// of the program follows. CNumericLocale sets the C library's numeric locale,
// as Qt does from LANG when the program starts; it needs de_DE.UTF-8, which
// scripts/install-deps.sh makes with localedef.
#pragma once
#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <cstdio>
#include <string>

class CommaLocale {
public:
    CommaLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~CommaLocale() { QLocale::setDefault(previous_); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

private:
    QLocale previous_;
};

class CNumericLocale {
public:
    explicit CNumericLocale(const char* name = "de_DE.UTF-8") : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
        set_ = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~CNumericLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

    // Fails the test when the locale is not installed, naming the step that
    // installs it.
    ::testing::AssertionResult set() const {
        if (!set_)
            return ::testing::AssertionFailure()
                   << "setlocale(LC_NUMERIC, \"de_DE.UTF-8\") failed: the locale is not installed. "
                      "scripts/install-deps.sh makes it (localedef -i de_DE -f UTF-8 de_DE.UTF-8).";
        char text[8];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        if (std::string(text) != "1,5")
            return ::testing::AssertionFailure() << "the locale writes 1.5 as " << text << ", not 1,5";
        return ::testing::AssertionSuccess();
    }

private:
    std::string previous_;
    bool set_ = false;
};
