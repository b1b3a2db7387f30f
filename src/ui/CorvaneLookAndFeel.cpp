#include "ui/CorvaneLookAndFeel.h"

namespace
{
    std::unique_ptr<CorvaneLookAndFeel> lookAndFeelInstance;
}

CorvaneLookAndFeel::CorvaneLookAndFeel() = default;
CorvaneLookAndFeel::~CorvaneLookAndFeel() = default;

CorvaneLookAndFeel& CorvaneLookAndFeel::getInstance()
{
    if (lookAndFeelInstance == nullptr)
        lookAndFeelInstance = std::make_unique<CorvaneLookAndFeel>();

    return *lookAndFeelInstance;
}

void CorvaneLookAndFeel::deleteInstance()
{
    if (lookAndFeelInstance != nullptr
        && &juce::LookAndFeel::getDefaultLookAndFeel() == lookAndFeelInstance.get())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    lookAndFeelInstance.reset();
}
