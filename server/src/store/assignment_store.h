// What the server keeps of assignments, and what it reads of a class's results for them, for the
// class at a glance and for its gradebook. The queries are one group of the store (store.h), in each
// dialect: store/sqlite/sqlite_assignment_store.cpp and store/postgres/postgres_assignment_store.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <string>

#include "pimlow/assignments.h"
#include "pimlow/mastery.h"
#include "pimlow/progress_stats.h"
#include "pimlow/results_summary.h"

namespace pimlow::server {

// Gone: the class was deleted while the assignment was being set.
enum class AssignmentCreation { Created, Full, ClassGone };

struct CreatedAssignment {
    AssignmentCreation outcome;
    Assignment assignment;  // when Created
};

// A student's running totals and latest outcomes per lesson, as the results summary reads them.
struct LessonStanding {
    std::int64_t userId;
    std::vector<ResultTotals> totals;
    std::vector<LessonRecent> lessons;
};

// The table lesson_recent keeps a lesson's latest outcomes as bits, the newest lowest, and how many
// (32 at most): enough for the longest run the mastery rule looks at.
inline constexpr int kRecentOutcomesKept = 32;
static_assert(kMasteryWindowMax <= kRecentOutcomesKept);
inline LessonRecent lessonRecent(std::string mode, int lesson, std::int64_t outcomes, int count) {
    LessonRecent recent{std::move(mode), lesson, {}};
    for (int i = 0; i < count && i < kMasteryWindowMax; ++i) recent.successesNewestFirst.push_back((outcomes >> i) & 1);
    return recent;
}

class AssignmentQueries {
public:
    virtual ~AssignmentQueries() = default;
    // Counts the class's assignments and adds one in the same transaction, so that servers setting
    // assignments at once keep within kMaxAssignmentsPerClass. Set at `nowMs`.
    virtual CreatedAssignment createAssignment(std::int64_t classId, const AssignmentDraft& draft,
                                               std::int64_t nowMs) = 0;
    // Soonest due first.
    virtual std::vector<Assignment> classAssignments(std::int64_t classId) = 0;
    // False when the class has no such assignment.
    virtual bool deleteAssignment(std::int64_t classId, std::int64_t assignmentId) = 0;
    // The class's students in the roster's order (by folded name), with the time each joined.
    virtual std::vector<ClassMember> classMembers(std::int64_t classId) = 0;
    // The results of the class's students in each of its assignments' level and lesson, made since
    // it was set, in no order; those of one student when `userId` is given.
    virtual std::vector<AssignmentOutcome> classAssignmentOutcomes(std::int64_t classId,
                                                                   std::optional<std::int64_t> userId) = 0;
    // The assignments of every class `userId` belongs to, soonest due first.
    virtual std::vector<MemberAssignment> memberAssignments(std::int64_t userId) = 0;
    // That student's results in them, as classAssignmentOutcomes gives them.
    virtual std::vector<AssignmentOutcome> memberAssignmentOutcomes(std::int64_t userId) = 0;
    // Exercises and successes per chord type and degree, added up over the class's students, of the
    // results made since `sinceMs`.
    virtual std::vector<DegreeCount> classDegreeCounts(std::int64_t classId, std::int64_t sinceMs) = 0;
    // Each student's lesson totals and the latest kMasteryWindowMax outcomes of each lesson, for
    // the lesson they stand at; students without results are left out. Two reads, whatever the history.
    virtual std::vector<LessonStanding> classLessonStandings(std::int64_t classId) = 0;
};

}  // namespace pimlow::server
