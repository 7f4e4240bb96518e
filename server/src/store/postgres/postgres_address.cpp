#include "store/postgres/postgres_address.h"

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

namespace pimlow::server {
namespace {

constexpr const char* kConnectTimeout = "5";
// Shown first, in this order, as a reader looks for them; the others follow in libpq's order.
constexpr std::array<std::string_view, 5> kShownFirst{"host", "hostaddr", "port", "dbname", "user"};

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// A value as libpq's connection strings take it: in single quotes, with \ and ' escaped.
std::string quoted(std::string_view value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    return out + "'";
}

// Plain when it needs no quotes, so that the log reads easily.
std::string shownValue(std::string_view value) {
    const bool plain = !value.empty() && std::none_of(value.begin(), value.end(), [](char c) {
        return c == ' ' || c == '\'' || c == '\\' || c == '=' || static_cast<unsigned char>(c) < 0x20;
    });
    return plain ? std::string(value) : quoted(value);
}

// libpq's message without the parts of the address it quotes, any of which may be the password.
std::string withoutQuotedText(std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    std::string out;
    bool inQuotes = false;
    for (char c : message) {
        if (c == '"') {
            out += inQuotes ? "\"" : "\"…";
            inQuotes = !inQuotes;
        } else if (!inQuotes) {
            out += c;
        }
    }
    return out;
}

struct Freed {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

}  // namespace

std::string PostgresAddress::connectionString() const {
    std::string text;
    for (const auto& [keyword, value] : parameters) {
        if (!text.empty()) text += ' ';
        text += keyword + "=" + quoted(value);
    }
    return text;
}

std::string PostgresAddress::redacted(std::string text) const {
    for (const std::string& secret : secrets) {
        for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
            text.replace(at, secret.size(), "***");
        }
    }
    return text;
}

std::variant<PostgresAddress, std::string> readPostgresAddress(const std::string& text) {
    // libpq would read "mysql://…" as a key=value string missing its "=": say what is wrong instead.
    const std::size_t scheme = text.find("://");
    if (scheme != std::string::npos && text.find('=') > scheme && !startsWith(text, "postgresql://") &&
        !startsWith(text, "postgres://")) {
        return std::string("DATABASE_URL must begin with postgresql:// or postgres://, or be libpq's key=value pairs");
    }
    char* error = nullptr;
    const std::unique_ptr<PQconninfoOption, Freed> options(PQconninfoParse(text.c_str(), &error));
    if (!options) {
        const std::string why = error != nullptr ? error : "out of memory";
        PQfreemem(error);
        return "DATABASE_URL cannot be read as a PostgreSQL address: " + withoutQuotedText(why);
    }

    // An @, / or ? left raw in a URL's password makes libpq read the rest of it as the host, the port
    // or the database, where the log would show it.
    if (startsWith(text, "postgresql://") || startsWith(text, "postgres://")) {
        for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
            const std::string_view keyword = option->keyword;
            const bool place = keyword == "host" || keyword == "hostaddr" || keyword == "port" || keyword == "dbname";
            if (place && option->val != nullptr && std::string_view(option->val).find('@') != std::string_view::npos) {
                return std::string(
                    "DATABASE_URL cannot be read as a PostgreSQL address: its host, port or database holds an @; "
                    "percent-encode @, /, ? and % in the user name and password (%40, %2F, %3F, %25)");
            }
        }
    }

    PostgresAddress address;
    std::vector<std::pair<std::string, std::string>> shown;
    bool timeout = false;
    for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
        if (option->val == nullptr || *option->val == '\0') continue;
        const std::string keyword = option->keyword;
        const bool secret = option->dispchar != nullptr && std::string_view(option->dispchar) == "*";
        address.parameters.emplace_back(keyword, option->val);
        if (secret) address.secrets.emplace_back(option->val);
        shown.emplace_back(keyword, secret ? "***" : shownValue(option->val));
        timeout = timeout || keyword == "connect_timeout";
    }
    if (!timeout) address.parameters.emplace_back("connect_timeout", kConnectTimeout);

    std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
        auto rank = [](const std::string& keyword) {
            return std::find(kShownFirst.begin(), kShownFirst.end(), keyword) - kShownFirst.begin();
        };
        return rank(a.first) < rank(b.first);
    });
    for (const auto& [keyword, value] : shown) {
        if (!address.shown.empty()) address.shown += ' ';
        address.shown += keyword + "=" + value;
    }
    if (address.shown.empty()) address.shown = "(libpq's defaults)";
    return address;
}

}  // namespace pimlow::server
