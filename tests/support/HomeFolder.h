#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

/** HOME names this folder (created) for as long as the object lives: a name taken for a path
    from the home folder lands where a test can see it, never in the user's own. */
class HomeFolder
{
public:
    explicit HomeFolder (const juce::File& f) : folder (f)
    {
        if (const char* home = std::getenv ("HOME"))
        {
            previous = home;
            hadPrevious = true;
        }

        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~HomeFolder()
    {
        if (hadPrevious)
            ::setenv ("HOME", previous.c_str(), 1);
        else
            ::unsetenv ("HOME");
    }

    const juce::File& getFolder() const noexcept { return folder; }

private:
    juce::File folder;
    std::string previous;
    bool hadPrevious = false;
};
