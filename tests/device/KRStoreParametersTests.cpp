/*
 * Pins the pure mapping functions between store parameters and the unit, without a controller.
 * Reads choose a mirror entry from number, selector and screen, percent values pass through a
 * 0..127 scale in both directions, and sends become either a parameter of one instance or a
 * message with a command. Each table row is checked by itself, so a failure names the number that
 * broke.
 */
#include "device/KRStoreParameters.h"

#include <gtest/gtest.h>

TEST (KRStoreParametersTests, ReadsAddressInstanceBOnlyBelowTheSetupParameters)
{
    // Selector 0 follows the screen, 1 means instance A and 2 instance B. B lies 39 entries
    // higher, so 11 reads 50 and 77 reads 116, while from 78 on the number stays as it is.
    struct Case { int number; int selector; bool screenOnB; int entry; };
    const Case cases[] = {
        { 11, 0, false, 11 }, { 11, 0, true, 50 }, { 11, 1, true, 11 }, { 11, 2, false, 50 },
        { 40, 2, false, 79 }, { 77, 0, true, 116 },
        { 78, 0, true, 78 }, { 93, 0, true, 93 }, { 93, 2, false, 93 },   // not entry 132
    };

    for (const auto& c : cases)
        EXPECT_EQ (KRStoreParameters::mirrorEntry (c.number, c.selector, c.screenOnB), c.entry)
            << c.number << " selector " << c.selector;
}

TEST (KRStoreParametersTests, PercentParametersConvertBothWays)
{
    EXPECT_EQ (KRStoreParameters::readTable (0), 0);
    EXPECT_EQ (KRStoreParameters::readTable (127), 100);
    EXPECT_EQ (KRStoreParameters::readTable (64), 50);     // 50.39
    EXPECT_EQ (KRStoreParameters::readTable (300), 100);
    EXPECT_EQ (KRStoreParameters::sendTable (50), 64);     // 63.5 goes up
    EXPECT_EQ (KRStoreParameters::sendTable (100), 127);

    EXPECT_FLOAT_EQ (KRStoreParameters::convertRead (11, 127.0f), 100.0f);
    EXPECT_FLOAT_EQ (KRStoreParameters::convertRead (37, 64.7f), 100.0f);
    EXPECT_FLOAT_EQ (KRStoreParameters::convertRead (3, 64.0f), 64.0f);
}

TEST (KRStoreParametersTests, SendsBecomeParametersOfTheRightInstanceOrRequests)
{
    // For rows that are no message the command must be 0. Values are cut, not rounded: 80.7 is
    // sent as 80.
    struct Case { int number; float value; int selector; bool screenOnB; bool message; int sent; int value_; int command; };
    const Case cases[] = {
        { 11, 50.0f, 0, true, false, 50, 64, 0 },      // distance on B
        { 36, 80.7f, 1, true, false, 36, 80, 0 },      // Shift: explicitly A
        { 36, 80.0f, 2, false, false, 75, 80, 0 },
        { 4, 100.0f, 0, false, false, 4, 127, 0 },
        { 37, 50.0f, 0, false, false, 37, 64, 0 },
        { 40, 3.0f, 2, false, false, 40, 3, 0 },       // 39 and above: unchanged
        { 93, 12.0f, 0, true, true, 93, 12, 101 },
        { 96, 1.0f, 2, false, true, 96, 1, 116 },
    };

    for (const auto& c : cases)
    {
        const auto send = KRStoreParameters::mapSend (c.number, c.value, c.selector, c.screenOnB);
        EXPECT_EQ (send.isMessage, c.message) << c.number;
        EXPECT_EQ (send.number, c.sent) << c.number;
        EXPECT_EQ (send.value, c.value_) << c.number;
        EXPECT_EQ ((int) send.command, c.command) << c.number;
    }

    EXPECT_TRUE (KRStoreParameters::clearsBothInstances (17));
    EXPECT_FALSE (KRStoreParameters::clearsBothInstances (18));
}
