// The exercise session engine for JavaScript: `new SessionEngine(inputs, storedParameters,
// storedPosition, random, now)`, `dispatch(event)` → effects, `view()` → view model. Events,
// effects and the view model cross as plain objects in the core's wire form.
#include <emscripten/bind.h>

#include "core_values.h"
#include "js_value.h"
#include "pimlow/session_engine.h"

namespace pimlow::js {
namespace {

SessionEngine makeEngine(const val& inputs, const std::optional<std::string>& parameters,
                         const std::optional<std::string>& position, val random, val now) {
    SessionInputs in = orThrow(parseSessionInputs(toJson(inputs)));
    if (random.typeOf().as<std::string>() != "function") throwTypeError(mustBe("random", "a function"));
    if (now.typeOf().as<std::string>() != "function") throwTypeError(mustBe("now", "a function"));
    auto view = [](const std::optional<std::string>& s) {
        return s ? std::optional<std::string_view>(*s) : std::nullopt;
    };
    return SessionEngine(
        std::move(in), view(parameters), view(position), [random] { return random().as<double>(); },
        [now] { return now().as<double>(); });
}

// Holds the engine; JavaScript keeps the handle until it calls `delete()`.
class SessionEngineJs {
public:
    SessionEngineJs(val inputs, val storedParameters, val storedPosition, val random, val now)
        : engine_(makeEngine(inputs, optionalString(storedParameters, "storedParameters"),
                             optionalString(storedPosition, "storedPosition"), random, now)) {}

    val dispatch(val event) { return wire(engine_.update(orThrow(parseEvent(toJson(event))))); }
    val view() const { return wire(engine_.view()); }

private:
    SessionEngine engine_;
};

}  // namespace
}  // namespace pimlow::js

EMSCRIPTEN_BINDINGS(pimlow_session_engine) {
    using namespace emscripten;
    using pimlow::js::SessionEngineJs;
    class_<SessionEngineJs>("SessionEngine")
        .constructor<val, val, val, val, val>()
        .function("dispatch", &SessionEngineJs::dispatch)
        .function("view", &SessionEngineJs::view);
    constant("parametersStorageKey", std::string(pimlow::kParametersStorageKey));
    constant("positionStorageKey", std::string(pimlow::kPositionStorageKey));
}
