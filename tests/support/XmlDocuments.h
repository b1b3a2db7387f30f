#pragma once

#include <string>

/** Where a test document's root element starts: after the declaration, comments and document type. */
inline size_t rootStart (const std::string& document)
{
    for (size_t at = document.find ('<'); at != std::string::npos; at = document.find ('<', at + 1))
        if (document.compare (at, 2, "<?") != 0 && document.compare (at, 2, "<!") != 0)
            return at;

    return 0;
}
