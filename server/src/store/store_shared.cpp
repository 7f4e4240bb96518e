// What both stores share: the first schema's account key, the account a log-in means, timestamps.
#include "store/store.h"

#include <cstdio>
#include <ctime>

namespace pimlow::server {

std::string usernameKey(std::string_view username) {
    std::string key(username);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

std::optional<User> pickUser(const std::vector<UserRow>& found, const std::string& username) {
    if (found.size() == 1) return found.front().user;
    for (const auto& row : found) {
        if (row.user.username == username) return row.user;
    }
    const std::string key = usernameKey(username);
    for (const auto& row : found) {
        if (row.usernameKey == key) return row.user;
    }
    return std::nullopt;
}

std::string isoTimestamp(std::int64_t ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

}  // namespace pimlow::server
