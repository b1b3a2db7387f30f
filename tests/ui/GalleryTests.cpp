/*
 * Runs a separate program that writes PNG pictures into a folder, then checks from its exit code
 * and the files alone that each picture loads and is not one flat colour.
 */
#include "support/TestDataDir.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

TEST (Gallery, RendersEveryPageAtEachScale)
{
    TestDataDir dataDir;
    const auto folder = dataDir.getFolder().getChildFile ("gallery");

    juce::ChildProcess gallery;
    ASSERT_TRUE (gallery.start (juce::StringArray { CORVANE_GALLERY_PATH, folder.getFullPathName() }));
    // Reading to the end comes before the wait, so a child with much to say cannot stall on a full
    // pipe.
    const auto output = gallery.readAllProcessOutput();
    ASSERT_TRUE (gallery.waitForProcessToFinish (60000));
    ASSERT_EQ (gallery.getExitCode(), 0u) << output;

    const auto pictures = folder.findChildFiles (juce::File::findFiles, false, "*.png");
    ASSERT_GE (pictures.size(), 3);
    // Each page comes at three scales: 3 pages give 9 pictures, while 10 would mean a page lacks a
    // scale.
    EXPECT_EQ (pictures.size() % 3, 0);

    for (const auto& file : pictures)
    {
        const auto image = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (image.isValid()) << file.getFileName();

        const auto corner = image.getPixelAt (0, 0);
        bool varied = false;

        for (int y = 0; y < image.getHeight() && ! varied; y += 3)
            for (int x = 0; x < image.getWidth() && ! varied; x += 3)
                varied = image.getPixelAt (x, y) != corner;

        EXPECT_TRUE (varied) << file.getFileName() << " is blank";
    }

    for (const auto* scale : { "-50.png", "-75.png", "-100.png" })
        EXPECT_TRUE (folder.getChildFile (juce::String ("meters") + scale).existsAsFile()) << scale;
}
