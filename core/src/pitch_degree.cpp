/*
 * Maps a MIDI pitch to the scale degree it plays in a key and mode, and checks whether a lesson
 * asks for that degree.
 */
#include "pimlow/pitch_degree.h"

#include <algorithm>

namespace pimlow {

std::optional<Degree> degreeOfPitch(int midi, Key key, Mode mode) {
    // Folded into 0–11, even for pitches below the tonic.
    const int aboveTonic = (((midi - keyPitchClass(key)) % 12) + 12) % 12;
    for (Degree degree : kAllDegrees) {
        if (degree == Degree::HighDo) break;
        if (degreeSemitones(degree, mode) % 12 == aboveTonic) {
            return isDegreeExcluded(degree, mode) ? std::nullopt : std::optional(degree);
        }
    }
    return std::nullopt;
}

std::optional<Degree> answerForPitch(int midi, Key key, Mode mode, std::span<const Degree> lessonDegrees) {
    const auto degree = degreeOfPitch(midi, key, mode);
    if (!degree) return std::nullopt;
    auto inLesson = [&](Degree d) {
        return std::find(lessonDegrees.begin(), lessonDegrees.end(), d) != lessonDegrees.end();
    };
    // A played Do also answers a lesson that lists only HighDo.
    const bool asked = inLesson(*degree) || (*degree == Degree::Do && inLesson(Degree::HighDo));
    return asked ? degree : std::nullopt;
}

}  // namespace pimlow
