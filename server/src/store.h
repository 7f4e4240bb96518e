// Everything the server keeps, in one SQLite file. A Store is one connection: use one per thread.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>
#include <SQLiteCpp/VariadicBind.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "pimlow/account_settings.h"
#include "pimlow/exercise_result.h"
#include "pimlow/progress_stats.h"
#include "pimlow/results_summary.h"

namespace pimlow::server {

struct User {
    std::int64_t id;
    std::string username;
    std::string passwordHash;
};

enum class CreateUserOutcome { Created, NameTaken };

class Store {
public:
    // Opens (creating it and its directory when needed) and brings the schema up to date. The
    // directory is open to its owner only and the database files are readable by the owner only.
    explicit Store(const std::filesystem::path& file);

    static std::filesystem::path fileIn(const std::filesystem::path& dataDir);

    // `folded` is the name's foldedUsername(): no two accounts are created with the same one.
    bool nameTaken(const std::string& folded);
    std::pair<CreateUserOutcome, std::int64_t> createUser(const std::string& username, const std::string& folded,
                                                          const std::string& passwordHash, std::int64_t nowMs);
    // Accounts made before names were folded may share a folded form: then the name as typed decides.
    std::optional<User> findUser(const std::string& username, const std::string& folded);

    void createSession(const std::string& tokenHash, std::int64_t userId, std::int64_t expiresAtMs, std::int64_t nowMs);
    std::optional<User> sessionUser(const std::string& tokenHash, std::int64_t nowMs);
    void deleteSession(const std::string& tokenHash);

    std::optional<AccountSettings> accountSettings(std::int64_t userId);
    void saveAccountSettings(std::int64_t userId, const AccountSettings& settings);

    void addResult(std::int64_t userId, const ExerciseResult& result, std::int64_t nowMs);
    ResultsSummary resultsSummary(std::int64_t userId);
    // `tzOffsetMinutes` must satisfy isValidTzOffset().
    ResultsStats resultsStats(std::int64_t userId, std::int64_t nowMs, int tzOffsetMinutes);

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
        SQLite::Statement& operator*() { return statement_; }

    private:
        SQLite::Statement& statement_;
    };

    void migrate();
    void foldLegacyNames();
    Lease statement(const std::string& sql);

    SQLite::Database db_;
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> statements_;
};

// Folds ASCII letters only: the account key of the first schema, still unique and kept for
// the accounts that look-alike names were once allowed to create.
std::string usernameKey(std::string_view username);
// ISO 8601 in UTC with milliseconds, e.g. 2026-12-14T05:04:55.123Z.
std::string isoTimestamp(std::int64_t msSinceEpoch);

}  // namespace pimlow::server
