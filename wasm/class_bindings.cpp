// The classes' rules for JavaScript: the Class tab's rows from the roster the server sends, read
// leniently, the length and character rule of a class's name, the server's own, and the figures the
// server's refusals name.
#include <emscripten/bind.h>

#include "js_value.h"
#include "pimlow/class_roster.h"
#include "pimlow/request_limits.h"

namespace pimlow::js {
namespace {

val classRosterViewJs(val body) {
    return wire(classRosterView(toJson(body)));
}
bool classNameFitsJs(val typed) {
    return classNameFits(requireString(typed, "name"));
}
val requestLimitsJs() {
    return wire(requestLimits());
}

}  // namespace
}  // namespace pimlow::js

EMSCRIPTEN_BINDINGS(pimlow_classes) {
    using namespace emscripten;
    using namespace pimlow::js;
    function("classRosterView", &classRosterViewJs);
    function("classNameFits", &classNameFitsJs);
    function("requestLimits", &requestLimitsJs);
}
