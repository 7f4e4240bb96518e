// The store in a PostgreSQL database, shared by any number of servers (DATABASE_URL). Every query
// is a prepared statement, prepared once per connection, and runs in the request's one transaction,
// which is run again when the database broke it off before it could take effect. Built into the
// PostgreSQL module only (postgres_module.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "store/postgres/postgres_address.h"
#include "store/store.h"

namespace pqxx {
class transaction_base;
}

namespace pimlow::server {

class PostgresStore final : public Store {
public:
    // Connects on first use, and again after the connection broke.
    explicit PostgresStore(const PostgresAddress& address);
    ~PostgresStore() override;

    // Brings the schema up to date (postgres_migrations.h); a database that cannot be reached is a
    // StoreFailure, one that Pimlow must leave alone a StoreRefusal.
    static void prepareDatabase(const PostgresAddress& address);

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
    struct Connection;  // libpqxx's, kept out of this header
    Connection& connection();
    // The transaction that transaction() holds open.
    pqxx::transaction_base& open();

    const PostgresAddress& address_;
    std::unique_ptr<Connection> connection_;
    pqxx::transaction_base* open_ = nullptr;
};

}  // namespace pimlow::server
