/*
 * Checks the store login in its two forms, the controller's direct call and ConnectThread, against
 * a local web server standing in for the store. The tests compare the request targets the server
 * received, then set its reply and look at the result code, the global flags and the log. The
 * remaining tests run the check on its worker thread and follow the listeners, including a start
 * made from inside a listener call. Credentials have to be set before such a start.
 */
#include "web/WebTestSupport.h"

#include "device/AppState.h"
#include "device/FileNames.h"
#include "device/ProgramVersion.h"
#include "device/MainTraitement.h"
#include "device/UserStore.h"
#include "web/ConnectThread.h"
#include "web/StoreSession.h"

using AccountCheckTests = ControllerWithStandIn;

TEST_F (AccountCheckTests, BothFormsSendTheirKeysInOrderWithTheLoginEncoded)
{
    controller().verifyStoreLogin ("me+shop@example.com", "secret pass");
    ConnectThread thread;
    thread.verifyLogin ("me+shop@example.com", "secret pass");
    thread.verifyLogin ("", "");

    const auto sent = targets();
    ASSERT_EQ (sent.size(), 3);
    EXPECT_EQ (gProgramVersionText, "3.2.0.0");
    // A bare "+" in a query is commonly read as a blank, so it must travel as %2B for the account
    // name to arrive intact. The two forms differ in where "opt" stands.
    EXPECT_TRUE (sent[0].startsWith ("/modules/riDodudare/api.php?device=remote&ver=3.2.0.0&opt=iul"
                                     "&login=me%2Bshop%40example.com&pwdR="));
    EXPECT_TRUE (sent[1].startsWith ("/modules/riDodudare/api.php?opt=iul&device=remote&ver=3.2.0.0"
                                     "&login=me%2Bshop%40example.com&pwdR="));
    EXPECT_TRUE (sent[2].startsWith ("/modules/riDodudare/api.php?opt=iul&device=remote&ver=3.2.0.0&login=&pwdR="));
    // The password is the last key, so all that follows it is its value. Even an empty password is
    // sent as 128 characters.
    EXPECT_EQ (sent[2].fromLastOccurrenceOf ("pwdR=", false, false).length(), 128);

    // The stand-in decrypted the right password: "me+shop@example.com" is one of its accounts.
    EXPECT_EQ (thread.result.load(), ConnectThread::refused) << "the empty account";
    EXPECT_EQ (controller().verifyStoreLogin ("me+shop@example.com", "secret pass"), 3);

    // Neither the password nor its encrypted form is ever logged.
    EXPECT_FALSE (log().contains ("secret pass"));
    EXPECT_FALSE (log().contains ("pwdR"));
}

TEST_F (AccountCheckTests, RepliesMapToResultsFlagsAndLogLines)
{
    struct Case { const char* reply; int result; bool reachable; bool loggedIn; };
    // White space around a reply is ignored, but case is not: " true\r\n" is accepted, while
    // "TRUE" counts as a connection error and clears both flags. An empty reply gives 0, the same
    // as no server at all.
    const Case cases[] = {
        { " true\r\n", 3, true, true },
        { "false", 2, true, false },
        { "TRUE", 1, false, false },
        { "", 0, false, false },
    };

    for (const auto& c : cases)
    {
        standIn->setApiReply ("iul", c.reply);
        EXPECT_EQ (controller().verifyStoreLogin ("user@example.com", "password"), c.result) << c.reply;
        EXPECT_EQ (gInternetReachable.load() != 0, c.reachable) << c.reply;
        EXPECT_EQ (gStoreLoggedIn.load() != 0, c.loggedIn) << c.reply;

        ConnectThread thread;
        EXPECT_EQ (thread.verifyLogin ("user@example.com", "password"), c.result) << c.reply;
    }

    // These are two different lines: the first must start its line without "Err", so the second
    // cannot satisfy it.
    EXPECT_TRUE (log().contains ("\nverifyStoreInfos Connection Error : TRUE"));
    EXPECT_TRUE (log().contains ("Err verifyStoreInfos Connection Error : TRUE"));

    standIn->stop();
    EXPECT_EQ (controller().verifyStoreLogin ("user@example.com", "password"), 0);
}

TEST_F (AccountCheckTests, TheConnectionThreadTellsItsListenersTheJob)
{
    struct Recorder : ConnectThread::Listener
    {
        // Runs on the worker thread. The job is stored before the signal, so the test sees it as
        // soon as its wait ends.
        void connectThreadFinished (int job) override { jobs.add (job); done.signal(); }
        juce::Array<int> jobs;
        juce::WaitableEvent done;
    };

    ConnectThread thread;
    Recorder first, second;
    thread.addListener (&first);
    thread.addListener (&second);
    thread.setCredentials ("user@example.com", "password");
    // The number is handed back unchanged to each listener, which is how a listener knows which
    // job has ended.
    thread.start (7);

    ASSERT_TRUE (first.done.wait (10000));
    ASSERT_TRUE (second.done.wait (10000));
    EXPECT_TRUE (thread.waitForThreadToExit (5000));
    EXPECT_EQ (thread.state.load(), ConnectThread::finished);
    EXPECT_EQ (thread.result.load(), ConnectThread::accepted);
    EXPECT_EQ (first.jobs, juce::Array<int> ({ 7 }));
    EXPECT_EQ (second.jobs, juce::Array<int> ({ 7 }));
}

// A start that comes after a check has ended, while its thread is still on its way out,
// runs a check of its own: nothing is left waiting in the running state with no thread.
TEST_F (AccountCheckTests, AStartAfterTheCheckEndedAlwaysRunsAnotherCheck)
{
    // Starts a second check from within the first one's notification, the moment when the old
    // thread still exists but has no work left.
    struct Restarter : ConnectThread::Listener
    {
        explicit Restarter (ConnectThread& t) : thread (t) {}

        void connectThreadFinished (int job) override
        {
            // The count decides what happens next: the first call restarts, and later ones only
            // signal. Without that limit each check would start another.
            jobs.add (job);

            if (jobs.size() == 1)
                thread.start (8); // on the worker: its check has ended, its thread has not
            else
                done.signal();
        }

        ConnectThread& thread;
        juce::Array<int> jobs;
        juce::WaitableEvent done;
    };

    ConnectThread thread;
    Restarter restarter (thread);
    thread.addListener (&restarter);
    thread.setCredentials ("user@example.com", "password");
    thread.start (7);

    ASSERT_TRUE (restarter.done.wait (10000)) << "the second start was lost";
    EXPECT_TRUE (thread.waitForThreadToExit (5000));
    EXPECT_EQ (restarter.jobs, juce::Array<int> ({ 7, 8 }));
    EXPECT_EQ (thread.state.load(), ConnectThread::finished);
    // Two requests reached the server, so the second notification came from a check that really
    // ran.
    EXPECT_EQ (targets().size(), 2);

    // And once the thread has gone, a start runs a check again.
    restarter.done.reset();
    thread.start (9);
    ASSERT_TRUE (restarter.done.wait (10000));
    EXPECT_TRUE (thread.waitForThreadToExit (5000));
    EXPECT_EQ (restarter.jobs, juce::Array<int> ({ 7, 8, 9 }));
}
