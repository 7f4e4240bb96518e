// What every handler of the API answers with, and how it reads a body (api.cpp).
#pragma once

#include <cstdint>
#include <variant>

#include <nlohmann/json.hpp>

#include "http/http_message.h"

namespace pimlow::server {

std::int64_t nowMs();
// An answer with a JSON body, never stored by a cache.
HttpResponse sendJson(int status, const nlohmann::json& body);
// The whole body as one JSON value, or the answer of 400.
std::variant<nlohmann::json, HttpResponse> jsonBody(const HttpRequest& req);

}  // namespace pimlow::server
