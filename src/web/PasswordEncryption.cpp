/*
 * Turns a password into the hexadecimal text that a store request carries. encryptPasswordForUrl
 * cuts the bytes into blocks, and rsaEncryptChunk encrypts each one with a key parsed afresh from
 * DER bytes. Those bytes are the compiled-in key unless setStorePublicKey has supplied a
 * replacement, which is the only state kept between calls and is guarded by keyLock.
 */
#include "web/PasswordEncryption.h"

#include "device/Log.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <mutex>

extern const unsigned char storePublicKey[];
extern const int storePublicKeySize;

namespace
{
    std::mutex keyLock;
    juce::MemoryBlock replacementKey;

    juce::MemoryBlock currentKeyBytes()
    {
        // The returned copy is made before the lock is released, so a key replaced meanwhile
        // cannot change the bytes being parsed.
        const std::lock_guard<std::mutex> lock (keyLock);

        if (! replacementKey.isEmpty())
            return replacementKey;

        return { storePublicKey, (size_t) storePublicKeySize };
    }
}

EVP_PKEY* readEmbeddedRsaKey (const void* bytes, int length)
{
    if (bytes == nullptr || length <= 0)
        return nullptr;

    const auto* start = static_cast<const unsigned char*> (bytes);
    auto* p = start;

    if (auto* key = d2i_PUBKEY (nullptr, &p, length))
        return key;

    // A d2i call may move p, so each attempt starts again from the first byte.
    p = start;

    if (auto* key = d2i_PublicKey (EVP_PKEY_RSA, nullptr, &p, length))
        return key;

    p = start;
    return d2i_PrivateKey (EVP_PKEY_RSA, nullptr, &p, length);
}

int rsaEncryptChunk (const void* data, int length, unsigned char* out)
{
    int written = -1;

    if (length >= 0 && length <= passwordBlockSize && out != nullptr)
    {
        const auto keyBytes = currentKeyBytes();

        if (auto* key = readEmbeddedRsaKey (keyBytes.getData(), (int) keyBytes.getSize()))
        {
            if (auto* context = EVP_PKEY_CTX_new (key, nullptr))
            {
                size_t outLength = encryptedBlockSize;
                static const unsigned char empty = 0;
                // For a length of 0 data is not used, and in points at a real byte instead.
                const auto* in = length > 0 ? static_cast<const unsigned char*> (data) : &empty;

                // The encrypt call with a null output only asks for the size, so a key whose
                // blocks are not 64 bytes is refused before out is written.
                if (EVP_PKEY_encrypt_init (context) > 0
                    && EVP_PKEY_CTX_set_rsa_padding (context, RSA_PKCS1_PADDING) > 0
                    && EVP_PKEY_encrypt (context, nullptr, &outLength, in, (size_t) length) > 0
                    && outLength == (size_t) encryptedBlockSize
                    && EVP_PKEY_encrypt (context, out, &outLength, in, (size_t) length) > 0)
                    written = (int) outLength;

                EVP_PKEY_CTX_free (context);
            }

            EVP_PKEY_free (key);
        }
    }

    if (written < 0)
        debugLog ("Err 508");

    return written;
}

juce::String encryptPasswordForUrl (const juce::String& password)
{
    const auto bytes = password.toStdString();
    const auto n = (int) bytes.size();
    // 100 bytes give (100 + 47) / 48 = 3 blocks of 48, 48 and 4 bytes; an empty password still
    // gives one block, of length 0.
    const auto blocks = n <= passwordBlockSize ? 1 : (n + passwordBlockSize - 1) / passwordBlockSize;
    juce::String result;
    unsigned char out[encryptedBlockSize];

    for (int k = 0; k < blocks; ++k)
    {
        const auto offset = k * passwordBlockSize;
        const auto length = juce::jmin (passwordBlockSize, n - offset);

        if (rsaEncryptChunk (bytes.data() + offset, length, out) == encryptedBlockSize)
            result << juce::String::toHexString (out, encryptedBlockSize, 0);
    }

    return result;
}

void setStorePublicKey (const juce::MemoryBlock& derBytes)
{
    const std::lock_guard<std::mutex> lock (keyLock);
    replacementKey = derBytes;
}
