#include "web/WebTestSupport.h"

#include "web/PasswordEncryption.h"

namespace
{
    juce::String repeated (char c, int n)
    {
        return juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) c), n);
    }

    // Built on first use and then kept; it is never started, since only its decryption is needed.
    WebStandIn& decryptor()
    {
        static WebStandIn standIn (juce::File(), TestDataDir::fixture ("keys/store-test-private.der"));
        return standIn;
    }
}

TEST (PasswordEncryption, EachBlockOfFortyEightBytesBecomesOneHexBlock)
{
    struct Case { juce::String password; int blocks; };
    const Case cases[] = {
        { "", 1 },
        { repeated ('a', 48), 1 },
        { repeated ('b', 49), 2 },
        { repeated ('c', 96), 2 },
        // 47 ASCII bytes then "é" (two bytes): the character is split across the blocks.
        { repeated ('d', 47) + juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 2 },
    };

    for (const auto& c : cases)
    {
        const auto first = encryptPasswordForUrl (c.password);
        const auto second = encryptPasswordForUrl (c.password);

        EXPECT_EQ (first.length(), 128 * c.blocks) << c.password;
        EXPECT_TRUE (first.containsOnly ("0123456789abcdef"));
        EXPECT_NE (first, second) << "the padding is random";

        const auto decrypted = decryptor().decryptPwdR (first);
        ASSERT_TRUE (decrypted.has_value());
        EXPECT_EQ (*decrypted, c.password);
    }
}

TEST (PasswordEncryption, AKeyThatDoesNotParseGivesNothingAndLogsEachBlock)
{
    LogCapture log;
    const char garbage[] = "not a key";
    setStorePublicKey (juce::MemoryBlock (garbage, sizeof (garbage)));

    // 49 bytes make two blocks, so the bad key is logged twice.
    EXPECT_EQ (encryptPasswordForUrl (repeated ('x', 49)), "");
    EXPECT_EQ (log.count ("Err 508"), 2);

    // An empty key block makes encryption work again, so the bad key does not stay set for later
    // tests.
    setStorePublicKey ({});
    EXPECT_EQ (encryptPasswordForUrl ("pw").length(), 128);
}
