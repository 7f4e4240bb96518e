// Everything the server keeps, in one SQLite file. A Store is one connection: use one per thread.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>
#include <SQLiteCpp/VariadicBind.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "class_store.h"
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
    // `tzOffsetMinutes` must satisfy isValidTzOffset().
    ResultsStats resultsStats(std::int64_t userId, std::int64_t nowMs, int tzOffsetMinutes);

    // ---- Classes (class_store.cpp)
    // None when the teacher already teaches kMaxClassesTaught classes.
    std::optional<ClassRecord> createClass(std::int64_t teacherId, const std::string& name, const JoinCodeDraw& draw,
                                           std::int64_t nowMs);
    std::optional<ClassRecord> classById(std::int64_t classId);
    std::optional<ClassRecord> classByCode(const std::string& joinCode);
    ClassesOf classesOf(std::int64_t userId);
    JoinOutcome joinClass(std::int64_t classId, std::int64_t userId, std::int64_t nowMs);
    bool isClassMember(std::int64_t classId, std::int64_t userId);
    // False when the user was not a member.
    bool removeClassMember(std::int64_t classId, std::int64_t userId);
    // The new code; none when the class is gone.
    std::optional<std::string> renewJoinCode(std::int64_t classId, const JoinCodeDraw& draw);
    void deleteClass(std::int64_t classId);
    // Each member's figures, by name, with the exercises stored since `sinceMs`.
    std::vector<StudentActivity> classActivity(std::int64_t classId, std::int64_t sinceMs);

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
    // Runs `work` in a write transaction, committed when it returns true; its result.
    bool writeTransaction(const std::function<bool()>& work);

    SQLite::Database db_;
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> statements_;
};

// Folds ASCII letters only: the account key of the first schema, still unique and kept for
// the accounts that look-alike names were once allowed to create.
std::string usernameKey(std::string_view username);
// ISO 8601 in UTC with milliseconds, e.g. 2026-12-14T05:04:55.123Z.
std::string isoTimestamp(std::int64_t msSinceEpoch);

}  // namespace pimlow::server
