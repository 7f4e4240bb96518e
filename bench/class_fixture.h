// What the class benchmarks share: a teacher with a class of students on a running server, and a
// year of their practice written straight into the store.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <httplib.h>

namespace pimlow::bench {

httplib::Headers asUser(const std::string& cookie);

struct ClassFixture {
    std::string teacher;  // the teacher's session cookie
    std::string classId;
    std::vector<std::string> students;  // their cookies; the n-th is named "student n"
};

// Registers a teacher and `students` students, who join the teacher's new class. Exits the
// benchmark when a step fails.
ClassFixture setUpClass(int port, int students);

// `resultsEach` results per student spread over the year before `nowMs`, written in the order the
// students would have posted them; the server's triggers keep the totals, as for every post.
void storePractice(const std::filesystem::path& dataDir, const std::string& databaseUrl, int students, int resultsEach,
                   std::int64_t nowMs);

// Runs `sql` on the store (the SQLite file in `dataDir`, or the database at `databaseUrl`).
void execOnStore(const std::filesystem::path& dataDir, const std::string& databaseUrl, const std::string& sql);

std::int64_t wallClockMs();

}  // namespace pimlow::bench
