#pragma once

/** Waits in tests that give the program time to act (draw a menu, resize a window) are sized for
    an ordinary build; a sanitizer build runs the program several times slower, so they grow with
    it. The build sets the factor (tests/CMakeLists.txt), and each test's time-out grows by the
    same: a wait that gives up and says what it waited for comes before the test is ended. */
namespace TestTimeScale
{
    constexpr int slowdown = CORVANE_TEST_TIME_SCALE;

    constexpr int ms (int ordinaryBuildMs) { return ordinaryBuildMs * slowdown; }
}
