/*
 * Checks the assignments module from both sides of the server. Parsing runs a teacher's draft body
 * through parseAssignment against a fixed clock. Progress turns timed results into a state and
 * figures for each student. The teacher's and the student's bodies are built and then read back
 * into views, and dueInWords words a due time relative to now. Every time is anchored on kNow,
 * kSet or kDue, so a case can sit one millisecond to either side of a boundary. All progress cases
 * share kAssignment, so their expected counts and percentages follow from its 3 exercises at 60%.
 */
#include "pimlow/assignments.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "pimlow/instant.h"

namespace pimlow {
namespace {

using nlohmann::json;

// Times are milliseconds since the epoch: kNow + 1 is the instant written "…17:30:00.001Z" in the
// cases below.
constexpr long long kMinute = 60'000;
constexpr long long kHour = 60 * kMinute;
constexpr long long kDay = 24 * kHour;
// 2026-03-05T17:30:00Z, the server's clock in these tests.
constexpr long long kNow = 1'772'731'800'000;

// Builds a body that parses, then applies the changes over it. A null value removes that member
// ("no due" drops due this way), and any other value sets or replaces it. Each case therefore
// differs from a valid draft only in the field it tests.
json draft(const json& changes = json::object()) {
    json body = {{"level", 2},
                 {"lesson", 3},
                 {"exercises", 30},
                 {"minSuccessPercent", 80},
                 {"due", "2026-03-12T18:00:00+01:00"}};
    for (const auto& [name, value] : changes.items()) {
        if (value.is_null()) {
            body.erase(name);
        } else {
            body[name] = value;
        }
    }
    return body;
}

// The accepted cases mark the edges: level 1 to 5, lesson 1 to 6, an integer count of 1 to 500,
// and a success of 0 to 100 percent. The due time must be strictly after now and no more than 730
// days ahead. A title is trimmed, and an empty one becomes no title, yet a title of blanks is
// refused. A member not in the draft, or a body that is not an object, is refused.
TEST(ParseAssignment, TakesALessonHowManyWhatSuccessAndByWhen) {
    struct Case {
        const char* name;
        json body;
        std::optional<AssignmentDraft> expected;  // none: refused
    };
    // The draft's due "2026-03-12T18:00:00+01:00" is 17:00 UTC, so parsing applies the offset and
    // keeps the UTC instant.
    const long long due = parseIsoInstant("2026-03-12T17:00:00Z").value();
    // "due now" writes kNow in the +01:00 offset (18:30+01:00 is 17:30Z), and it is refused, so a
    // due equal to now does not count as later.
    const Case cases[] = {
        {"no title", draft(), AssignmentDraft{std::nullopt, 2, 3, 30, 80, due}},
        {"a title, trimmed", draft({{"title", "  Week 3: minor thirds "}}),
         AssignmentDraft{"Week 3: minor thirds", 2, 3, 30, 80, due}},
        {"an empty title is none", draft({{"title", ""}}), AssignmentDraft{std::nullopt, 2, 3, 30, 80, due}},
        {"extremes", draft({{"level", 5}, {"lesson", 6}, {"exercises", 500}, {"minSuccessPercent", 100}}),
         AssignmentDraft{std::nullopt, 5, 6, 500, 100, due}},
        {"the least", draft({{"level", 1}, {"lesson", 1}, {"exercises", 1}, {"minSuccessPercent", 0}}),
         AssignmentDraft{std::nullopt, 1, 1, 1, 0, due}},
        {"due a millisecond from now", draft({{"due", "2026-03-05T17:30:00.001Z"}}),
         AssignmentDraft{std::nullopt, 2, 3, 30, 80, kNow + 1}},
        {"due 730 days ahead", draft({{"due", isoInstant(kNow + 730 * kDay)}}),
         AssignmentDraft{std::nullopt, 2, 3, 30, 80, kNow + 730 * kDay}},
        {"level 0", draft({{"level", 0}}), std::nullopt},
        {"level 6", draft({{"level", 6}}), std::nullopt},
        {"lesson 7", draft({{"lesson", 7}}), std::nullopt},
        {"lesson as text", draft({{"lesson", "3"}}), std::nullopt},
        {"no exercise", draft({{"exercises", 0}}), std::nullopt},
        {"501 exercises", draft({{"exercises", 501}}), std::nullopt},
        {"2.5 exercises", draft({{"exercises", 2.5}}), std::nullopt},
        {"success below 0%", draft({{"minSuccessPercent", -1}}), std::nullopt},
        {"success above 100%", draft({{"minSuccessPercent", 101}}), std::nullopt},
        {"no due", draft({{"due", nullptr}}), std::nullopt},
        {"a due without its offset", draft({{"due", "2026-03-12T18:00:00"}}), std::nullopt},
        {"a due that is a date only", draft({{"due", "2026-03-12"}}), std::nullopt},
        {"a due as a number", draft({{"due", kNow + kDay}}), std::nullopt},
        {"due now", draft({{"due", "2026-03-05T18:30:00+01:00"}}), std::nullopt},
        {"due yesterday", draft({{"due", "2026-03-04T18:30:00+01:00"}}), std::nullopt},
        {"due 731 days ahead", draft({{"due", isoInstant(kNow + 731 * kDay)}}), std::nullopt},
        {"a title of blanks", draft({{"title", "   "}}), std::nullopt},
        {"a title of 65 characters", draft({{"title", std::string(65, 't')}}), std::nullopt},
        {"a title with a line break", draft({{"title", "a\nb"}}), std::nullopt},
        {"a title that is a number", draft({{"title", 3}}), std::nullopt},
        {"another member", draft({{"classId", 4}}), std::nullopt},
        {"not an object", json::array(), std::nullopt},
    };
    // SCOPED_TRACE labels any failure with the case name, because all cases run inside one test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parseAssignment(c.body, kNow);
        if (c.expected) {
            // When a case that should be accepted is refused, the failure prints the FieldError
            // message, which names the field that failed.
            ASSERT_TRUE(std::holds_alternative<AssignmentDraft>(parsed)) << std::get<FieldError>(parsed).message;
            EXPECT_EQ(std::get<AssignmentDraft>(parsed), *c.expected);
        } else {
            EXPECT_TRUE(std::holds_alternative<FieldError>(parsed));
        }
    }
}

TEST(ParseAssignment, SaysWhichFieldAndWhatItMustBe) {
    // std::get throws if the body is accepted. gtest reports that exception as a failure of this
    // test.
    auto message = [](const json& body) { return std::get<FieldError>(parseAssignment(body, kNow)).message; };
    EXPECT_EQ(message(draft({{"exercises", 0}})), "exercises must be an integer from 1 to 500");
    EXPECT_EQ(message(draft({{"due", "tomorrow"}})),
              "due must be an ISO 8601 date and time with its offset, such as 2026-03-05T18:00:00+01:00");
    // 2026-03-01T10:00:00Z is before kNow, so this due is well formed but out of range. It gets
    // the range message, not the format one.
    EXPECT_EQ(message(draft({{"due", "2026-03-01T10:00:00Z"}})),
              "due must be later than now and at most 730 days ahead");
    // A title follows the rule of class names.
    EXPECT_EQ(message(draft({{"title", "   "}})),
              "title must be a text of 1 to 64 characters, without control characters");
}

// The assignment of these cases: set at S, due at D three days later; 3 exercises at 60% or more.
constexpr long long kSet = kNow - 10 * kDay;
// kSet is ten days before kNow, so kDue is seven days before it. Each progress case passes its own
// now, placed around these two instants.
constexpr long long kDue = kSet + 3 * kDay;
// In field order: id 1, class 7, no title, level 2, lesson 3, 3 exercises at 60% or more, set at
// kSet, due at kDue. The teacher body in the test below writes the same fields in the same order.
const Assignment kAssignment{1, 7, std::nullopt, 2, 3, 3, 60, kSet, kDue};

// The expected figures give the rules. Results before kSet are ignored, and one at kSet counts.
// Results are taken in time order, and the assignment completes at the first result where the
// count reaches 3 and the truncated rate reaches 60. That instant is completedAt: Done if it is at
// or before kDue, Late if after. An incomplete assignment is Missed only once now is past kDue.
// The reported count and percentage cover every result since kSet, including those after
// completion.
TEST(AssignmentProgress, StatesFromResultsBeforeAndAfterTheSetAndDueTimes) {
    struct Case {
        const char* name;
        std::vector<TimedOutcome> outcomes;
        long long now;
        AssignmentProgress expected;
    };
    using S = AssignmentState;
    // An hour before the due time, so an incomplete assignment is still open here and not Missed.
    const long long beforeDue = kDue - kHour;
    // Rates are truncated, not rounded: 1 of 3 shows 33 and 2 of 3 shows 66. In "a bad start made
    // up", the rate climbs 0, 0, 33, 50, 60 and completes at the fifth result. In "begun before
    // the due time", the third result brings 2 of 3 (66 ≥ 60) at kDue + 2h, which is Late, and the
    // fourth makes the total 3 of 4, or 75.
    const Case cases[] = {
        {"nothing yet, due ahead", {}, beforeDue, {0, 0, S::NotStarted, std::nullopt}},
        {"only results made before it was set",
         {{kSet - kHour, true}, {kSet - 1, true}, {kSet - kMinute, true}},
         beforeDue,
         {0, 0, S::NotStarted, std::nullopt}},
        {"a result at the very instant it was set counts",
         {{kSet, true}},
         beforeDue,
         {1, 100, S::InProgress, std::nullopt}},
        {"begun, too few",
         {{kSet + kHour, true}, {kSet + 2 * kHour, true}},
         beforeDue,
         {2, 100, S::InProgress, std::nullopt}},
        {"enough, but below the success asked",
         {{kSet + 1, true}, {kSet + 2, false}, {kSet + 3, false}},
         beforeDue,
         {3, 33, S::InProgress, std::nullopt}},
        {"enough at the success asked, before the due time",
         {{kSet + kHour, true}, {kSet + 2 * kHour, false}, {kSet + 3 * kHour, true}},
         beforeDue,
         {3, 66, S::Done, kSet + 3 * kHour}},
        {"done stays done once the due time has passed",
         {{kSet + kHour, true}, {kSet + 2 * kHour, false}, {kSet + 3 * kHour, true}},
         kDue + kDay,
         {3, 66, S::Done, kSet + 3 * kHour}},
        {"complete with the result made at the due time itself",
         {{kSet + kHour, true}, {kSet + 2 * kHour, true}, {kDue, true}},
         kDue + kDay,
         {3, 100, S::Done, kDue}},
        {"complete a millisecond after the due time",
         {{kSet + kHour, true}, {kSet + 2 * kHour, true}, {kDue + 1, true}},
         kDue + kDay,
         {3, 100, S::Late, kDue + 1}},
        {"begun before the due time, complete after it",
         {{kDue - kHour, true}, {kDue + kHour, false}, {kDue + 2 * kHour, true}, {kDue + 3 * kHour, true}},
         kDue + kDay,
         {4, 75, S::Late, kDue + 2 * kHour}},
        {"results made before it was set do not lift the rate",
         {{kSet - 3, true}, {kSet - 2, true}, {kSet - 1, true}, {kSet + 1, false}, {kSet + 2, false}, {kSet + 3, true}},
         kDue + kDay,
         {3, 33, S::Missed, std::nullopt}},
        {"nothing by the due time", {}, kDue + 1, {0, 0, S::Missed, std::nullopt}},
        {"begun but not complete by the due time", {{kSet + kHour, true}}, kDue + 1, {1, 100, S::Missed, std::nullopt}},
        {"not complete, at the due time itself: still in progress",
         {{kSet + kHour, true}},
         kDue,
         {1, 100, S::InProgress, std::nullopt}},
        {"later wrong answers never undo a finished assignment",
         {{kSet + 1, true},
          {kSet + 2, true},
          {kSet + 3, true},
          {kSet + 4, false},
          {kSet + 5, false},
          {kSet + 6, false}},
         beforeDue,
         {6, 50, S::Done, kSet + 3}},
        {"a bad start made up by more exercises",
         {{kSet + 1, false}, {kSet + 2, false}, {kSet + 3, true}, {kSet + 4, true}, {kSet + 5, true}},
         beforeDue,
         {5, 60, S::Done, kSet + 5}},
        {"results given in any order count in the order they were made",
         {{kSet + 3 * kHour, true}, {kSet + kHour, false}, {kDue + kHour, true}, {kSet + 2 * kHour, true}},
         kDue + kDay,
         {4, 75, S::Done, kSet + 3 * kHour}},
    };
    // Each case compares the whole AssignmentProgress: the count, the percentage, the state and
    // completedAt.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(assignmentProgress(kAssignment, c.outcomes, c.now), c.expected);
    }
}

// With minSuccessPercent 0, three wrong answers reach the required count and complete the
// assignment. Here now is kDue itself, so the completion still counts as Done.
TEST(AssignmentProgress, NoSuccessAskedIsEnoughExercisesAndResultsOfOneInstantKeepTheirOrder) {
    Assignment any = kAssignment;
    any.minSuccessPercent = 0;
    EXPECT_EQ(assignmentProgress(any, {{kSet + 1, false}, {kSet + 2, false}, {kSet + 3, false}}, kDue).state,
              AssignmentState::Done);
    // The third member of a TimedOutcome breaks ties between results made at the same instant: the
    // lower one counts first.
    Assignment one = kAssignment;
    one.exercises = 1;
    one.minSuccessPercent = 100;
    // A right answer first completes it; a wrong one first leaves 1 of 2. Their ids say which came first.
    EXPECT_EQ(assignmentProgress(one, {{kSet + 5, false, 8}, {kSet + 5, true, 7}}, kDue).state, AssignmentState::Done);
    EXPECT_EQ(assignmentProgress(one, {{kSet + 5, true, 8}, {kSet + 5, false, 7}}, kDue).state,
              AssignmentState::InProgress);
}

// Id 4 in class 7, titled, level 1, lesson 4, 2 exercises at 50%. It shares kAssignment's set and
// due times.
const Assignment kScales{4, 7, "Scales", 1, 4, 2, 50, kSet, kDue};

// Each outcome names the assignment and the student, then the time and whether the answer was
// right. Progress is therefore counted per assignment and per member. Ben finishes Scales at kDue
// + 1h, so Scales counts him late. His one wrong answer on assignment 1 leaves him missed there.
TEST(AssignmentBodies, TheTeacherSeesEveryStudentAndTheCountsPerState) {
    const std::vector<ClassMember> members = {{11, "Ana", 0}, {12, "Ben", 0}, {13, "Cleo", 0}};
    const std::vector<AssignmentOutcome> outcomes = {
        {1, 11, kSet + kHour, true},  {1, 11, kSet + 2 * kHour, true}, {1, 11, kSet + 3 * kHour, true},
        {1, 12, kSet + kHour, false}, {4, 12, kSet + kHour, true},     {4, 12, kDue + kHour, true},
    };
    // Now is a day past the due time, so every incomplete student is counted as missed.
    const json body = teacherAssignmentsBody({kAssignment, kScales}, members, outcomes, kDue + kDay);
    // Students come out in the order of the members list, and members with no results are listed
    // with zero figures. Instants are written in UTC with milliseconds.
    EXPECT_EQ(body, json::parse(R"({"assignments": [
      {"id": 1, "classId": 7, "title": null, "level": 2, "lesson": 3, "exercises": 3, "minSuccessPercent": 60,
       "setAt": "2026-02-23T17:30:00.000Z", "due": "2026-02-26T17:30:00.000Z",
       "counts": {"notStarted": 0, "inProgress": 0, "done": 1, "late": 0, "missed": 2},
       "students": [
         {"userId": 11, "username": "Ana", "progress": {"exercises": 3, "successPercentage": 100, "state": "done",
          "completedAt": "2026-02-23T20:30:00.000Z"}},
         {"userId": 12, "username": "Ben", "progress": {"exercises": 1, "successPercentage": 0, "state": "missed",
          "completedAt": null}},
         {"userId": 13, "username": "Cleo", "progress": {"exercises": 0, "successPercentage": 0, "state": "missed",
          "completedAt": null}}]},
      {"id": 4, "classId": 7, "title": "Scales", "level": 1, "lesson": 4, "exercises": 2, "minSuccessPercent": 50,
       "setAt": "2026-02-23T17:30:00.000Z", "due": "2026-02-26T17:30:00.000Z",
       "counts": {"notStarted": 0, "inProgress": 0, "done": 0, "late": 1, "missed": 2},
       "students": [
         {"userId": 11, "username": "Ana", "progress": {"exercises": 0, "successPercentage": 0, "state": "missed",
          "completedAt": null}},
         {"userId": 12, "username": "Ben", "progress": {"exercises": 2, "successPercentage": 100, "state": "late",
          "completedAt": "2026-02-26T18:30:00.000Z"}},
         {"userId": 13, "username": "Cleo", "progress": {"exercises": 0, "successPercentage": 0, "state": "missed",
          "completedAt": null}}]}
    ]})"));
    // The teacher's view reads it back as it was written.
    const ClassAssignmentsView view = classAssignmentsView(body, kDue + kDay);
    ASSERT_EQ(view.assignments.size(), 2u);
    EXPECT_EQ(view.assignments[1].title, "Scales");
    // Overdue follows from now being past the due time.
    EXPECT_TRUE(view.assignments[1].overdue);
    EXPECT_EQ(view.assignments[1].counts, (StateCounts{0, 0, 0, 1, 2}));
    EXPECT_EQ(view.assignments[1].students[1],
              (StudentProgressRow{12, "Ben", {2, 100, AssignmentState::Late, "2026-02-26T18:30:00.000Z"}}));
    // Rows are per student and columns per assignment. [0][1] is Ben (12) on Scales, the second
    // assignment, which he finished late.
    EXPECT_EQ(progressTable({12, 13}, {kAssignment, kScales}, outcomes, kDue + kDay)[0][1].state,
              AssignmentState::Late);
}

TEST(AssignmentBodies, AStudentSeesTheirOwnProgressAndTheClass) {
    // One right answer of the 2 asked, an hour before the due time, gives inProgress with no
    // completedAt. The class name and the teacher come from the entry, not from the assignment.
    const json body = memberAssignmentsBody({{kScales, "Choir", "Tess"}}, {{4, 12, kSet + kHour, true}}, kDue - kHour);
    EXPECT_EQ(body["assignments"][0]["className"], "Choir");
    EXPECT_EQ(body["assignments"][0]["teacher"], "Tess");
    EXPECT_EQ(body["assignments"][0]["progress"],
              json::parse(R"({"exercises": 1, "successPercentage": 100, "state": "inProgress", "completedAt": null})"));
}

// Builds one entry of the student's body, the same as the teacher's fields plus className, teacher
// and progress. Only the id, the due time and the state vary; the figures are always 4 exercises
// at 75%.
json studentEntry(long long id, long long dueMs, const char* state) {
    return {{"id", id},
            {"classId", 7},
            {"title", nullptr},
            {"level", 1},
            {"lesson", 2},
            {"exercises", 10},
            {"minSuccessPercent", 70},
            {"setAt", isoInstant(kSet)},
            {"due", isoInstant(dueMs)},
            {"className", "Choir"},
            {"teacher", "Tess"},
            {"progress", {{"exercises", 4}, {"successPercentage", 75}, {"state", state}, {"completedAt", nullptr}}}};
}

// The open list holds the entries not yet done or late, sorted by due time, soonest first. Entry
// 3, missed exactly seven days ago, stays; entry 4, missed one millisecond earlier, is dropped.
// Done and late entries appear in justFinished only if their id is in the third argument: 5 and 6
// do, and 7 does not. Entries with an unreadable due time or no id are skipped.
TEST(StudentAssignmentsView, OpenOnesSoonestFirstAndThoseJustFinished) {
    const json body = {{"assignments",
                        {studentEntry(1, kNow + 3 * kDay, "inProgress"),
                         studentEntry(2, kNow + kDay, "notStarted"),
                         studentEntry(3, kNow - 7 * kDay, "missed"),
                         studentEntry(4, kNow - 7 * kDay - 1, "missed"),
                         studentEntry(5, kNow + kDay, "done"),
                         studentEntry(6, kNow - kDay, "late"),
                         studentEntry(7, kNow + 2 * kDay, "done"),
                         {{"id", 8}, {"due", "soon"}},
                         {{"due", "x"}}}}};
    const StudentAssignmentsView view = studentAssignmentsView(body, kNow, {1, 5, 6});
    std::vector<long long> open, finished;
    for (const auto& row : view.open) open.push_back(row.id);
    for (const auto& row : view.justFinished) finished.push_back(row.id);
    // A missed one stays a week, to be made up late; one finished before is not news.
    EXPECT_EQ(open, (std::vector<long long>{3, 2, 1}));
    EXPECT_EQ(finished, (std::vector<long long>{5, 6}));
    // Entry 3 leads the list because its due time is the earliest, and it is overdue because that
    // time is before kNow.
    EXPECT_TRUE(view.open[0].overdue);
    EXPECT_EQ(view.open[2].progress, (ProgressFigures{4, 75, AssignmentState::InProgress, std::nullopt}));
    EXPECT_EQ(view.open[2].className, "Choir");
}

// Out-of-range or wrongly typed fields fall back to the lowest value and are not clamped. Level 9
// becomes 1, not 5, and success 150 becomes 0. A negative count becomes 0, and an unknown state
// reads as NotStarted. Students with id 0 or no id, an assignment with id -1 and a non-object
// entry are all dropped.
TEST(AssignmentViews, ReadWhatTheyCanOfAnythingElse) {
    const json body = {{"assignments",
                        {{{"id", 3},
                          {"due", "2026-03-06T10:00:00Z"},
                          {"title", ""},
                          {"level", 9},
                          {"lesson", "2"},
                          {"exercises", -4},
                          {"minSuccessPercent", 150},
                          {"counts", {{"done", -2}, {"late", 3}}},
                          {"students",
                           {{{"userId", 5}, {"progress", {{"state", "finished"}, {"exercises", -1}}}},
                            {{"userId", 0}},
                            {{"username", "no id"}}}}},
                         {{"id", -1}, {"due", "2026-03-06T10:00:00Z"}},
                         "not an entry"}}};
    const ClassAssignmentsView view = classAssignmentsView(body, kNow);
    ASSERT_EQ(view.assignments.size(), 1u);
    const TeacherAssignmentRow& row = view.assignments[0];
    EXPECT_EQ(row.title, std::nullopt);
    EXPECT_EQ(std::tuple(row.level, row.lesson, row.exercises, row.minSuccessPercent), std::tuple(1, 1, 1, 0));
    EXPECT_EQ(row.counts, (StateCounts{0, 0, 0, 3, 0}));
    EXPECT_EQ(row.students,
              (std::vector<StudentProgressRow>{{5, "", {0, 0, AssignmentState::NotStarted, std::nullopt}}}));
    // Not overdue, because 2026-03-06T10:00Z is after kNow (2026-03-05T17:30Z).
    EXPECT_FALSE(row.overdue);
    // A body that is not an object yields an empty view rather than an error.
    EXPECT_EQ(classAssignmentsView(json::array(), kNow).assignments.size(), 0u);
}

// The offsets are minutes east of UTC, one for the due time and one for now. Within the hour, the
// answer is in minutes rounded to nearest: 20 s gives 0, and 90 s gives 2. Within the same local
// day, it is in hours. Otherwise, it is the difference in local calendar dates. Example from the
// last case: now is 18:30 on the 5th at +60, and the due time is 22:30Z on the 6th, which is 00:30
// on the 7th at +120, so the answer is 2 days.
TEST(DueInWords, MinutesWithinTheHourHoursTheSameDayElseCalendarDays) {
    struct Case {
        const char* name;
        long long due;
        long long now;
        int dueOffset;
        int nowOffset;
        RelativeTime expected;
    };
    // 17:30 UTC is 18:30 in Rome (+60), 12:30 in New York (-300).
    const Case cases[] = {
        {"in 25 minutes", kNow + 25 * kMinute, kNow, 60, 60, {25, "minute"}},
        {"in under a minute", kNow + 20'000, kNow, 60, 60, {0, "minute"}},
        {"half a minute rounds up", kNow + 90'000, kNow, 60, 60, {2, "minute"}},
        {"59 minutes ago", kNow - 59 * kMinute, kNow, 60, 60, {-59, "minute"}},
        {"in 5 hours, the same evening", kNow + 5 * kHour, kNow, 60, 60, {5, "hour"}},
        {"6 hours ago, this morning", kNow - 6 * kHour, kNow, 60, 60, {-6, "hour"}},
        {"after midnight in Rome: tomorrow", kNow + 6 * kHour, kNow, 60, 60, {1, "day"}},
        {"the same instant in New York is still today", kNow + 6 * kHour, kNow, -300, -300, {6, "hour"}},
        {"in a week", kNow + 7 * kDay, kNow, 60, 60, {7, "day"}},
        {"yesterday", kNow - 20 * kHour, kNow, 60, 60, {-1, "day"}},
        {"a clock change between: each instant in its own offset", kNow + kDay + 5 * kHour, kNow, 120, 60, {2, "day"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dueInWords(c.due, c.now, c.dueOffset, c.nowOffset), c.expected);
    }
}

}  // namespace
}  // namespace pimlow
