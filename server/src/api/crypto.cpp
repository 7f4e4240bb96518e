/*
 * Wraps libsodium and ICU for the API's account security. Passwords are brought to NFC and then
 * Argon2-hashed or checked against a stored hash. Session tokens are random bytes sent to the
 * client as URL-safe base64, and only their keyed BLAKE2b hash in hex is ever kept. initCrypto
 * must succeed before any of the other functions is called.
 */
#include "api/crypto.h"

#include <sodium.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cstring>

namespace pimlow::server {
namespace {

// The interactive limits keep a log-in under a tenth of a second on a desktop machine.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
// Both limits are written into each hash string, so crypto_pwhash_str_verify reads them back from
// old hashes even if these constants change.
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

std::string toHex(const unsigned char* data, size_t size) {
    // sodium_bin2hex writes a terminating NUL, so one byte beyond the 2 hex digits per byte is
    // reserved; pop_back then drops it, leaving exactly size*2 characters, 64 for a 32-byte hash.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), data, size);
    hex.pop_back();
    return hex;
}

}  // namespace

bool initCrypto() {
    // sodium_init returns 0 on first success, 1 when already initialised and -1 on failure, so
    // only -1 counts as failing.
    return sodium_init() >= 0;
}

std::string normalizedPassword(std::string_view typed) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(typed.data(), static_cast<int32_t>(typed.size())));
    // When ICU cannot load the normaliser, or the text is already NFC, the typed bytes are used
    // unchanged; that is the common case and needs no conversion.
    if (U_FAILURE(status) || nfc->isNormalized(text, status)) return std::string(typed);
    const icu::UnicodeString normalized = nfc->normalize(text, status);
    if (U_FAILURE(status)) return std::string(typed);
    std::string out;
    normalized.toUTF8String(out);
    return out;
}

std::optional<std::string> hashPassword(std::string_view typed) {
    const std::string password = normalizedPassword(typed);
    char out[crypto_pwhash_STRBYTES];
    // A failure here, such as too little memory for kMemLimit, gives no hash rather than a partial
    // one.
    if (crypto_pwhash_str(out, password.data(), password.size(), kOpsLimit, kMemLimit) != 0) return std::nullopt;
    return std::string(out);
}

PasswordCheck checkPassword(const std::string& hash, std::string_view typed) {
    const std::string password = normalizedPassword(typed);
    if (crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0) return PasswordCheck::Right;
    // The second try runs only when normalising changed the text, e.g. "e" plus a combining accent
    // (3 bytes) against the 2-byte "é", so an old hash of the raw bytes still matches.
    if (password != typed && crypto_pwhash_str_verify(hash.c_str(), typed.data(), typed.size()) == 0) {
        return PasswordCheck::RightAsTyped;
    }
    return PasswordCheck::Wrong;
}

std::string newSessionToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // ENCODED_LEN counts the terminating NUL: 32 bytes give 43 characters without padding, plus
    // the NUL that the std::string conversion stops at.
    char text[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return text;
}

TokenHasher::TokenHasher(std::string_view secret) {
    // Derive a fixed-size key so that a secret of any length can be used.
    crypto_generichash(key_, sizeof key_, reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), nullptr,
                       0);
}

std::string TokenHasher::hash(std::string_view token) const {
    unsigned char out[32];
    // The hash is keyed with key_, so the same token under another secret gives a different hash;
    // the result is 64 hex characters.
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(token.data()), token.size(), key_,
                       sizeof key_);
    return toHex(out, sizeof out);
}

}  // namespace pimlow::server
