#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Selects exactly these files in a tree-view file browser once its folder listing (made on the
    browser's own thread) shows them; false when they are not all listed within the time. */
inline bool selectInBrowser (juce::FileBrowserComponent& browser, const juce::Array<juce::File>& files, int timeoutMs = 4000)
{
    auto* tree = dynamic_cast<juce::FileTreeComponent*> (browser.getDisplayComponent());

    if (tree == nullptr)
        return false;

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < end)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        tree->clearSelectedItems();
        int found = 0;

        // A tree item's identifier ends with its file's path, slashes escaped.
        for (auto& file : files)
            for (int r = 0; r < tree->getNumRowsInTree(); ++r)
                if (auto* item = tree->getItemOnRow (r);
                    item != nullptr && item->getItemIdentifierString().endsWith (file.getFullPathName().replace ("/", "\\")))
                {
                    item->setSelected (true, false);
                    ++found;
                }

        if (found == files.size() && browser.getNumSelectedFiles() == files.size())
            return true;
    }

    return false;
}
