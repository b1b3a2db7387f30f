#pragma once

#include <juce_core/juce_core.h>

typedef struct evp_pkey_st EVP_PKEY;

/** Bytes of password per RSA block, and the size of one encrypted block. */
inline constexpr int passwordBlockSize = 48;
inline constexpr int encryptedBlockSize = 64;

/** The "pwdR" value of a password: each 48-byte block of its UTF-8 bytes encrypted with
    the store's public key (PKCS #1 v1.5 padding, so every call differs), written as
    lower-case hexadecimal and joined. A block that cannot be encrypted adds nothing. */
juce::String encryptPasswordForUrl (const juce::String& password);

/** Encrypts length bytes (0 to 48) into out (64 bytes). Returns 64, or -1 (logged "Err 508"). */
int rsaEncryptChunk (const void* data, int length, unsigned char* out);

/** Parses a DER RSA key: a public key (SubjectPublicKeyInfo or RSAPublicKey) or an
    RSAPrivateKey, of which only the public half is used. Null when it does not parse;
    otherwise the caller frees it with EVP_PKEY_free. */
EVP_PKEY* readEmbeddedRsaKey (const void* bytes, int length);

/** Replaces the key in use (tests and deployments); an empty block restores the key
    compiled into the program. */
void setStorePublicKey (const juce::MemoryBlock& derBytes);
