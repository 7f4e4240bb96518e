// The store in a PostgreSQL database, shared by any number of servers (DATABASE_URL). Every query
// is a prepared statement, prepared once per connection; every request's work is one transaction,
// tried again when the database broke it off before it could take effect.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/store_pool.h"

namespace pqxx {
class transaction_base;
}

namespace pimlow::server {

// A DATABASE_URL as the server uses it: the text for libpq, and the same without its password for
// anything that is logged.
class PostgresAddress {
public:
    // None unless `url` begins with postgresql:// or postgres://.
    static std::optional<PostgresAddress> parse(const std::string& url);
    const std::string& connection() const { return connection_; }
    const std::string& shown() const { return shown_; }
    // `text` with the password, however it was written in the URL, replaced.
    std::string redacted(std::string text) const;

private:
    std::string connection_;
    std::string shown_;
    std::vector<std::string> secrets_;
};

class PostgresStore final : public Store {
public:
    // Connects on first use, and again after the connection broke.
    explicit PostgresStore(const PostgresAddress& address);
    ~PostgresStore() override;

    // Brings the schema up to date, one transaction that other servers starting at the same time
    // wait for. A database that holds other tables, or that a newer Pimlow has written, is
    // refused with a StoreRefusal and left untouched; one that cannot be reached is a StoreFailure.
    static void prepareDatabase(const PostgresAddress& address);

    NameClash nameClash(const std::string& folded, const std::string& skeleton) override;
    CreatedUser createUser(const std::string& username, const std::string& folded, const std::string& skeleton,
                           const std::string& passwordHash, std::int64_t nowMs) override;
    void setPasswordHash(std::int64_t userId, const std::string& passwordHash) override;
    std::optional<User> findUser(const std::string& username, const std::string& folded) override;

    void createSession(const std::string& tokenHash, std::int64_t userId, std::int64_t expiresAtMs,
                       std::int64_t nowMs) override;
    std::optional<User> sessionUser(const std::string& tokenHash, std::int64_t nowMs) override;
    void deleteSession(const std::string& tokenHash) override;

    long long loginWaitSeconds(const std::string& name) override;
    void recordLoginFailure(const std::string& name) override;
    void forgetLoginFailures(const std::string& name) override;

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
    template <typename Work>
    auto inTransaction(Work&& work);
    // inTransaction for the query groups written in files of their own.
    void transact(const std::function<void(pqxx::transaction_base&)>& work);
    Connection& connection();

    const PostgresAddress& address_;
    std::unique_ptr<Connection> connection_;
};

// A fixed number of connections (DATABASE_POOL), each lent to one thread at a time; a request that
// finds them all lent waits a while for one, then is refused as busy.
class PostgresStorePool final : public StorePool {
public:
    PostgresStorePool(PostgresAddress address, int size);

    Lease lease() override;
    int connections() const override { return static_cast<int>(stores_.size()); }
    const PostgresAddress& address() const { return address_; }

private:
    void giveBack(int slot) override;

    PostgresAddress address_;
    std::vector<std::unique_ptr<PostgresStore>> stores_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<int> free_;
};

inline constexpr int kDefaultPostgresPool = 8;

// The assignment group's statements (postgres_assignment_store.cpp), prepared with the others.
const std::vector<std::pair<const char*, std::string>>& assignmentStatements();

}  // namespace pimlow::server
