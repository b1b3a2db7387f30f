// The store's preview download, the rating stars and the vote, the store buttons and the
// store's share of each timer tick.

#include "screens/store/StoreScreen.h"

#include "device/MainTraitement.h"
#include "files/FilterThread.h"
#include "screens/store/StoreServices.h"
#include "ui/CorvaneAlertWindow.h"
#include "ui/DialogRunner.h"
#include "usb/USBThread.h"

namespace
{
    // A missing write thread counts as idle, so callers needn't test for null themselves.
    bool writerBusy()
    {
        const auto* writer = findUsbWriteThread();
        return writer != nullptr && writer->isTransferBusy();
    }

    /** Centred over the store as every other prompt is over its screen. */
    void showBox (juce::Component& store, const juce::String& title, const juce::String& message)
    {
        CorvaneAlertWindow window (title, message, 0);
        window.centreAroundComponent (&store, window.getWidth(), window.getHeight());
        DialogRunner::runModal (window);
    }
}

// The match is by name, not id. The empty-name test keeps a blank item from matching a controller
// whose own preview name is empty.
bool StoreScreen::isPreviewCabinet (const VendoryItem& item) const
{
    return mController != nullptr && item.name.isNotEmpty() && mController->getPreviewCabinetName() == item.name;
}

// Marks the cabinet as the pending preview, then starts the download. Completion comes back
// through downloadFinished(), and storeTick() copies the progress meanwhile. Items without a
// positive id are ignored.
void StoreScreen::startPreviewDownload (const VendoryItem& item)
{
    if (item.id <= 0 || mController == nullptr || mPreviewDownload == nullptr)
        return;

    if (isPreviewCabinet (item))
    {
        // Already the preview, so nothing is fetched: both progress values go straight to 1.0, the
        // finished state, and no connection is needed.
        mPreviewDownload->mProgress = 1.0;
        mDownloadProgress = 1.0;
        return;
    }

    if (! StoreServices::checkConnection (this))
        return;

    mDownloadProgress = 0.0;
    // Kept because the user may open another cabinet's page before the download ends; the failure
    // message must still name this one.
    mPendingPreviewName = item.name;

    // The store's preview entry names the cabinet before the download can end, so its arrival is
    // taken for this screen's preview; the browser's entry when it lists the cabinet.
    auto& entry = mController->mCabinetInfos[1];
    entry.reset();
    entry.name = item.name;
    entry.flag = 1;
    entry.source = CabinetInfo::sourceOnline;
    entry.storeValue = item.id;

    // The fields set above are the fallback. The first listed entry with the same store id
    // replaces the whole entry, not just its name.
    for (const auto& listed : getGlobalFilterThread().getFilteredList())
    {
        if (listed.storeValue == item.id)
        {
            entry = listed;
            break;
        }
    }

    StoreServices::startPreviewDownload (item.name);

    // Restarting a running JUCE timer would reset its countdown, so repeated clicks leave it
    // alone.
    if (! mDownloadButton->isTimerRunning())
        mDownloadButton->startTimer (50);
}

void StoreScreen::downloadFinished()
{
    // On the download thread: the screen's work waits for the message thread.
    const bool succeeded = mPreviewDownload != nullptr && mPreviewDownload->isSuccessful();
    juce::Component::SafePointer<StoreScreen> screen (this);

    // The result is captured by value here, and the screen only through a SafePointer: if the
    // screen is deleted before the message runs, the pointer reads null and the result is dropped.
    juce::MessageManager::callAsync ([screen, succeeded]
    {
        if (screen != nullptr)
            screen->previewDownloadEnded (succeeded);
    });
}

void StoreScreen::previewDownloadEnded (bool succeeded)
{
    // Read once more here because storeTick() copies progress only while the thread runs, so the
    // last value could otherwise be missed.
    mDownloadProgress = mPreviewDownload != nullptr ? mPreviewDownload->mProgress.load() : 0.0;

    if (! succeeded)
    {
        // The cabinet is not the preview until its download succeeded, so a retry downloads it again.
        mWaitLabel->setVisible (false);
        mWaitIcon->setVisible (false);
        mDownloadProgress = 0.0;
        mDownloadButton->stopTimer();
        // The stopped timer won't fire again, so its callback is run once by hand, after
        // mDownloadProgress has gone back to 0.
        mDownloadButton->timerCallback();
        mCabList->repaint();
        showBox (*this, "Error!", "The cabinet \"" + mPendingPreviewName + "\" could not be downloaded.\n Try again later.");
        return;
    }

    // A successful download may be followed by a transfer to the unit; while the writer is busy
    // the label stays up with the loading text.
    if (writerBusy())
    {
        mWaitLabel->setText ("Loading cabinet...", juce::dontSendNotification);
        mWaitLabel->setVisible (true);
    }
    else
    {
        mWaitIcon->setVisible (false);
        mWaitLabel->setVisible (false);
    }

    previewLoaded();

    // An index of -1 means the list page is showing, so its rows are refreshed; otherwise the
    // cabinet page's own button is brought to its final state.
    if (mPageIndex == -1)
    {
        mCabList->updateContent();
        mCabList->repaint();
    }
    else
    {
        mDownloadButton->stopTimer();
        mDownloadButton->timerCallback();
    }
}

//==============================================================================
void StoreScreen::updateStarHover (juce::Component* over, juce::Point<int> p)
{
    // Changes the given star and those after it; lower stars keep their state.
    auto show = [this] (int fromStar, bool visible)
    {
        for (size_t i = (size_t) fromStar; i < mStars.size(); ++i)
            mStars[i]->setVisible (visible);
    };

    // Hover stars appear only on a cabinet page whose item is still unrated.
    if (mPageItem.rated || mPageIndex == -1)
    {
        show (0, false);
        return;
    }

    // A hidden component gets no mouse events, so a star reached here is already lit and only the
    // later ones need hiding. Between or before lit stars the position test below decides.
    if (const int star = getStarIndex (over); star >= 0)
    {
        show (star + 1, false);
        return;
    }

    if (over != this)
        return;

    // The band over the five stars; the KR family gives it as fixed numbers.
    auto left = mStars[0]->getX(), right = mStars[4]->getRight(), top = mStars[0]->getY(), bottom = mStars[4]->getBottom();

    if (mLayout.krFamily)
    {
        left = scaled (mLayout.hoverLeft);
        right = scaled (mLayout.hoverRight);
        top = scaled (mLayout.hoverTop);
        bottom = scaled (mLayout.hoverBottom);
    }

    if (mScale <= 0.0f || p.x <= left || p.x >= right || p.y <= top || p.y >= bottom)
    {
        show (0, false);
        return;
    }

    mStars[0]->setVisible (true);

    // Lights stars from the left until one starts at or beyond the pointer. With left edges at 10,
    // 40, 70, 100 and 130, x = 75 passes 40 and 70 but not 100, so three stars stay lit.
    for (size_t k = 1; k < mStars.size(); ++k)
    {
        const int threshold = mLayout.krFamily ? scaled (mLayout.starX[k]) : mStars[k]->getX();

        if (p.x <= threshold)
        {
            show ((int) k, false);
            return;
        }

        mStars[k]->setVisible (true);
    }
}

// Refuses an item that is already rated or has no valid id, and a second vote while one is
// pending. The connection check comes last, so it runs only when the vote could otherwise go
// ahead.
void StoreScreen::vote (int value)
{
    if (mPageItem.rated || mPageItem.id <= 0 || mVoteRunning || ! StoreServices::checkConnection (this))
        return;

    // The request runs on a worker so the window keeps answering; its reply comes back here.
    mVoteRunning = true;
    // Copied because mPageItem may hold another cabinet by the time the reply arrives.
    const int itemId = mPageItem.id;
    juce::Component::SafePointer<StoreScreen> screen (this);

    juce::Thread::launch ([screen, itemId, value]
    {
        const auto reply = StoreServices::sendVote (itemId, value);

        juce::MessageManager::callAsync ([screen, itemId, reply]
        {
            // Stored before the screen is tested, so a registered vote is kept even if the screen
            // has closed meanwhile.
            if (reply.kind == VendoryStore::VoteReply::registered)
                StoreServices::storeVoteResult (itemId, reply);

            if (screen != nullptr)
                screen->finishVote (itemId, (int) reply.kind, reply.rated, reply.rating);
        });
    });
}

void StoreScreen::finishVote (int itemId, int kind, bool rated, int rating)
{
    // Cleared for every kind of reply, failures included; otherwise no further vote could be sent
    // from this screen.
    mVoteRunning = false;

    switch (kind)
    {
        case VendoryStore::VoteReply::failed:
            showBox (*this, "Error!", "An error occurred.\n Try again later.");
            break;

        case VendoryStore::VoteReply::registered:
            // The page item and the shown list hold separate copies, so both are updated. The id
            // test leaves the page alone if the user has moved to another cabinet.
            for (auto* item : { &mPageItem })
                if (item->id == itemId)
                {
                    item->rated = rated;
                    item->rating = rating;
                }

            for (auto& item : mLists.shown)
                if (item.id == itemId)
                {
                    item.rated = rated;
                    item.rating = rating;
                }

            if (rated)
                for (auto& star : mStars)
                    star->setVisible (false);

            repaintScaled (mLayout.pageArea);
            showBox (*this, "Thank you", "Your rating has been registered.");
            break;

        default:
            break;
    }
}

//==============================================================================
void StoreScreen::handleStoreInfos()
{
    // Worker threads must not touch components, so this only sets an atomic flag.
    mCatalogueFinished = true;
}

// Returns false for a button that isn't the store's, so the caller can handle it.
bool StoreScreen::handleStoreButton (juce::Button* button)
{
    if (button == mDownloadButton.get())       startPreviewDownload (mPageItem);
    else if (button == mAddButton.get())       addToCart (mPageItem);
    else if (button == mAddPackButton.get())   addPack();
    else if (button == mEmptyCartButton.get()) emptyCart();
    else if (button == mCheckOutButton.get())  checkOut();
    else if (button == mBackButton.get())      showCabinetPage (-1, true);
    else if (button == mNextButton.get())      showNextCabinet (1);
    else if (button == mPreviousButton.get())  showNextCabinet (-1);
    else return button == mDiscountHelpButton.get();

    return true;
}

void StoreScreen::storeTick()
{
    showPendingWelcome();

    const double progress = mPreviewDownload != nullptr ? mPreviewDownload->mProgress.load() : 0.0;
    const bool downloading = mPreviewDownload != nullptr && mPreviewDownload->isThreadRunning();

    // Copied only while the thread runs, so that a value set at the end, such as the 0.0 after a
    // failure, isn't overwritten by the next tick.
    if (downloading)
        mDownloadProgress = progress;

    if (downloading && progress < 1.0 && mPageIndex == -1)
    {
        mCabList->updateContent();
        mCabList->repaint();
    }

    if (mCategoriesChanged && mCategoryList != nullptr && mCabList != nullptr)
    {
        // Cleared before the refresh, so a change arriving during it raises the flag again and is
        // handled on the next tick.
        mCategoriesChanged = false;
        refreshCategoryView();
    }

    // "Connecting to server..." stays until the download's end takes it away.
    const bool busy = writerBusy();

    // The label's text doubles as state: the last branch here and showLoadProgress() compare it
    // literally, so a changed wording must be changed in each place.
    if (downloading && progress > 0.0 && progress < 1.0)
    {
        mWaitLabel->setText ("Connecting to server...", juce::dontSendNotification);
        mWaitLabel->setVisible (true);
        mWaitIcon->setVisible (true);
    }
    else if (busy && ! mWaitIcon->isVisible())
    {
        mWaitLabel->setText ("Loading cabinet...", juce::dontSendNotification);
        mWaitLabel->setVisible (true);
    }
    else if (mWaitLabel->getText() != "Connecting to server...")
    {
        mWaitIcon->setVisible (false);
        mWaitLabel->setVisible (false);
    }

    // Runs last because it reads the label's visibility and text as just settled above.
    showLoadProgress (busy);
}

void StoreScreen::showLoadProgress (bool busy)
{
    // While the cabinet goes to the unit: how far it is and how long it should still take.
    const auto* writer = findUsbWriteThread();
    const float ratio = writer != nullptr ? writer->getProgress() : 0.0f;
    const bool loading = busy && mWaitLabel->isVisible() && mWaitLabel->getText() == "Loading cabinet...";

    if (! loading)
    {
        // Zero means no load is being timed, so the next load starts its own clock.
        mLoadStartMs = 0;
        mWaitProgress->setVisible (false);
        return;
    }

    const auto now = juce::Time::getMillisecondCounter();

    if (mLoadStartMs == 0)
        mLoadStartMs = now;

    juce::String text (juce::roundToInt (ratio * 100.0f));
    text << " %";

    // No estimate in the first 2 %, where the ratio is too small to divide by sensibly, nor at 100
    // %, where nothing is left.
    if (ratio > 0.02f && ratio < 1.0f)
    {
        const double elapsedS = (double) (now - mLoadStartMs) / 1000.0;
        // Assumes a steady rate: 5 s elapsed at a ratio of 0.25 gives 5 * 0.75 / 0.25, shown as
        // "25 % - 15 s left".
        text << " - " << juce::roundToInt (elapsedS * (1.0 - ratio) / ratio) << " s left";
    }

    mWaitProgress->setText (text, juce::dontSendNotification);
    mWaitProgress->setVisible (true);
}

void StoreScreen::mouseMove (const juce::MouseEvent& e)
{
    // The event may come from a child such as a star, so its position is converted to this
    // screen's coordinates, which the band test uses.
    updateStarHover (e.eventComponent, e.getEventRelativeTo (this).getPosition());
}

void StoreScreen::mouseUp (const juce::MouseEvent& e)
{
    // Star indexes start at 0 and votes at 1, so the third star, index 2, sends 3.
    if (const int star = getStarIndex (e.eventComponent); star >= 0)
        vote (star + 1);
}
