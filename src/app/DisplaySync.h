#pragma once

/** Returns once the display server has carried out every request the program has made so far
    (a window hidden, say). The display library keeps requests in its buffer until the message
    loop next reads from the display: a window hidden just before a long wait outside the loop
    would stay on the screen for all of it. Message thread. */
void syncWithDisplay();
