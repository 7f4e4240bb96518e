// Everything the server keeps, in one SQLite file. A Store is one connection: use one per thread.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>
#include <SQLiteCpp/VariadicBind.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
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

// Whether a new name may be registered: not when an account has the same folded name, nor when
// one has a name that can pass for it.
enum class NameClash { None, Taken, LookAlike };

struct CreatedUser {
    NameClash clash;
    std::int64_t id;  // when `clash` is None
};

// Why a database file was not opened: not Pimlow's, or written by a newer version.
class StoreRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Store {
public:
    // Opens (creating it and its directory when needed) and brings the schema up to date. The
    // directory is open to its owner only and the database files are readable by the owner only.
    // A file that is not a Pimlow database, or that a newer Pimlow has written, is refused with a
    // StoreRefusal and left exactly as it was.
    explicit Store(const std::filesystem::path& file);

    static std::filesystem::path fileIn(const std::filesystem::path& dataDir);

    // `folded` and `skeleton` are the name's foldedUsername() and usernameSkeleton().
    NameClash nameClash(const std::string& folded, const std::string& skeleton);
    CreatedUser createUser(const std::string& username, const std::string& folded, const std::string& skeleton,
                           const std::string& passwordHash, std::int64_t nowMs);
    void setPasswordHash(std::int64_t userId, const std::string& passwordHash);
    // Accounts made before names were folded may share a folded form: then the name as typed decides.
    std::optional<User> findUser(const std::string& username, const std::string& folded);

    void createSession(const std::string& tokenHash, std::int64_t userId, std::int64_t expiresAtMs, std::int64_t nowMs);
    std::optional<User> sessionUser(const std::string& tokenHash, std::int64_t nowMs);
    void deleteSession(const std::string& tokenHash);

    std::optional<AccountSettings> accountSettings(std::int64_t userId);
    void saveAccountSettings(std::int64_t userId, const AccountSettings& settings);

    // A result with a client's id is stored once per user: false when that id is already there.
    bool addResult(std::int64_t userId, const ExerciseResult& result, const std::optional<std::string>& clientId,
                   std::int64_t nowMs);
    ResultsSummary resultsSummary(std::int64_t userId);
    // `tzOffsetMinutes` must satisfy isValidTzOffset(). With `days` (1 to kStatsDays) both lists
    // count only the last `days` local days; without, the daily counts cover kStatsDays days and
    // the degree counts every result.
    ResultsStats resultsStats(std::int64_t userId, std::int64_t nowMs, int tzOffsetMinutes,
                              std::optional<int> days = std::nullopt);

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

    void checkOwnership();
    void migrate();
    void fillNameForms();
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
