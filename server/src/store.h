// Everything the server keeps, in one SQLite file. A Store is one connection: use one per thread.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "pimlow/account_settings.h"
#include "pimlow/exercise_result.h"

namespace pimlow::server {

struct User {
    std::int64_t id;
    std::string username;
    std::string passwordHash;
};

enum class CreateUserOutcome { Created, NameTaken };

class Store {
public:
    // Opens (creating it and its directory when needed) and brings the schema up to date.
    explicit Store(const std::filesystem::path& file);

    static std::filesystem::path fileIn(const std::filesystem::path& dataDir);

    std::pair<CreateUserOutcome, std::int64_t> createUser(const std::string& username, const std::string& passwordHash,
                                                          std::int64_t nowMs);
    std::optional<User> findUser(const std::string& username);

    void createSession(const std::string& tokenHash, std::int64_t userId, std::int64_t expiresAtMs, std::int64_t nowMs);
    std::optional<User> sessionUser(const std::string& tokenHash, std::int64_t nowMs);
    void deleteSession(const std::string& tokenHash);

    std::optional<AccountSettings> accountSettings(std::int64_t userId);
    void saveAccountSettings(std::int64_t userId, const AccountSettings& settings);

    void addResult(std::int64_t userId, const ExerciseResult& result, std::int64_t nowMs);
    nlohmann::json resultsSummary(std::int64_t userId);

private:
    // A cached statement, reset when the lease ends: a statement left mid-step would hold its read
    // snapshot open, and a later write on this connection would fail as "database is locked".
    class Lease {
    public:
        explicit Lease(SQLite::Statement& statement) : statement_(statement) {}
        ~Lease() { statement_.tryReset(); }  // every use binds all its parameters again
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        SQLite::Statement* operator->() { return &statement_; }

    private:
        SQLite::Statement& statement_;
    };

    void migrate();
    Lease statement(const char* sql);

    SQLite::Database db_;
    std::vector<std::pair<const char*, std::unique_ptr<SQLite::Statement>>> statements_;
};

// Folds ASCII letters so that "Anna" and "anna" are the same account name.
std::string usernameKey(std::string_view username);
// ISO 8601 in UTC with milliseconds, e.g. 2026-12-14T05:04:55.123Z.
std::string isoTimestamp(std::int64_t msSinceEpoch);

}  // namespace pimlow::server
