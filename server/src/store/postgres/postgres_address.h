// A DATABASE_URL (a postgresql:// URL, or libpq's key=value pairs) as libpq itself reads it, once, at
// start: what to connect with, and what of it may be logged. The server holds it in its Config; only
// the PostgreSQL module, which links libpq, reads one (postgres_module.h).
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace pimlow::server {

struct PostgresAddress {
    // libpq's keywords and values as it read them (percent-escapes decoded), with a connect timeout
    // when the address gives none, so that a database that does not answer cannot hold a request.
    std::vector<std::pair<std::string, std::string>> parameters;
    // Every parameter the address names, as key=value, the password (and any other secret) as ***.
    std::string shown;
    // The secrets' values, as a message of the database might quote them.
    std::vector<std::string> secrets;

    // The parameters as libpq's connection string, each value quoted.
    std::string connectionString() const;
    // `text` with every secret replaced by ***.
    std::string redacted(std::string text) const;
};

// Why `text` cannot be read otherwise, in words that quote nothing of it.
std::variant<PostgresAddress, std::string> readPostgresAddress(const std::string& text);

}  // namespace pimlow::server
