// What the progress page shows of a results summary: ratings, the overall rating, and each row's
// values ready to display. The page only looks texts up and lays them out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pimlow/pitch.h"
#include "pimlow/results_summary.h"

namespace pimlow {

enum class Rating { Mastered, KeepTraining, Novice, NoData };

// "mastered", "keepTraining", "novice", "noData".
std::string_view ratingName(Rating rating);
// The text key of the rating's label ("ratingMastered" …).
std::string_view ratingTextKey(Rating rating);

// 95 and up masters, below 70 is a novice, between them the user keeps training.
Rating ratingOf(double successPercentage);

struct LevelRate {
    int level;
    double successPercentage;
};
// All five levels mastered gives "mastered"; no level rated gives "noData"; any novice level gives
// "novice"; anything else "keepTraining". A later entry for a level replaces an earlier one, and
// levels outside 1–5 do not count.
Rating overallRating(const std::vector<LevelRate>& summary);

// The chord type's text key ("chordModeMinor" …), "modeUnspecified" for any other text.
std::string_view modeTextKey(std::string_view mode);

// Milliseconds as seconds to a tenth, halves rounded up: 2449 → 2.4, 2451 → 2.5; none stays none.
// The page writes the figure in its language (2.4 s, 2,4 s).
std::optional<double> responseTimeSeconds(std::optional<double> milliseconds);

struct LessonRow {
    std::string modeTextKey;
    std::optional<int> lesson;
    // The level to open, or none when the row is not a link ("unspecified", or no lesson).
    std::optional<int> linkLevel;
    std::string keyLabel;  // in the note nomenclature, "—" when there is no key
    long long exercises;
    double successPercentage;
    std::optional<double> avgResponseSeconds;
    Rating rating;

    bool operator==(const LessonRow&) const = default;
};

struct ModeRow {
    std::string modeTextKey;
    long long exercises;
    double successPercentage;
    std::optional<double> avgResponseSeconds;
    Rating rating;

    bool operator==(const ModeRow&) const = default;
};

enum class Outcome { Correct, TimedOut, Incorrect };
std::string_view outcomeName(Outcome outcome);  // "correct", "timedOut", "incorrect"

struct RecentRow {
    std::string createdAt;  // as stored: the page turns it into local time
    std::optional<long long> level;
    std::string note;  // as stored ("HighDo")
    // The stored key, mode and octaves, each only when present; octaves as text ("3", "all").
    std::optional<std::string> key;
    std::optional<std::string> mode;
    std::optional<std::string> octaves;
    Outcome outcome;
    // What the page shows: the note named like the note buttons in its key and mode ("Do" for the
    // upper tonic; without a key in solfège), or as stored when it names no degree; a melody's notes
    // so named in order, joined by en dashes ("Do–Mi–Sol"); the key in the
    // nomenclature; the chord type's text key.
    std::string noteLabel;
    std::optional<std::string> keyLabel;
    std::optional<std::string> modeTextKey;

    bool operator==(const RecentRow&) const = default;
};

struct ProgressView {
    bool hasSummary = false;
    Rating overall = Rating::NoData;
    std::vector<LessonRow> lessons;
    std::vector<ModeRow> modes;
    std::vector<RecentRow> recent;

    bool operator==(const ProgressView&) const = default;
};

// The page's rows from the results summary, in the order received.
ProgressView progressView(const ReceivedSummary& summary, Nomenclature nomenclature);

// The wire form: the same members, ratings and outcomes by name, none as null.
void to_json(WireJson& j, Rating rating);
void to_json(WireJson& j, Outcome outcome);
void to_json(WireJson& j, const LessonRow& row);
void to_json(WireJson& j, const ModeRow& row);
void to_json(WireJson& j, const RecentRow& row);
void to_json(WireJson& j, const ProgressView& view);

}  // namespace pimlow
