// The store in one SQLite file: the desktop's, and the default. A SqliteStore is one connection:
// use one per thread (sqlite_store_pool.h). SQLite's errors leave it as StoreFailure.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>
#include <SQLiteCpp/VariadicBind.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "store/store.h"

namespace pimlow::server {

// A new account's or class's id: random from 1 to 2^53 - 1 (JavaScript's safe integers).
inline constexpr const char* kRandomIdSql = "(abs(random() % 9007199254740991) + 1)";

class SqliteStore final : public Store {
public:
    // Opens (creating it and its directory when needed) and brings the schema up to date. The
    // directory is open to its owner only and the database files are readable by the owner only.
    // A file that is not a Pimlow database, or that a newer Pimlow has written, is refused with a
    // StoreRefusal and left exactly as it was.
    explicit SqliteStore(const std::filesystem::path& file);

    static std::filesystem::path fileIn(const std::filesystem::path& dataDir);

    // A read transaction holds one snapshot for all its reads; a write transaction takes the write
    // lock first (BEGIN IMMEDIATE), after this process's other writers.
    void transaction(Access access, const std::function<void()>& work) override;

    NameClash nameClash(const std::string& folded, const std::string& skeleton) override;
    CreatedUser createUser(const std::string& username, const std::string& folded, const std::string& skeleton,
                           const std::string& passwordHash, std::int64_t nowMs) override;
    void setPasswordHash(std::int64_t userId, const std::string& passwordHash) override;
    std::optional<User> findUser(const std::string& username, const std::string& folded) override;

    void createSession(const std::string& tokenHash, std::int64_t userId, std::int64_t expiresAtMs,
                       std::int64_t nowMs) override;
    std::optional<User> sessionUser(const std::string& tokenHash, std::int64_t nowMs) override;
    void deleteSession(const std::string& tokenHash) override;

    ThrottleUpdate stepThrottles(const std::vector<std::pair<std::string, ThrottleStep>>& keys,
                                 bool unlessLocked) override;
    void forgetThrottle(const std::string& key) override;
    std::optional<std::int64_t> nthNewestResultAt(std::int64_t userId, int nth) override;

    std::optional<AccountSettings> accountSettings(std::int64_t userId) override;
    void saveAccountSettings(std::int64_t userId, const AccountSettings& settings) override;

    bool addResult(std::int64_t userId, const ExerciseResult& result, const std::optional<std::string>& clientId,
                   std::int64_t nowMs) override;
    ResultsSummary resultsSummary(std::int64_t userId) override;
    ResultsStats resultsStats(std::int64_t userId, std::int64_t nowMs, int tzOffsetMinutes,
                              std::optional<int> days) override;

    std::optional<ClassRecord> createClass(std::int64_t teacherId, const std::string& name, const JoinCodeDraw& draw,
                                           std::int64_t nowMs) override;
    std::optional<ClassRecord> classById(std::int64_t classId) override;
    std::optional<ClassRecord> classByCode(const std::string& joinCode) override;
    ClassesOf classesOf(std::int64_t userId) override;
    JoinOutcome joinClass(std::int64_t classId, std::int64_t userId, std::int64_t nowMs) override;
    bool isClassMember(std::int64_t classId, std::int64_t userId) override;
    bool removeClassMember(std::int64_t classId, std::int64_t userId) override;
    std::optional<std::string> renewJoinCode(std::int64_t classId, const JoinCodeDraw& draw) override;
    void deleteClass(std::int64_t classId) override;
    std::vector<StudentActivity> classActivity(std::int64_t classId, std::int64_t sinceMs) override;

    CreatedAssignment createAssignment(std::int64_t classId, const AssignmentDraft& draft, std::int64_t nowMs) override;
    std::vector<Assignment> classAssignments(std::int64_t classId) override;
    bool deleteAssignment(std::int64_t classId, std::int64_t assignmentId) override;
    std::vector<ClassMember> classMembers(std::int64_t classId) override;
    std::vector<AssignmentOutcome> classAssignmentOutcomes(std::int64_t classId,
                                                           std::optional<std::int64_t> userId) override;
    std::vector<MemberAssignment> memberAssignments(std::int64_t userId) override;
    std::vector<AssignmentOutcome> memberAssignmentOutcomes(std::int64_t userId) override;
    std::vector<DegreeCount> classDegreeCounts(std::int64_t classId, std::int64_t sinceMs) override;
    std::vector<LessonStanding> classLessonStandings(std::int64_t classId) override;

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

}  // namespace pimlow::server
