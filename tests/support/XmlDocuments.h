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

/** The text count times over. */
inline std::string repeated (const std::string& text, int count)
{
    std::string result;
    result.reserve (text.size() * (size_t) count);

    for (int i = 0; i < count; ++i)
        result += text;

    return result;
}
