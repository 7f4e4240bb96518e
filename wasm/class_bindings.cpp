// The classes' rules for JavaScript: the Class tab's rows from the roster the server sends, read
// leniently, and the length and character rule of a class's name, the server's own.
#include <emscripten/bind.h>

#include "js_value.h"
#include "pimlow/class_roster.h"
#include "pimlow/printable_text.h"

namespace pimlow::js {
namespace {

val classRosterViewJs(val body) {
    return wire(classRosterView(toJson(body)));
}
bool classNameFitsJs(val typed) {
    return classNameFits(requireString(typed, "name"));
}

}  // namespace
}  // namespace pimlow::js

EMSCRIPTEN_BINDINGS(pimlow_classes) {
    using namespace emscripten;
    using namespace pimlow::js;
    function("classRosterView", &classRosterViewJs);
    function("classNameFits", &classNameFitsJs);
    constant("classNameMaxChars", pimlow::kClassNameMaxChars);
    constant("maxMarksPerCharacter", pimlow::kMaxMarksPerCharacter);
}
