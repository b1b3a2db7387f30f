// The memory manager's screen: searching the catalogue rebuilds the rows without decoding a
// single picture while each row's bubble still shows that cabinet's own picture, and the
// bank title stays clear of the mode buttons.
#include "support/ControllerFixture.h"

#include "device/CabinetRecord.h"
#include "files/FilterThread.h"
#include "screens/vanta/VantaImpulseManager.h"
#include "support/LabelText.h"
#include "support/RunUntil.h"
#include "ui/CorvaneInfoBubbleComp.h"

#include <map>

namespace
{
    juce::MemoryBlock pngOf (juce::Colour colour)
    {
        juce::Image image (juce::Image::RGB, 12, 8, true);
        image.clear (image.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    class VantaMemorySearch : public ControllerFixture
    {
    protected:
        void TearDown() override
        {
            screen.reset();
            auto& catalogue = getGlobalFilterThread();
            catalogue.stopAndReset (false);
            catalogue.clearLists();
            ControllerFixture::TearDown();
        }

        /** The catalogue filters on its own thread: on a loaded machine it can take seconds. */
        template <typename Condition>
        static bool pumpUntil (Condition condition)
        {
            return runUntil (condition, 20000, 5);
        }

        juce::StringArray rowNames() const
        {
            juce::StringArray names;

            for (const auto& row : screen->mLocalList.mRows)
                names.add (row.name);

            return names;
        }

        /** Opens the screen on a fresh controller at a UI scale, past its welcome window. */
        void openAtScale (float scale)
        {
            screen.reset();
            auto& controller = buildController();
            controller.mWelcomeMemoryManagerShown = 1;
            controller.mGuiSize = scale;
            screen = std::make_unique<VantaImpulseManager>();
        }

        std::unique_ptr<VantaImpulseManager> screen;
    };
}

TEST_F (VantaMemorySearch, RowsKeepTheirOwnPictureUndecodedThroughSearches)
{
    auto& controller = buildController();
    controller.mWelcomeMemoryManagerShown = 1;
    controller.mProductType = 3;

    // Catalogue order (by size) differs from the list's order (by name), and "Crimson" has no
    // picture of its own: the catalogue gives it the default one.
    struct Cabinet { const char* name; int size; juce::Colour colour; };
    const Cabinet cabinets[] = {
        { "Crimson 4x12", 0, {} },
        { "Blue 2x12", 1, juce::Colours::blue },
        { "Amber 1x12", 2, juce::Colours::orange },
    };

    juce::Array<CabinetRecord> records;

    for (const auto& c : cabinets)
    {
        CabinetRecord record;
        record.name = c.name;
        record.size = c.size;
        record.instrument = 0;

        if (! c.colour.isTransparent())
            record.pictureC = pngOf (c.colour);

        records.add (record);
    }

    auto& catalogue = getGlobalFilterThread();
    catalogue.setComputerCabinets (records);
    catalogue.startFiltering (0);
    ASSERT_TRUE (pumpUntil ([&] { return catalogue.getState() == FilterThread::finished; }));

    std::map<juce::String, juce::MemoryBlock> pictures;

    for (const auto& entry : catalogue.getMergedList())
        pictures[entry.name] = entry.picture;

    screen = std::make_unique<VantaImpulseManager>();
    screen->setBounds (0, 0, VantaImpulseManager::baseWidth, VantaImpulseManager::baseHeight);

    auto expectOwnPictures = [&]
    {
        for (const auto& row : screen->mLocalList.mRows)
        {
            SCOPED_TRACE (row.name);
            EXPECT_FALSE (row.image.isValid());
            ASSERT_NE (row.picture, nullptr);
            EXPECT_TRUE (*row.picture == pictures[row.name]);
        }
    };

    struct Step { const char* search; const char* rows; };
    const Step steps[] = {
        { "", "Amber 1x12, Blue 2x12, Crimson 4x12" },
        { "M", "Amber 1x12, Crimson 4x12" },
        { "blue", "Blue 2x12" },
        { "", "Amber 1x12, Blue 2x12, Crimson 4x12" },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String ("search \"") + step.search + "\"");
        screen->mSearchField.setText (step.search, true);
        EXPECT_TRUE (pumpUntil ([&] { return rowNames().joinIntoString (", ") == step.rows; }))
            << rowNames().joinIntoString (", ");
        expectOwnPictures();
    }

    // The bubble of the "Blue" row decodes that row's picture.
    screen->mLocalList.mRows.clear();
    screen->mLocalList.updateContent();
    screen->mSearchField.setText ("blue", true);
    ASSERT_TRUE (pumpUntil ([&] { return rowNames().joinIntoString (", ") == "Blue 2x12"; }));
    auto* line = screen->mLocalList.getComponentForRowNumber (0);
    ASSERT_NE (line, nullptr);
    screen->mLocalList.buttonClicked (dynamic_cast<juce::Button*> (line->getChildComponent (0)));
    ASSERT_NE (screen->mLocalList.mInfoBubble, nullptr);

    juce::Image canvas (juce::Image::ARGB, 400, 180, true);
    {
        juce::Graphics g (canvas);
        screen->mLocalList.mInfoBubble->paintContent (g, 400, 180);
    }

    EXPECT_EQ (canvas.getPixelAt (12, 9), juce::Colours::blue);
}

TEST_F (VantaMemorySearch, TheBankTitleStaysClearOfTheModeButtonsAtEveryScale)
{
    for (auto scale : { 0.5f, 0.75f, 1.0f })
    {
        SCOPED_TRACE (scale);
        openAtScale (scale);

        EXPECT_LE (labelTextRight (screen->mBankLabel), (float) screen->mModeButtons[0].getX());
        screen.reset();
    }
}

TEST_F (VantaMemorySearch, TheSearchFieldKeepsItsTextWholeAndClearOfItsNeighboursAtEveryScale)
{
    for (auto scale : { 0.5f, 0.75f, 1.0f })
    {
        SCOPED_TRACE (scale);
        openAtScale (scale);
        const auto& field = screen->mSearchField;
        ASSERT_TRUE (field.isEmpty());
        const auto pictureX = screen->mClearButton.getX();

        // The source toggles left of the field end before it.
        for (auto* toggle : { &screen->mCorvaneToggle, &screen->mComputerToggle })
            EXPECT_LT (toggle->getRight(), field.getX()) << toggle->getButtonText();

        // Typed text scrolls inside the field's viewport: it ends before the picture.
        auto* textArea = field.getChildComponent (0);
        ASSERT_NE (textArea, nullptr);
        EXPECT_LT (field.getX() + textArea->getRight(), pictureX);

        // The text starts at the top indent and is not cut at the field's lower edge.
        EXPECT_LE ((float) (field.getTopIndent() + field.getBorder().getTop()) + field.getFont().getHeight(),
                   (float) field.getHeight());

        // The "Search (Ctrl + F)" hint is drawn, and nothing of it under or right of the picture.
        juce::Image image (juce::Image::RGB, field.getWidth(), field.getHeight(), true);
        {
            juce::Graphics g (image);
            screen->mSearchField.paintEntireComponent (g, false);
        }

        auto hintIn = [&] (int x0, int x1)
        {
            int ink = 0;

            for (int y = 1; y < image.getHeight() - 1; ++y)
                for (int x = x0; x < x1; ++x)
                    ink += image.getPixelAt (x, y).getBrightness() < 0.8f ? 1 : 0;

            return ink;
        };

        const auto pictureInField = pictureX - field.getX();
        EXPECT_GT (hintIn (1, pictureInField), 0);
        EXPECT_EQ (hintIn (pictureInField - 1, field.getWidth() - 1), 0);
        screen.reset();
    }
}

TEST_F (VantaMemorySearch, AnEmptyCatalogueStillTitlesTheComputerList)
{
    auto& controller = buildController();
    controller.mWelcomeMemoryManagerShown = 1;
    ASSERT_NE (getGlobalFilterThread().getState(), FilterThread::finished);
    screen = std::make_unique<VantaImpulseManager>();
    EXPECT_TRUE (pumpUntil ([&] { return screen->mLocalLabel.getText() == "Local Veldmark cabinets : 0/0"; }))
        << screen->mLocalLabel.getText();
}
