#include "pimlow/interval_score.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace pimlow {
namespace {

// Natural pitch class of each letter A … G.
constexpr std::array<int, 7> kLetterPitchClass{9, 11, 0, 2, 4, 5, 7};

int letterPitchClass(char letter) {
    return kLetterPitchClass[static_cast<std::size_t>(letter - 'A')];
}

constexpr int kMiddleC = 60;

constexpr int floorDiv(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

StaffPitch spell(int midi, char letter, int alter) {
    // The octave belongs to the letter: C flat sits a semitone below the C of its octave number.
    int naturalMidi = midi - alter;
    return {letter, alter, floorDiv(naturalMidi - letterPitchClass(letter), 12) - 1};
}

}  // namespace

StaffPitch midiToStaffPitch(int midi, std::optional<Key> key, std::optional<Mode> mode) {
    const int pitchClass = ((midi % 12) + 12) % 12;
    // A degree of the key stands on its own letter, whatever the key on the piano: F flat, not E, is
    // the minor third of D flat, and E sharp, not F, the seventh of F sharp.
    if (key && mode) {
        for (Degree degree : kAllDegrees) {
            if (isDegreeExcluded(degree, *mode)) continue;
            if ((keyPitchClass(*key) + degreeSemitones(degree, *mode)) % 12 != pitchClass) continue;
            Spelling spelling = degreeSpelling(degree, *key, *mode);
            return spell(midi, spelling.letter, spelling.alter);
        }
    }
    // Steps by pitch class; '\0' where the pitch class has none.
    constexpr std::array<char, 12> kNaturalSteps{'C', 0, 'D', 0, 'E', 'F', 0, 'G', 0, 'A', 0, 'B'};
    if (char step = kNaturalSteps[static_cast<std::size_t>(pitchClass)]) return spell(midi, step, 0);
    constexpr std::array<char, 12> kDefaultSteps{0, 'C', 0, 'E', 0, 0, 'F', 0, 'A', 0, 'B', 0};
    constexpr std::array<int, 12> kDefaultAlters{0, 1, 0, -1, 0, 0, 1, 0, -1, 0, -1, 0};
    auto i = static_cast<std::size_t>(pitchClass);
    return spell(midi, kDefaultSteps[i], kDefaultAlters[i]);
}

namespace {

// The notes in order, each a quarter, in one measure.
std::string buildScore(std::string_view partName, std::span<const int> midis, bool octaveDown, std::optional<Key> key,
                       std::optional<Mode> mode) {
    auto note = [&](int midi) {
        StaffPitch pitch = midiToStaffPitch(midi, key, mode);
        std::string xml = "      <note>\n        <pitch>\n          <step>";
        xml += pitch.step;
        xml += "</step>\n";
        if (pitch.alter != 0) xml += "          <alter>" + std::to_string(pitch.alter) + "</alter>\n";
        xml += "          <octave>" + std::to_string(pitch.octave) + "</octave>\n";
        xml += "        </pitch>\n        <duration>4</duration>\n        <type>quarter</type>\n      </note>\n";
        return xml;
    };
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.1 Partwise//EN\" "
        "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
        "<score-partwise version=\"3.1\">\n"
        "  <part-list>\n"
        "    <score-part id=\"P1\">\n"
        "      <part-name>";
    xml += partName;
    xml +=
        "</part-name>\n"
        "    </score-part>\n"
        "  </part-list>\n"
        "  <part id=\"P1\">\n"
        "    <measure number=\"1\">\n"
        "      <attributes>\n"
        "        <divisions>1</divisions>\n"
        "        <key>\n          <fifths>0</fifths>\n        </key>\n"
        "        <time>\n          <beats>4</beats>\n          <beat-type>4</beat-type>\n        </time>\n"
        "        <clef>\n          <sign>G</sign>\n          <line>2</line>\n";
    if (octaveDown) xml += "          <clef-octave-change>-1</clef-octave-change>\n";
    xml +=
        "        </clef>\n"
        "      </attributes>\n";
    for (int midi : midis) xml += note(midi);
    xml +=
        "      <barline location=\"right\">\n"
        "        <bar-style>light-heavy</bar-style>\n"
        "      </barline>\n"
        "    </measure>\n"
        "  </part>\n"
        "</score-partwise>\n";
    return xml;
}

}  // namespace

// Below middle C (octave reference C3) the treble clef is written an octave down, as guitar music
// is: the notes stand on the staff instead of three or four ledger lines under it.
std::string buildIntervalScore(int refMidi, int targetMidi, std::optional<Key> key, std::optional<Mode> mode) {
    const std::array<int, 2> midis{refMidi, targetMidi};
    return buildScore("Interval", midis, refMidi < kMiddleC, key, mode);
}

std::string buildMelodyScore(int tonicMidi, std::span<const int> melody, Key key, Mode mode) {
    std::vector<int> midis{tonicMidi};
    midis.insert(midis.end(), melody.begin(), melody.end());
    const bool octaveDown = *std::min_element(midis.begin(), midis.end()) < kMiddleC;
    return buildScore("Melody", midis, octaveDown, key, mode);
}

void to_json(WireJson& j, const StaffPitch& pitch) {
    j = WireJson{{"step", std::string(1, pitch.step)}, {"alter", pitch.alter}, {"octave", pitch.octave}};
}

}  // namespace pimlow
