#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

/** Records log lines for as long as it lives (installed as JUCE's current logger). */
class LogCapture : public juce::Logger
{
public:
    LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray lines() const
    {
        const std::lock_guard<std::mutex> g (lock);
        return recorded;
    }

    /** True when a line holds the text. */
    bool contains (const juce::String& text) const
    {
        for (const auto& line : lines())
            if (line.contains (text))
                return true;

        return false;
    }

    /** True when a line is exactly the text. */
    bool containsLine (const juce::String& line) const { return lines().contains (line); }

    int count (const juce::String& text) const
    {
        int n = 0;

        for (const auto& line : lines())
            n += line.contains (text) ? 1 : 0;

        return n;
    }

    void logMessage (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> g (lock);
        recorded.add (message);
    }

private:
    juce::Logger* previous = nullptr;
    mutable std::mutex lock;
    juce::StringArray recorded;
};
