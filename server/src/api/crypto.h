// Password hashing (Argon2id) and session tokens, through libsodium.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pimlow::server {

bool initCrypto();

// Passwords are hashed and compared in NFC, so that "é" typed as one character or as "e" and an
// accent is the same password.
std::string normalizedPassword(std::string_view typed);
std::optional<std::string> hashPassword(std::string_view typed);

enum class PasswordCheck {
    Wrong,
    Right,
    // Right as typed, against a hash made before passwords were normalised: hash it again.
    RightAsTyped,
};
PasswordCheck checkPassword(const std::string& hash, std::string_view typed);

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
