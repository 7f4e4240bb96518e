// Answers pitch calls with the native core, so that the interface's tests can check that the
// WebAssembly build hears the same. Reads a JSON array of calls from standard input, each
// ["listen", sampleRate, [samples…]], ["degreeOfPitch", midi, key, mode],
// ["answerForPitch", midi, key, mode, [degrees…]] or ["pitchLabel", midi, key, mode, nomenclature],
// and writes the array of their results: for "listen", one entry per hop, {frame, note}, in the shapes the WebAssembly
// module returns.
#include <cmath>
#include <iostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "pimlow/held_note_listener.h"
#include "pimlow/pitch.h"
#include "pimlow/pitch_degree.h"

using nlohmann::json;
using namespace pimlow;

namespace {

json degreeJson(std::optional<Degree> degree) {
    return degree ? json(std::string(degreeName(*degree))) : json(nullptr);
}

json listen(double sampleRate, const json& samples) {
    std::vector<float> signal;
    for (const json& s : samples) signal.push_back(s.get<float>());
    HeldNoteListener listener(sampleRate);
    const std::size_t hop = listener.hopSize();
    json hops = json::array();
    for (std::size_t at = 0; at + hop <= signal.size(); at += hop) {
        const auto note = listener.push(std::span(signal).subspan(at, hop));
        const PitchFrame& f = listener.frame();
        json frame{{"frequency", f.frequency},
                   {"clarity", f.clarity},
                   {"levelDb", f.levelDb},
                   {"midi", listener.isPitched() ? json(std::lround(frequencyToMidi(f.frequency))) : json(nullptr)}};
        json heard = note ? json{{"midi", note->midi},
                                 {"frequency", note->frequency},
                                 {"cents", note->cents},
                                 {"clarity", note->clarity},
                                 {"stillHeld", note->stillHeld}}
                          : json(nullptr);
        hops.push_back({{"frame", frame}, {"note", heard}});
    }
    return hops;
}

json call(const json& c) {
    const std::string name = c.at(0).get<std::string>();
    if (name == "listen") return listen(c.at(1).get<double>(), c.at(2));
    const int midi = c.at(1).get<int>();
    const Key key = parseKey(c.at(2).get<std::string>()).value();
    const Mode mode = parseMode(c.at(3).get<std::string>()).value();
    if (name == "degreeOfPitch") return degreeJson(degreeOfPitch(midi, key, mode));
    if (name == "pitchLabel") return pitchLabel(midi, key, mode, nomenclatureOrLatin(c.at(4).get<std::string>()));
    if (name == "answerForPitch") {
        std::vector<Degree> lesson;
        for (const json& d : c.at(4)) lesson.push_back(parseDegree(d.get<std::string>()).value());
        return degreeJson(answerForPitch(midi, key, mode, lesson));
    }
    throw std::invalid_argument("unknown call: " + name);
}

}  // namespace

int main() {
    try {
        json results = json::array();
        for (const json& c : json::parse(std::cin)) results.push_back(call(c));
        std::cout << results.dump() << '\n';
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "pitch_oracle: " << e.what() << '\n';
        return 1;
    }
}
