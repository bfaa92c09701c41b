/*
 * Checks that BusyGuard sets KOR::Busy while alive and restores the value it found, through nested
 * guards and through an exception.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/busy.h"

TEST(Busy, GuardRestoresThePreviousValueOnEveryWayOut) {
    KOR::Busy = false;
    try {
        KOR::BusyGuard g;
        EXPECT_TRUE(KOR::Busy);
        {
            // The inner guard finds Busy already true and restores true, so the outer scope stays
            // busy.
            KOR::BusyGuard inner;
        }
        EXPECT_TRUE(KOR::Busy);
        throw std::runtime_error("x");
    } catch (...) {
    }
    EXPECT_FALSE(KOR::Busy);
}
