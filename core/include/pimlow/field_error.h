// How the core refuses a value it reads (a request body, an event, an argument from JavaScript):
// one short English text of the one form "<field> must be <what it accepts>".
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace pimlow {

struct FieldError {
    std::string message;
    // The interface's text that says it in the user's language: a value no form of the interface can
    // send gets the general one; a rule a person can break (a class's name, a join code) its own.
    std::string code = "serverErrorInvalidField";
};

inline std::string mustBe(std::string_view field, std::string_view accepted) {
    std::string text(field);
    text += " must be ";
    text += accepted;
    return text;
}

// `"C", "Db", …`: the text of every value, in their order.
template <class E, std::size_t N, class NameOf>
std::string quotedNames(const std::array<E, N>& values, NameOf nameOf) {
    std::string text;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) text += ", ";
        text += '"';
        text += nameOf(values[i]);
        text += '"';
    }
    return text;
}

template <class E, std::size_t N, class NameOf>
std::string oneOf(const std::array<E, N>& values, NameOf nameOf) {
    return "one of " + quotedNames(values, nameOf);
}

}  // namespace pimlow
