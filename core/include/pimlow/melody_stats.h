// What melodies add to the statistics: how a store keeps a melody's members, what its stored results
// say of each degree, and the progress page's "Melodies" card (success per length and per day).
// Mastery and unlocking read single notes only; the stores leave melodies out of those totals.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "pimlow/exercise_result.h"
#include "pimlow/progress_stats.h"

namespace pimlow {

// A melody's members as a store keeps them beside the single note's columns: the degrees and the
// first-attempt outcomes as JSON text ('["Do","Mi"]', '[true,false]'). None for a single note,
// whose row has none of them.
struct StoredMelodyColumns {
    std::string notes;
    std::string noteSuccesses;
    int correctNotes;

    bool operator==(const StoredMelodyColumns&) const = default;
};
std::optional<StoredMelodyColumns> storedMelodyColumns(const ExerciseResult& result);

// The columns read back, as the results list sends them; none for a single note's row (no
// `notes`), and none for text no store of ours wrote.
std::optional<MelodyRecord> readStoredMelody(const std::optional<std::string>& notes,
                                             const std::optional<std::string>& noteSuccesses,
                                             std::optional<long long> correctNotes);

// `exercises` stored results alike: of one chord type and first note, `successes` of them right, and
// the melody columns when they are melodies. Results stored in a window are counted by the store in
// such groups.
struct StoredResults {
    std::string mode;
    std::string note;
    long long exercises;
    long long successes;
    std::optional<std::string> notes;
    std::optional<std::string> noteSuccesses;
};
// The per-degree counts of the groups: a single note counts for its degree; each place of a melody
// counts for its own, right where it was right at the first attempt (noteOutcomes).
std::vector<DegreeCount> degreeCounts(const std::vector<StoredResults>& groups);

// Melodies of one length from an instant on (the store keeps them per quarter hour).
struct TimedMelodyCount {
    long long epochMs;
    int notes;
    long long exercises;
    long long successes;     // melodies right, every place at its first attempt
    long long correctNotes;  // places right at their first attempt
};

// As countsByLocalDay(), by date and then length.
std::vector<MelodyDailyCount> melodyCountsByLocalDay(const std::vector<TimedMelodyCount>& counts, long long nowMs,
                                                     int offsetMinutes, int days = kStatsDays);
// The `melodies` member of GET "/api/results/stats".
nlohmann::json toJson(const std::vector<MelodyDailyCount>& melodies);

// ---- The card, from the `melodies` of the statistics

struct MelodyLengthRow {
    int notes;
    long long exercises;
    int successPercentage;     // melodies right
    int notesRightPercentage;  // places right at their first attempt

    bool operator==(const MelodyLengthRow&) const = default;
};

struct MelodyCard {
    bool visible = false;                  // any melody in the statistics
    std::vector<MelodyLengthRow> lengths;  // lengths with melodies, shortest first
    // Success per day, a series per length ("notes2" … "notes5", text keys "melodyNotes2" …); shown
    // when its `visible` says so, like the page's other chart.
    DailyChart chart;

    bool operator==(const MelodyCard&) const = default;
};

// Entries {date, notes, exercises, successes, correctNotes}; unreadable dates, lengths outside 2–5
// and entries without exercises are left out, repeated ones add up.
MelodyCard melodyCard(const nlohmann::json& melodies);

void to_json(WireJson& j, const MelodyLengthRow& row);
void to_json(WireJson& j, const MelodyCard& card);

}  // namespace pimlow
