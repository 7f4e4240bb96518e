/*
 * Converts melody exercise results between their stored text columns and the statistics built from
 * them. storedMelodyColumns writes a result's degrees and per-note success flags as JSON array
 * text. readStoredMelody parses that text back and gives nothing if either column is absent, is
 * not an array, differs in length or holds an item of the wrong type. degreeCounts spreads stored
 * result groups over each degree they contain, and melodyCountsByLocalDay sums timed melody counts
 * per local day and melody length for toJson. melodyCard reads that JSON back, skipping bad
 * entries, into per-length rows and a daily chart.
 */
#include "pimlow/melody_stats.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "pimlow/mastery.h"
#include "pimlow/pitch.h"
#include "records/json_reader.h"

namespace pimlow {
namespace {

using nlohmann::json;

// Far beyond anyone's practice, and small enough that sums and products of them cannot overflow.
constexpr long long kMaxCount = 1LL << 40;

// Counts below 0 read as none, beyond `most` as `most`.
long long memberCount(const json& entry, const char* name, long long most = kMaxCount) {
    // A member that integerMember does not yield reads as 0, so -3 becomes 0 and 2^41 becomes
    // `most`.
    return std::clamp(detail::integerMember(entry, name).value_or(0), 0LL, most);
}

// The stored columns as the core wrote them; anything else reads as nothing.
std::optional<json> storedArray(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // Parsing with exceptions off turns malformed text into a discarded value instead of throwing.
    json parsed = json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
    return parsed;
}

// melodyCard strips this five-letter prefix with substr(5), so 3 notes gives "notes3" and then the
// text key "melodyNotes3".
std::string seriesName(int notes) {
    return "notes" + std::to_string(notes);
}

}  // namespace

std::optional<StoredMelodyColumns> storedMelodyColumns(const ExerciseResult& result) {
    // Only melodies have columns; an absent correctNotes is stored as 0.
    if (!isMelody(result)) return std::nullopt;
    json notes = json::array();
    for (Degree degree : result.notes) notes.push_back(degreeName(degree));
    json successes = json::array();
    for (bool success : result.noteSuccesses) successes.push_back(success);
    return StoredMelodyColumns{notes.dump(), successes.dump(), result.correctNotes.value_or(0)};
}

std::optional<MelodyRecord> readStoredMelody(const std::optional<std::string>& notes,
                                             const std::optional<std::string>& noteSuccesses,
                                             std::optional<long long> correctNotes) {
    auto degrees = storedArray(notes);
    auto successes = storedArray(noteSuccesses);
    // All three columns must be present and both arrays must be the same length; correctNotes is
    // taken without a range check and narrowed to int.
    if (!degrees || !successes || !correctNotes || degrees->size() != successes->size()) return std::nullopt;
    MelodyRecord record{{}, {}, static_cast<int>(*correctNotes)};
    for (std::size_t i = 0; i < degrees->size(); ++i) {
        // One mistyped item rejects the whole record rather than yielding part of it.
        if (!(*degrees)[i].is_string() || !(*successes)[i].is_boolean()) return std::nullopt;
        record.notes.push_back((*degrees)[i].get<std::string>());
        record.noteSuccesses.push_back((*successes)[i].get<bool>());
    }
    return record;
}

std::vector<DegreeCount> degreeCounts(const std::vector<StoredResults>& groups) {
    // Keying on (mode, note) merges duplicates from different groups; the map's order is replaced
    // by sortDegreeCounts at the end.
    std::map<std::pair<std::string, std::string>, DegreeCount> counts;
    auto add = [&](const std::string& mode, const std::string& note, long long exercises, long long successes) {
        DegreeCount& count = counts.try_emplace({mode, note}, DegreeCount{mode, note, 0, 0}).first->second;
        count.exercises += exercises;
        count.successes += successes;
    };
    for (const StoredResults& group : groups) {
        // The 0 only satisfies readStoredMelody's need for a correctNotes value; here only the
        // note and success arrays are used.
        const auto melody = readStoredMelody(group.notes, group.noteSuccesses, 0);
        if (!melody) {
            // A group whose columns do not read as a melody counts as a single-note exercise under
            // its own note.
            add(group.mode, group.note, group.exercises, group.successes);
            continue;
        }
        // Results of one group are alike: each place counts once per result.
        for (std::size_t i = 0; i < melody->notes.size(); ++i) {
            // With 4 exercises, notes [A, B] and successes [true, false], A gains 4 exercises and
            // 4 successes and B gains 4 exercises and 0 successes; a degree repeated within a
            // melody is added once per place.
            add(group.mode, melody->notes[i], group.exercises, melody->noteSuccesses[i] ? group.exercises : 0);
        }
    }
    std::vector<DegreeCount> out;
    out.reserve(counts.size());
    for (auto& entry : counts) out.push_back(std::move(entry.second));
    sortDegreeCounts(out);
    return out;
}

std::vector<MelodyDailyCount> melodyCountsByLocalDay(const std::vector<TimedMelodyCount>& counts, long long nowMs,
                                                     int offsetMinutes, int days) {
    // Only older counts are dropped; there is no upper bound, so timestamps after nowMs are kept.
    const long long startMs = statsWindowStartMs(nowMs, offsetMinutes, days);
    // Keying on (day, notes) orders the output by day, then by melody length.
    std::map<std::pair<long long, int>, MelodyDailyCount> byDay;
    for (const TimedMelodyCount& count : counts) {
        if (count.epochMs < startMs) continue;
        const long long day = localDayNumber(count.epochMs, offsetMinutes);
        MelodyDailyCount& sum =
            byDay.try_emplace({day, count.notes}, MelodyDailyCount{isoDate(day), count.notes, 0, 0, 0}).first->second;
        sum.exercises += count.exercises;
        sum.successes += count.successes;
        sum.correctNotes += count.correctNotes;
    }
    std::vector<MelodyDailyCount> daily;
    daily.reserve(byDay.size());
    for (auto& entry : byDay) daily.push_back(std::move(entry.second));
    return daily;
}

// These member names are the ones melodyCard reads back.
nlohmann::json toJson(const std::vector<MelodyDailyCount>& melodies) {
    json out = json::array();
    for (const MelodyDailyCount& m : melodies) {
        out.push_back({{"date", m.date},
                       {"notes", m.notes},
                       {"exercises", m.exercises},
                       {"successes", m.successes},
                       {"correctNotes", m.correctNotes}});
    }
    return out;
}

MelodyCard melodyCard(const nlohmann::json& melodies) {
    struct Sums {
        long long exercises = 0, successes = 0, correctNotes = 0;
    };
    std::map<int, Sums> byLength;
    json daily = json::array();
    if (melodies.is_array()) {
        for (const json& entry : melodies) {
            if (!entry.is_object()) continue;
            // An entry is kept only if notes reads within the melody length bounds, exercises is
            // positive and date is a real calendar date.
            const auto notes = detail::integerMember(entry, "notes", kMinMelodyNotes, kMaxMelodyNotes);
            const long long exercises = memberCount(entry, "exercises");
            const auto date = detail::textMember(entry, "date");
            if (!notes || exercises == 0 || !date || !dayNumberOf(*date)) continue;
            // Capping successes at exercises keeps each percentage at or below 100.
            const long long successes = std::min(memberCount(entry, "successes"), exercises);
            Sums& sums = byLength[static_cast<int>(*notes)];
            sums.exercises += exercises;
            sums.successes += successes;
            // The cap is every note played: 3 exercises of 4-note melodies allow at most 12
            // correct notes.
            sums.correctNotes += memberCount(entry, "correctNotes", exercises * *notes);
            daily.push_back({{"date", *date},
                             {"mode", seriesName(static_cast<int>(*notes))},
                             {"exercises", exercises},
                             {"successes", successes}});
        }
    }
    MelodyCard card;
    // The card shows whenever any entry survived, even if the chart itself is not visible.
    card.visible = !byLength.empty();
    for (const auto& [notes, sums] : byLength) {
        // notesRightPercentage divides right notes by all notes played: 2 exercises of 3 notes
        // with 5 right gives successPercentage(5, 6).
        card.lengths.push_back({notes, sums.exercises, successPercentage(sums.successes, sums.exercises),
                                successPercentage(sums.correctNotes, sums.exercises * notes)});
    }
    // The generic daily chart takes the "notesN" names as its modes; because they are not real
    // modes, their text keys are replaced on the next line.
    card.chart = dailyChart(daily);
    for (ChartSeries& series : card.chart.series) series.modeTextKey = "melodyNotes" + series.mode.substr(5);
    return card;
}

// Member names here are the wire form's names for each row.
void to_json(WireJson& j, const MelodyLengthRow& row) {
    j = WireJson{{"notes", row.notes},
                 {"exercises", row.exercises},
                 {"successPercentage", row.successPercentage},
                 {"notesRightPercentage", row.notesRightPercentage}};
}

void to_json(WireJson& j, const MelodyCard& card) {
    j = WireJson{{"visible", card.visible}, {"lengths", card.lengths}, {"chart", card.chart}};
}

}  // namespace pimlow
