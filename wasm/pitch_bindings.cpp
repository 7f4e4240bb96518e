// Pitch detection for JavaScript: `new HeldNoteListener(sampleRate)` takes the microphone's
// samples in Float32Array blocks of `hopSize()` and answers with a held note or null; the degree a
// pitch names in a key and mode, shared by the voice and a MIDI keyboard.
#include <emscripten/bind.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core_values.h"
#include "js_value.h"
#include "pimlow/held_note_listener.h"
#include "pimlow/pitch.h"
#include "pimlow/pitch_degree.h"

namespace pimlow::js {
namespace {

// A degree crosses to JavaScript as its name text, and no degree crosses as null.
val degreeValue(std::optional<Degree> degree) {
    return degree ? val(std::string(degreeName(*degree))) : val::null();
}

// The identifier type is taken from parseKey's result type, so the same Identifiers table and
// error text as toKey apply.
Key keyOf(const val& v) {
    return requireIdentifier(v, "key", parseKey);
}
Mode modeOf(const val& v) {
    return requireIdentifier(v, "mode", parseMode);
}

// Each argument is checked as it is converted, and any that does not fit throws a TypeError. midi
// must be a whole number within the int range.
val degreeOfPitchJs(val midi, val key, val mode) {
    return degreeValue(degreeOfPitch(requireInteger(midi, "midi"), keyOf(key), modeOf(mode)));
}

// The lesson's degrees are converted item by item, and the first bad item ends the call with a
// TypeError.
val answerForPitchJs(val midi, val key, val mode, val lessonDegrees) {
    std::vector<Degree> degrees;
    for (const val& item : fromArray(lessonDegrees, "lessonDegrees")) {
        degrees.push_back(requireIdentifier(item, "degree", parseDegree));
    }
    return degreeValue(answerForPitch(requireInteger(midi, "midi"), keyOf(key), modeOf(mode), degrees));
}

// nomenclature must be a string; a text that names no nomenclature gives a Latin label.
val pitchLabelJs(val midi, val key, val mode, val nomenclature) {
    return val(pitchLabel(requireInteger(midi, "midi"), keyOf(key), modeOf(mode), toNomenclature(nomenclature)));
}

// Runs in the constructor's initializer list, so a rate outside the range throws before any
// listener is built. The bounds in the message are cut to whole numbers.
double supportedRate(const val& sampleRate) {
    const double rate = requireNumber(sampleRate, "sampleRate");
    if (!isSupportedSampleRate(rate)) {
        throwTypeError("sampleRate must be from " + std::to_string(static_cast<int>(kMinSampleRate)) + " to " +
                       std::to_string(static_cast<int>(kMaxSampleRate)));
    }
    return rate;
}

// Holds the listener; JavaScript keeps the handle until it calls `delete()`. The samples are
// copied into a block allocated once, so a push allocates nothing in the module's memory.
class HeldNoteListenerJs {
public:
    // listener_ is declared before block_, so it is built first and block_ can be sized from its
    // hopSize().
    explicit HeldNoteListenerJs(val sampleRate)
        : listener_(supportedRate(sampleRate)),
          block_(listener_.hopSize(), 0.0f),
          float32Array_(val::global("Float32Array")) {}

    int hopSize() const { return static_cast<int>(listener_.hopSize()); }
    int frameSize() const { return static_cast<int>(listener_.frameSize()); }

    // Only a Float32Array of exactly hopSize() values is accepted. A block that is one value short
    // is refused rather than padded. set() copies the samples into a view over block_, which is
    // made fresh on each push.
    val push(val samples) {
        if (!samples.instanceof (float32Array_)) throwTypeError("samples must be a Float32Array");
        if (samples["length"].as<double>() != static_cast<double>(block_.size())) {
            throwTypeError("samples must hold hopSize() = " + std::to_string(block_.size()) + " values");
        }
        val(emscripten::typed_memory_view(block_.size(), block_.data())).call<void>("set", samples);
        const auto note = listener_.push(block_);
        // A push that completes no held note answers null.
        if (!note) return val::null();
        val out = val::object();
        out.set("midi", note->midi);
        out.set("frequency", note->frequency);
        out.set("cents", note->cents);
        out.set("clarity", note->clarity);
        out.set("stillHeld", note->stillHeld);
        return out;
    }

    // midi is the frequency's nearest MIDI number, with halves rounded away from zero (69.5 gives
    // 70). It is null whenever the listener reports no pitch.
    val frame() const {
        const PitchFrame& f = listener_.frame();
        val out = val::object();
        out.set("frequency", f.frequency);
        out.set("clarity", f.clarity);
        out.set("levelDb", f.levelDb);
        out.set("midi",
                listener_.isPitched() ? val(static_cast<int>(std::lround(frequencyToMidi(f.frequency)))) : val::null());
        return out;
    }

    void reset() { listener_.reset(); }

private:
    HeldNoteListener listener_;
    // Holds hopSize() samples and is reused by every push.
    std::vector<float> block_;
    // The Float32Array constructor, looked up once for the instanceof check in push.
    val float32Array_;
};

}  // namespace
}  // namespace pimlow::js

// Embind counts arguments exactly, so degreeOfPitch needs all three of its arguments,
// answerForPitch and pitchLabel all four.
EMSCRIPTEN_BINDINGS(pimlow_pitch) {
    using namespace emscripten;
    using pimlow::js::HeldNoteListenerJs;
    class_<HeldNoteListenerJs>("HeldNoteListener")
        .constructor<val>()
        .function("hopSize", &HeldNoteListenerJs::hopSize)
        .function("frameSize", &HeldNoteListenerJs::frameSize)
        .function("push", &HeldNoteListenerJs::push)
        .function("frame", &HeldNoteListenerJs::frame)
        .function("reset", &HeldNoteListenerJs::reset);
    function("degreeOfPitch", &pimlow::js::degreeOfPitchJs);
    function("answerForPitch", &pimlow::js::answerForPitchJs);
    function("pitchLabel", &pimlow::js::pitchLabelJs);
}
