// Drives a session engine as the web runtime does, and shows its effects as short texts, for the
// engine's tests.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pimlow/session_engine.h"

namespace pimlow::test {

// Effects as short texts, so that whole lists compare and print readably.
inline std::string show(const Effect& effect) {
    std::ostringstream s;
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, effect::PlayChord>) {
                s << "chord " << keyName(e.key) << ' ' << modeName(e.mode) << ' ' << instrumentName(e.instrument) << ' '
                  << e.volume << ' ' << octaveReferenceName(e.octaveReference);
            } else if constexpr (std::is_same_v<T, effect::PlayCadence>) {
                s << "cadence " << keyName(e.key) << ' ' << modeName(e.mode) << ' ' << instrumentName(e.instrument)
                  << ' ' << e.volume << ' ' << octaveReferenceName(e.octaveReference);
            } else if constexpr (std::is_same_v<T, effect::PlayTonic>) {
                s << "tonic " << keyName(e.key) << ' ' << instrumentName(e.instrument) << ' ' << e.volume << ' '
                  << octaveReferenceName(e.octaveReference);
            } else if constexpr (std::is_same_v<T, effect::PlayNote>) {
                s << "note " << degreeName(e.degree) << ' ' << keyName(e.key) << ' ' << modeName(e.mode) << ' '
                  << e.octaveOffset << ' ' << instrumentName(e.instrument) << ' '
                  << octaveReferenceName(e.octaveReference);
            } else if constexpr (std::is_same_v<T, effect::PlayMelody>) {
                s << "melody";
                for (const MelodyNote& n : e.notes) s << ' ' << degreeName(n.degree) << ' ' << n.octaveOffset;
                s << " in " << keyName(e.key) << ' ' << modeName(e.mode) << ' ' << instrumentName(e.instrument) << ' '
                  << octaveReferenceName(e.octaveReference);
            } else if constexpr (std::is_same_v<T, effect::StartTimer>) {
                s << "start " << e.delayMs;
            } else if constexpr (std::is_same_v<T, effect::CancelTimer>) {
                s << "cancel";
            } else if constexpr (std::is_same_v<T, effect::PostResult>) {
                s << "post " << exerciseResultJson(e.result);
            } else if constexpr (std::is_same_v<T, effect::FetchResults>) {
                s << "fetch";
            } else if constexpr (std::is_same_v<T, effect::FetchDegreeStats>) {
                s << "fetch stats " << e.days;
            } else if constexpr (std::is_same_v<T, effect::Store>) {
                s << "store " << e.key << ' ' << e.text;
            } else if constexpr (std::is_same_v<T, effect::ClearPracticeNotePool>) {
                s << "clear pool";
            } else {
                s << "complete";
            }
        },
        effect);
    return s.str();
}

// Drives an engine as the web runtime does: it keeps the timers the engine starts and fires them
// in order of their due time while the clock moves on. Draws come from a script, in order.
class Driver {
public:
    explicit Driver(SessionInputs inputs, std::optional<std::string> parameters = std::nullopt,
                    std::optional<std::string> position = std::nullopt)
        : engine_(
              std::move(inputs), parameters ? std::optional<std::string_view>(*parameters) : std::nullopt,
              position ? std::optional<std::string_view>(*position) : std::nullopt, [this] { return nextDraw(); },
              [this] { return now_; }) {}

    // One draw that picks entry `index` of `count` equally likely ones.
    Driver& pick(int index, int count) {
        draws_.push_back((index + 0.5) / count);
        return *this;
    }
    // The two draws of an exercise in lesson 1 to 4: the target (among `count`) and offset 0.
    Driver& target(int index, int count) { return pick(index, count).pick(0, 1); }

    std::vector<std::string> send(const Event& event) { return record(engine_.update(event)); }

    // Moves the clock by `ms`: sounds scheduled ahead start at their time, as on the audio clock,
    // and every timer that falls due on the way fires (sounds first when both fall due together).
    std::vector<std::string> advance(double ms) {
        const double end = now_ + ms;
        std::vector<std::string> shown;
        for (;;) {
            auto sound = sounds_.end();
            for (auto it = sounds_.begin(); it != sounds_.end(); ++it) {
                if (it->first <= end && (sound == sounds_.end() || it->first < sound->first)) sound = it;
            }
            auto next = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it) {
                if (it->second.due <= end && (next == timers_.end() || it->second.due < next->second.due)) next = it;
            }
            if (sound != sounds_.end() && (next == timers_.end() || sound->first <= next->second.due)) {
                now_ = sound->first;
                shown.push_back(sound->second);
                sounds_.erase(sound);
                continue;
            }
            if (next == timers_.end()) break;
            now_ = next->second.due;
            TimerId id = next->first;
            timers_.erase(next);
            for (auto& text : record(engine_.update(event::TimerFired{id}))) shown.push_back(text);
        }
        now_ = end;
        return shown;
    }

    // A busy main thread: every timer started from now on fires this much after its due time,
    // while sounds keep to the audio clock.
    void delayTimersBy(double ms) { lateness_ = ms; }

    SessionView view() const { return engine_.view(); }
    const std::vector<Effect>& all() const { return all_; }
    std::size_t pendingTimers() const { return timers_.size(); }
    std::size_t pendingSounds() const { return sounds_.size(); }
    double now() const { return now_; }
    std::vector<std::string> posts() const {
        std::vector<std::string> out;
        for (const Effect& e : all_) {
            if (auto* p = std::get_if<effect::PostResult>(&e)) out.push_back(exerciseResultJson(p->result));
        }
        return out;
    }

private:
    struct Pending {
        double due;
    };

    double nextDraw() {
        if (draws_.empty()) {
            ADD_FAILURE() << "the engine drew more random numbers than scripted";
            return 0;
        }
        double d = draws_.front();
        draws_.pop_front();
        return d;
    }

    // Sounds scheduled ahead are held back until the clock reaches them (see `advance`).
    std::vector<std::string> record(std::vector<Effect> effects) {
        std::vector<std::string> shown;
        for (const Effect& e : effects) {
            all_.push_back(e);
            if (auto* s = std::get_if<effect::StartTimer>(&e)) timers_[s->id] = Pending{now_ + s->delayMs + lateness_};
            if (auto* c = std::get_if<effect::CancelTimer>(&e)) {
                EXPECT_EQ(timers_.erase(c->id), 1u) << "cancelled a timer that was not running";
            }
            // A melody's notes sound one by one, each at its own time.
            if (auto* m = std::get_if<effect::PlayMelody>(&e)) {
                for (std::size_t i = 0; i < m->notes.size(); ++i) {
                    const int at = m->delayMs + static_cast<int>(i) * kMelodyStepMs;
                    const std::string tone = "tone " + std::string(degreeName(m->notes[i].degree)) + ' ' +
                                             std::to_string(m->notes[i].octaveOffset) + ' ' +
                                             std::string(keyName(m->key));
                    if (at > 0) {
                        sounds_.emplace(now_ + at, tone);
                    } else {
                        shown.push_back(tone);
                    }
                }
                continue;
            }
            if (auto* n = std::get_if<effect::PlayNote>(&e); n && n->delayMs > 0) {
                sounds_.emplace(now_ + n->delayMs, show(e));
                continue;
            }
            shown.push_back(show(e));
        }
        return shown;
    }

    std::deque<double> draws_;
    double now_ = 0;
    std::map<TimerId, Pending> timers_;
    std::multimap<double, std::string> sounds_;
    double lateness_ = 0;
    std::vector<Effect> all_;
    SessionEngine engine_;
};

}  // namespace pimlow::test
