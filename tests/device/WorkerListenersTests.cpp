#include <gtest/gtest.h>

#include "device/WorkerListeners.h"
#include "files/FilterThread.h"
#include "web/ConnectThread.h"
#include "web/DownloadThread.h"
#include "web/DownloadUpdateThread.h"
#include "web/InternetInfosThread.h"

#include <functional>
#include <thread>

namespace
{
    /** Listens to every worker; its call holds until released, then touches the listener, as
        a screen's handler touches its screen. A call that goes on after the remover has let
        go of the listener (and would have destroyed it) is recorded. */
    struct HeldListener : FilterThread::Listener,
                          DownloadThread::Listener,
                          DownloadUpdateThread::Listener,
                          InternetInfosThread::Listener,
                          ConnectThread::Listener
    {
        void filterThreadFinished (FilterThread*) override { called(); }
        void downloadFinished() override { called(); }
        void handleStoreInfos() override { called(); }
        void connectThreadFinished (int) override { called(); }

        void called()
        {
            entered.signal();
            release.wait (10000);
            usedAfterRemoval = removed.load();
        }

        juce::WaitableEvent entered, release;
        std::atomic<bool> removed { false }, usedAfterRemoval { false };
    };

    /** Removes the held listener on another thread while its call is in flight: the removal
        must wait for the call, and the call must not outlive the removal. */
    void removeDuringCall (HeldListener& listener, const std::function<void()>& remove)
    {
        ASSERT_TRUE (listener.entered.wait (10000));

        juce::WaitableEvent removalReturned;
        std::thread remover ([&]
        {
            remove();
            listener.removed = true;
            removalReturned.signal();
        });

        // Bounded: under the fault the removal returns at once, with the call still running.
        EXPECT_FALSE (removalReturned.wait (100)) << "removed while its call was in flight";
        listener.release.signal();
        remover.join();
        EXPECT_FALSE (listener.usedAfterRemoval.load());
    }
}

TEST (WorkerListenersTest, RemovingWaitsForTheCallInFlightOfEveryWorker)
{
    struct Case
    {
        const char* worker;
        std::function<void (HeldListener&)> run;
    };

    const Case cases[] = {
        { "filter", [] (HeldListener& l)
          {
              FilterThread thread;
              thread.addListener (&l);
              thread.startFiltering (0);
              removeDuringCall (l, [&] { thread.removeListener (&l); });
              thread.stopThread (5000);
          } },
        { "download", [] (HeldListener& l)
          {
              DownloadThread thread ("held download", -1); // nothing to fetch: the pass only tells
              thread.addListener (&l);
              thread.startDownload();
              removeDuringCall (l, [&] { thread.removeListener (&l); });
              thread.stopThread (5000);
          } },
        { "update", [] (HeldListener& l)
          {
              DownloadUpdateThread thread; // no task requested: the pass only tells
              thread.addListener (&l);
              thread.startThread();
              removeDuringCall (l, [&] { thread.removeListener (&l); });
              thread.stopThread (5000);
          } },
        { "catalogue", [] (HeldListener& l)
          {
              InternetInfosThread thread; // no controller: the pass ends unanswered and tells
              thread.addListener (&l);
              thread.start();
              removeDuringCall (l, [&] { thread.removeListener (&l); });
              thread.stopThread (5000);
          } },
        { "account", [] (HeldListener& l)
          {
              ConnectThread thread; // no service address: the check ends unanswered and tells
              thread.addListener (&l);
              thread.start (1);
              removeDuringCall (l, [&] { thread.removeListener (&l); });
              thread.stopThread (5000);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.worker);
        HeldListener listener;
        c.run (listener);
    }
}

TEST (WorkerListenersTest, ListenersChangingTheListFromTheirCallNeitherBlockNorAreCalledOnceRemoved)
{
    struct Counting
    {
        std::function<void()> onCall;
        int calls = 0;
    };

    WorkerListeners<Counting> listeners;
    Counting self, victim, last;
    listeners.add (&self);
    listeners.add (&victim);
    listeners.add (&last);
    listeners.add (&last); // once only

    // The first told removes itself and the one after it; a listener added meanwhile waits
    // for the next round.
    Counting added;
    self.onCall = [&] { listeners.remove (&self); listeners.remove (&victim); listeners.add (&added); };

    std::thread worker ([&] { listeners.callEach (false, [] (Counting& c) { ++c.calls; if (c.onCall) c.onCall(); }, [] { return false; }); });
    worker.join();

    EXPECT_EQ (self.calls, 1);
    EXPECT_EQ (victim.calls, 0);
    EXPECT_EQ (last.calls, 1);
    EXPECT_EQ (added.calls, 0);
    EXPECT_EQ (listeners.get (0), &last);
    EXPECT_EQ (listeners.get (1), &added);
    EXPECT_EQ (listeners.get (2), nullptr);
    EXPECT_FALSE (listeners.contains (&self));

    // A stop request ends the round before the next call.
    int asked = 0;
    listeners.callEach (true, [] (Counting& c) { ++c.calls; }, [&] { return ++asked > 1; });
    EXPECT_EQ (added.calls, 1);
    EXPECT_EQ (last.calls, 1);
}
