// The Class tab's rule for JavaScript: its rows from the roster the server sends, read leniently.
#include <emscripten/bind.h>

#include "js_value.h"
#include "pimlow/class_roster.h"

namespace pimlow::js {
namespace {

val classRosterViewJs(val body) {
    return wire(classRosterView(toJson(body)));
}

}  // namespace
}  // namespace pimlow::js

EMSCRIPTEN_BINDINGS(pimlow_classes) {
    using namespace emscripten;
    using namespace pimlow::js;
    function("classRosterView", &classRosterViewJs);
}
