// Everything the server keeps, behind one interface with an implementation per database: SQLite
// (sqlite/sqlite_store.h, the desktop's file) and PostgreSQL (postgres/postgres_store.h, shared by any
// number of servers, in a module of its own). The queries come in groups; a new group is one more base
// of Store, implemented once in each dialect, and leaves the others alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pimlow/account_settings.h"
#include "pimlow/exercise_result.h"
#include "pimlow/progress_stats.h"
#include "pimlow/results_summary.h"
#include "store/assignment_store.h"
#include "store/class_store.h"
#include "store/guard_store.h"
#include "store/storage_faults.h"

namespace pimlow::server {

struct User {
    std::int64_t id;
    std::string username;
    std::string passwordHash;
};

// Whether a new name may be registered: not when an account has the same folded name, nor when
// one has a name that can pass for it.
enum class NameClash { None, Taken, LookAlike };

// Random ids are drawn again when taken; this many clashes in a row mean the draw is broken.
inline constexpr int kIdDraws = 16;

struct CreatedUser {
    NameClash clash;
    std::int64_t id;  // when `clash` is None
};

// Why a database was not opened: not Pimlow's, or written by a newer version.
class StoreRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A request waits this long at most for the database (a connection, another writer, a lock), from
// the moment it has been read; then it is answered 503, busy.
inline constexpr std::chrono::milliseconds kDatabaseWait{10'000};
using Deadline = std::chrono::steady_clock::time_point;

// What a request's transaction does: reads only, or changes the data too.
enum class Access { Read, Write };

// The unit of the charts' counts (result_quarter_hours): every time zone in use is a whole number of
// quarter hours from UTC, so any local day is a run of them.
inline constexpr std::int64_t kQuarterHourMs = 15 * 60'000;
// The quarter hour of a time in milliseconds, as SQL of both dialects (integers divide alike).
std::string quarterHourSql(std::string_view millisecondsColumn);

class AccountQueries {
public:
    virtual ~AccountQueries() = default;
    // `folded` and `skeleton` are the name's foldedUsername() and usernameSkeleton().
    virtual NameClash nameClash(const std::string& folded, const std::string& skeleton) = 0;
    virtual CreatedUser createUser(const std::string& username, const std::string& folded, const std::string& skeleton,
                                   const std::string& passwordHash, std::int64_t nowMs) = 0;
    virtual void setPasswordHash(std::int64_t userId, const std::string& passwordHash) = 0;
    // Accounts made before names were folded may share a folded form: then the name as typed decides.
    virtual std::optional<User> findUser(const std::string& username, const std::string& folded) = 0;
};

class SessionQueries {
public:
    virtual ~SessionQueries() = default;
    virtual void createSession(const std::string& tokenHash, std::int64_t userId, std::int64_t expiresAtMs,
                               std::int64_t nowMs) = 0;
    virtual std::optional<User> sessionUser(const std::string& tokenHash, std::int64_t nowMs) = 0;
    virtual void deleteSession(const std::string& tokenHash) = 0;
};

class SettingsQueries {
public:
    virtual ~SettingsQueries() = default;
    virtual std::optional<AccountSettings> accountSettings(std::int64_t userId) = 0;
    virtual void saveAccountSettings(std::int64_t userId, const AccountSettings& settings) = 0;
};

class ResultQueries {
public:
    virtual ~ResultQueries() = default;
    // A result with a client's id is stored once per user: false when that id is already there.
    virtual bool addResult(std::int64_t userId, const ExerciseResult& result,
                           const std::optional<std::string>& clientId, std::int64_t nowMs) = 0;
    virtual ResultsSummary resultsSummary(std::int64_t userId) = 0;
    // `tzOffsetMinutes` must satisfy isValidTzOffset(). With `days` (1 to kStatsDays) both lists
    // count only the last `days` local days; without, the daily counts cover kStatsDays days and
    // the degree counts every result.
    virtual ResultsStats resultsStats(std::int64_t userId, std::int64_t nowMs, int tzOffsetMinutes,
                                      std::optional<int> days) = 0;
};

// Classes and their members (class_store.h). Each change is one transaction, so that servers
// sharing the data never see half of one.
class ClassQueries {
public:
    virtual ~ClassQueries() = default;
    // None when the teacher already teaches kMaxClassesTaught classes.
    virtual std::optional<ClassRecord> createClass(std::int64_t teacherId, const std::string& name,
                                                   const JoinCodeDraw& draw, std::int64_t nowMs) = 0;
    virtual std::optional<ClassRecord> classById(std::int64_t classId) = 0;
    virtual std::optional<ClassRecord> classByCode(const std::string& joinCode) = 0;
    virtual ClassesOf classesOf(std::int64_t userId) = 0;
    virtual JoinOutcome joinClass(std::int64_t classId, std::int64_t userId, std::int64_t nowMs) = 0;
    virtual bool isClassMember(std::int64_t classId, std::int64_t userId) = 0;
    // False when the user was not a member.
    virtual bool removeClassMember(std::int64_t classId, std::int64_t userId) = 0;
    // The new code; none when the class is gone.
    virtual std::optional<std::string> renewJoinCode(std::int64_t classId, const JoinCodeDraw& draw) = 0;
    virtual void deleteClass(std::int64_t classId) = 0;
    // Each member's figures, by name, with the exercises stored since `sinceMs`.
    virtual std::vector<StudentActivity> classActivity(std::int64_t classId, std::int64_t sinceMs) = 0;
};

// One connection's worth of the queries: used by one thread at a time. The queries run in the
// transaction that transaction() holds open.
class Store : public AccountQueries,
              public SessionQueries,
              public ThrottleQueries,
              public SettingsQueries,
              public ResultQueries,
              public ResultRateQueries,
              public ClassQueries,
              public AssignmentQueries {
public:
    // Runs `work` as one transaction: committed when it returns, rolled back when it throws. Every
    // wait for the database ends at the deadline; a request that reaches its transaction after it is
    // refused as busy at once. Failures of the database come out as a StoreFailure. Work that the
    // database broke off before it took effect (a lost connection, a conflict) runs again, so `work`
    // must leave nothing outside the store that a second run would spoil.
    virtual void transaction(Access access, const std::function<void()>& work) = 0;

    // Set by the pool for each lease; without one, kDatabaseWait from each transaction's start.
    void setDeadline(std::optional<Deadline> deadline) { deadline_ = deadline; }
    Deadline deadline() const { return deadline_.value_or(std::chrono::steady_clock::now() + kDatabaseWait); }

private:
    std::optional<Deadline> deadline_;
};

// What is left of the wait until `deadline`, in whole milliseconds; 0 once it has passed.
std::int64_t millisecondsLeft(Deadline deadline);

// An account found by its folded name, with its first-schema key.
struct UserRow {
    User user;
    std::string usernameKey;
};
// The account a log-in under `username` means among those of one folded name (in order of
// creation): the only one, else the one of that exact name, else the one of its first-schema key.
std::optional<User> pickUser(const std::vector<UserRow>& found, const std::string& username);

// Folds ASCII letters only: the account key of the first schema, still unique and kept for
// the accounts that look-alike names were once allowed to create.
std::string usernameKey(std::string_view username);
// ISO 8601 in UTC with milliseconds, e.g. 2026-12-14T05:04:55.123Z.
std::string isoTimestamp(std::int64_t msSinceEpoch);

// The latest outcomes of each lesson that `totals` name (a lesson once, whatever its levels), newest
// first, as `newestOutcomes(mode, lesson, count)` reads at most `count` of them from the results.
using OutcomeReader = std::function<std::vector<bool>(const std::string& mode, int lesson, int count)>;
std::vector<LessonRecent> lessonWindows(const std::vector<ResultTotals>& totals, const OutcomeReader& newestOutcomes);

}  // namespace pimlow::server
