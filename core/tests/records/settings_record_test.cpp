/*
 * Tests the stored settings record. loadSettingsRecord reads optional text into a SettingsRecord
 * without ever failing: unreadable text gives the defaults, and each unusable or missing field
 * falls back to its own default while the rest are kept. saveSettingsRecord writes members in a
 * fixed order with no white space, so outputs are compared byte for byte. Round trips check that
 * the two agree across keys, instruments, volumes and versions.
 */
#include "pimlow/settings_record.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pimlow {
namespace {

// No field here holds its default value, so any field reset to its default shows up. The text is
// also exactly what saveSettingsRecord writes for fullRecord, with octaves "all" as a string where
// the other spreads are numbers.
constexpr std::string_view kFullRecord =
    R"({"key":"F#","instrument":"violin","chordVolume":0.75,"referenceSound":"cadence","octaveReference":"C4",)"
    R"("playbackScaleOnError":false,"mode":"diminished","octaves":"all","resolveToDo":true,)"
    R"("focusOnWeakNotes":true,"randomKey":true})";

// The same record as kFullRecord, in memory: the inner braces hold key, instrument, volume,
// reference sound, octave reference and the four flags, followed by octaves and mode.
SettingsRecord fullRecord() {
    return {{Key::Fs, Instrument::Violin, 0.75, ReferenceSound::Cadence, OctaveReference::C4, false, true, true, true},
            OctaveSpread::All,
            Mode::Diminished};
}

TEST(LoadSettingsRecord, NothingUsableGivesTheDefaults) {
    // A default-constructed record is the fallback every later expectation compares against; 1.5
    // is exact in binary, so the volume can be compared with ==.
    const SettingsRecord defaults;
    EXPECT_EQ(defaults.octaves, OctaveSpread::One);
    EXPECT_EQ(defaults.key, Key::C);
    EXPECT_EQ(defaults.mode, Mode::Major);
    EXPECT_EQ(defaults.instrument, Instrument::Guitar);
    EXPECT_EQ(defaults.chordVolume, 1.5);
    EXPECT_EQ(defaults.referenceSound, ReferenceSound::Chord);
    EXPECT_EQ(defaults.octaveReference, OctaveReference::C3);
    EXPECT_TRUE(defaults.playbackScaleOnError);
    EXPECT_FALSE(defaults.resolveToDo);
    EXPECT_FALSE(defaults.focusOnWeakNotes);
    EXPECT_FALSE(defaults.randomKey);

    // Absent text, empty text, malformed or truncated JSON, and JSON that is not an object all
    // give the defaults. The truncated object loses even its valid key, and {} gives the defaults
    // because every field is missing.
    const std::optional<std::string_view> stored[] = {std::nullopt, "",      "not json", R"({"key":"D")", "null",
                                                      "[]",         "\"C\"", "42",       "true",          "{}"};
    for (const auto& text : stored) {
        SCOPED_TRACE(text ? std::string(*text) : "(nothing)");
        EXPECT_EQ(loadSettingsRecord(text), defaults);
    }
}

TEST(LoadSettingsRecord, ValidFieldsAreKept) {
    EXPECT_EQ(loadSettingsRecord(kFullRecord), fullRecord());
}

TEST(LoadSettingsRecord, InvalidFieldsFallBackOneByOne) {
    SettingsRecord expected;
    expected.instrument = Instrument::Organ;
    // octaves 2 is none of 1, 3, 5 or "all", "H" is no key, and a volume of 0 is not positive, so
    // only the organ survives.
    EXPECT_EQ(loadSettingsRecord(R"({"octaves":2,"key":"H","chordVolume":0,"instrument":"organ"})"), expected);
}

// Start from a record with no default value in it, spoil one field, and only that field resets.
TEST(LoadSettingsRecord, EachBadFieldResetsOnlyItself) {
    struct Case {
        const char* field;
        nlohmann::json bad;
        // A plain function pointer, which each captureless lambda below converts to.
        void (*reset)(SettingsRecord&);
    };
    // Each lambda copies one member from a fresh default record, so expected becomes fullRecord
    // with just that member at its default.
    auto octaves = [](SettingsRecord& r) { r.octaves = SettingsRecord{}.octaves; };
    auto key = [](SettingsRecord& r) { r.key = SettingsRecord{}.key; };
    auto mode = [](SettingsRecord& r) { r.mode = SettingsRecord{}.mode; };
    auto instrument = [](SettingsRecord& r) { r.instrument = SettingsRecord{}.instrument; };
    auto volume = [](SettingsRecord& r) { r.chordVolume = SettingsRecord{}.chordVolume; };
    auto sound = [](SettingsRecord& r) { r.referenceSound = SettingsRecord{}.referenceSound; };
    auto reference = [](SettingsRecord& r) { r.octaveReference = SettingsRecord{}.octaveReference; };
    auto scale = [](SettingsRecord& r) { r.playbackScaleOnError = SettingsRecord{}.playbackScaleOnError; };
    auto resolve = [](SettingsRecord& r) { r.resolveToDo = SettingsRecord{}.resolveToDo; };
    auto focus = [](SettingsRecord& r) { r.focusOnWeakNotes = SettingsRecord{}.focusOnWeakNotes; };
    auto randomKey = [](SettingsRecord& r) { r.randomKey = SettingsRecord{}.randomKey; };
    // Matching is strict. Letter case must agree ("c", "Major", "Piano", "Cadence", "c4"), and
    // text is not taken for numbers or booleans ("3", "2", "false"). Numbers are not taken for
    // booleans, a fractional or boolean octave count is refused, and null counts as unusable.
    const Case cases[] = {
        {"octaves", 2, octaves},
        {"octaves", "3", octaves},
        {"octaves", "ALL", octaves},
        {"octaves", 3.5, octaves},
        {"octaves", true, octaves},
        {"octaves", nullptr, octaves},
        {"key", "H", key},
        {"key", "c", key},
        {"key", "Gb", key},
        {"key", 0, key},
        {"mode", "Major", mode},
        {"mode", "dominant 7", mode},
        {"mode", nlohmann::json::array({"minor"}), mode},
        {"instrument", "Piano", instrument},
        {"instrument", "flute", instrument},
        {"instrument", 1, instrument},
        {"chordVolume", 0, volume},
        {"chordVolume", -0.5, volume},
        {"chordVolume", "2", volume},
        {"chordVolume", true, volume},
        {"chordVolume", nullptr, volume},
        {"referenceSound", "Chord", sound},
        {"referenceSound", false, sound},
        {"referenceSound", "Cadence", sound},
        {"referenceSound", "cadence (I-IV-V-I)", sound},
        {"octaveReference", "c4", reference},
        {"octaveReference", "C5", reference},
        {"octaveReference", 4, reference},
        {"playbackScaleOnError", "false", scale},
        {"playbackScaleOnError", 0, scale},
        {"playbackScaleOnError", nullptr, scale},
        {"resolveToDo", "true", resolve},
        {"resolveToDo", 1, resolve},
        {"focusOnWeakNotes", "yes", focus},
        {"randomKey", "random", randomKey},
        {"randomKey", nullptr, randomKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.bad.dump());
        // Reparsed every pass, so the field spoiled by one case never leaks into the next.
        auto stored = nlohmann::json::parse(kFullRecord);
        stored[c.field] = c.bad;
        SettingsRecord expected = fullRecord();
        c.reset(expected);
        EXPECT_EQ(loadSettingsRecord(stored.dump()), expected);
        // The same happens when the field is missing altogether.
        stored.erase(c.field);
        EXPECT_EQ(loadSettingsRecord(stored.dump()), expected);
    }
}

TEST(LoadSettingsRecord, AllowedOctavesAndVolumes) {
    struct OctavesCase {
        const char* json;
        OctaveSpread spread;
    };
    const OctavesCase octaves[] = {
        {"1", OctaveSpread::One},       {"3", OctaveSpread::Three},   {"5", OctaveSpread::Five},
        {"\"all\"", OctaveSpread::All}, {"3.0", OctaveSpread::Three},
    };
    for (const auto& c : octaves) {
        SCOPED_TRACE(c.json);
        // 3.0 is read as the spread Three because its value is whole; the spread "all" comes only
        // as a string.
        EXPECT_EQ(loadSettingsRecord(std::string(R"({"octaves":)") + c.json + "}").octaves, c.spread);
    }
    // Any positive volume is kept, not only the ones the dialog offers.
    for (double volume : {3.0, 0.5, 2.0, 0.01, 100.0}) {
        SCOPED_TRACE(volume);
        nlohmann::json stored = {{"chordVolume", volume}};
        EXPECT_EQ(loadSettingsRecord(stored.dump()).chordVolume, volume);
    }
    // An integer 3, the form in which saveSettingsRecord writes whole volumes, still reads as the
    // volume 3.0.
    EXPECT_EQ(loadSettingsRecord(R"({"chordVolume":3})").chordVolume, 3.0);
}

TEST(SaveSettingsRecord, WritesTheMembersInOrderWithoutWhiteSpace) {
    EXPECT_EQ(saveSettingsRecord(SettingsRecord{}),
              R"({"key":"C","instrument":"guitar","chordVolume":1.5,"referenceSound":"chord",)"
              R"("octaveReference":"C3","playbackScaleOnError":true,"mode":"major","octaves":1,)"
              R"("resolveToDo":false,"focusOnWeakNotes":false,"randomKey":false})");
    EXPECT_EQ(saveSettingsRecord(fullRecord()), kFullRecord);

    SettingsRecord whole;
    whole.chordVolume = 2;
    whole.octaves = OctaveSpread::Three;
    whole.instrument = Instrument::Piano;
    whole.mode = Mode::Augmented;
    // A whole volume of 2 is written as 2, not 2.0, and the spread Three as the number 3.
    EXPECT_EQ(saveSettingsRecord(whole),
              R"({"key":"C","instrument":"piano","chordVolume":2,"referenceSound":"chord",)"
              R"("octaveReference":"C3","playbackScaleOnError":true,"mode":"augmented","octaves":3,)"
              R"("resolveToDo":false,"focusOnWeakNotes":false,"randomKey":false})");
}

// Records of the versions before the functional method read as they were written, with its options
// off; a record with them, read by this version, keeps them, and fields of a later version are
// passed over without harm to the rest.
TEST(LoadSettingsRecord, RecordsOfOtherVersionsKeepWhatTheyHold) {
    // Besides lacking the three newer flags, this record uses "tonic" and a numeric octaves, and
    // both are read.
    const std::string older =
        R"({"key":"Eb","instrument":"organ","chordVolume":1.25,"referenceSound":"tonic","octaveReference":"C4",)"
        R"("playbackScaleOnError":false,"mode":"minor","octaves":3})";
    SettingsRecord expected{
        {Key::Eb, Instrument::Organ, 1.25, ReferenceSound::Tonic, OctaveReference::C4, false, false, false, false},
        OctaveSpread::Three,
        Mode::Minor};
    EXPECT_EQ(loadSettingsRecord(older), expected);

    auto newer = nlohmann::json::parse(kFullRecord);
    newer["metronome"] = true;
    newer["referenceSoundVolume"] = 0.5;
    EXPECT_EQ(loadSettingsRecord(newer.dump()), fullRecord());
}

TEST(SaveSettingsRecord, RoundTripsThroughLoad) {
    constexpr std::array<OctaveSpread, 4> kSpreads{OctaveSpread::One, OctaveSpread::Three, OctaveSpread::Five,
                                                   OctaveSpread::All};
    constexpr std::array<Instrument, 4> kInstruments{Instrument::Piano, Instrument::Guitar, Instrument::Violin,
                                                     Instrument::Organ};
    constexpr std::array<ReferenceSound, 4> kSounds{ReferenceSound::Chord, ReferenceSound::Tonic, ReferenceSound::None,
                                                    ReferenceSound::Cadence};
    constexpr std::array<double, 7> kVolumes{0.5, 0.75, 1, 1.25, 1.5, 1.75, 2};
    // Each key in kAllKeys gets one record; the other arrays are indexed modulo their sizes, and
    // the flags use periods 2, 3 and 4, so combinations vary. For i = 3 the record gets Organ,
    // 1.25, Cadence, C4, spread All, and the flags false, true, false, true.
    for (std::size_t i = 0; i < kAllKeys.size(); ++i) {
        const SettingsRecord record{
            {kAllKeys[i], kInstruments[i % kInstruments.size()], kVolumes[i % kVolumes.size()],
             kSounds[i % kSounds.size()], i % 2 == 0 ? OctaveReference::C3 : OctaveReference::C4, i % 3 != 0,
             i % 2 == 1, i % 3 == 1, i % 4 == 3},
            kSpreads[i % kSpreads.size()],
            kAllModes[i % kAllModes.size()]};
        const std::string text = saveSettingsRecord(record);
        SCOPED_TRACE(text);
        EXPECT_EQ(loadSettingsRecord(text), record);
    }
}

// "Notes per exercise" is written after every older member, and only when above 1: a record of
// single notes is byte for byte the one older versions write, and one without it reads as 1.
TEST(SettingsRecordNotesPerExercise, StoredLastAndOnlyAboveOne) {
    SettingsRecord melody = fullRecord();
    melody.notesPerExercise = 4;
    const std::string text = saveSettingsRecord(melody);
    // The expected text is kFullRecord with its closing brace dropped by substr and the new member
    // appended before a fresh brace.
    EXPECT_EQ(text, std::string(kFullRecord.substr(0, kFullRecord.size() - 1)) + R"(,"notesPerExercise":4})");
    EXPECT_EQ(loadSettingsRecord(text), melody);
    // A record without the member reads as 1, and a record holding 1 is saved without it, byte for
    // byte as kFullRecord.
    EXPECT_EQ(loadSettingsRecord(kFullRecord).notesPerExercise, 1);
    EXPECT_EQ(saveSettingsRecord(fullRecord()), kFullRecord);

    // Whole values from 1 to 5 are kept, with 3.0 read as 3; zero, six, negative, fractional,
    // text, boolean and null values all fall back to 1.
    const std::pair<nlohmann::json, int> cases[] = {
        {1, 1}, {2, 2}, {5, 5}, {3.0, 3}, {0, 1}, {6, 1}, {-2, 1}, {2.5, 1}, {"3", 1}, {true, 1}, {nullptr, 1},
    };
    for (const auto& [stored, read] : cases) {
        SCOPED_TRACE(stored.dump());
        auto record = nlohmann::json::parse(kFullRecord);
        record["notesPerExercise"] = stored;
        const SettingsRecord loaded = loadSettingsRecord(record.dump());
        EXPECT_EQ(loaded.notesPerExercise, read);
        // Only this field falls back.
        SettingsRecord expected = fullRecord();
        expected.notesPerExercise = read;
        // Comparing the whole record checks that a bad count leaves every other member as stored.
        EXPECT_EQ(loaded, expected);
    }
}

TEST(ReferenceSound, Names) {
    for (ReferenceSound sound : kAllReferenceSounds) {
        // Every reference sound survives a name-then-parse round trip; the capitalised "None" is
        // refused, so names are matched case-sensitively.
        EXPECT_EQ(parseReferenceSound(referenceSoundName(sound)), sound);
    }
    EXPECT_EQ(referenceSoundName(ReferenceSound::Tonic), "tonic");
    EXPECT_EQ(referenceSoundName(ReferenceSound::Cadence), "cadence");
    EXPECT_EQ(parseReferenceSound("None"), std::nullopt);
}

}  // namespace
}  // namespace pimlow
