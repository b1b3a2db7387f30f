#pragma once

/** Waits in tests that give the program time to act (draw a menu, resize a window) are sized for
    an ordinary build; a sanitizer build runs the program several times slower, so they grow with it. */
namespace TestTimeScale
{
   #if defined (__SANITIZE_THREAD__) || defined (__SANITIZE_ADDRESS__)
    constexpr int slowdown = 6;
   #else
    constexpr int slowdown = 1;
   #endif

    constexpr int ms (int ordinaryBuildMs) { return ordinaryBuildMs * slowdown; }
}
