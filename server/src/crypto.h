// Password hashing (Argon2id) and session tokens, through libsodium.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pimlow::server {

bool initCrypto();
std::optional<std::string> hashPassword(std::string_view password);
bool verifyPassword(const std::string& hash, std::string_view password);
// Spends the time of one verification, so an unknown user answers as slowly as a known one.
void verifyAgainstDummy(std::string_view password);

// A random 256-bit token, as URL-safe text for the cookie.
std::string newSessionToken();

// Only a keyed hash of each token is stored: a copy of the database opens no session.
class TokenHasher {
public:
    explicit TokenHasher(std::string_view secret);
    std::string hash(std::string_view token) const;

private:
    unsigned char key_[32];
};

}  // namespace pimlow::server
