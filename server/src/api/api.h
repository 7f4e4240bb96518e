// The JSON API under "/api/", the guards every request passes first, and the route table.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "api/crypto.h"
#include "api/hashing_queue.h"
#include "api/throttles.h"
#include "http/http_message.h"
#include "http/http_server.h"
#include "http/static_files.h"
#include "program/config.h"
#include "store/storage_faults.h"
#include "store/store_pool.h"

namespace pimlow::server {

class Api {
public:
    Api(const Config& config, StorePool& stores);
    // Applies the guards and picks the handler and the lane it runs on.
    Dispatch route(HttpRequest&& request);

    // Who may call a route: anyone, or only a signed-in user, whom the handler then receives. Each
    // handler gets the request's one store (call()).
    struct Anyone {
        HttpResponse (Api::*handler)(const HttpRequest&, Store&);
        // The answer to a request without a session cookie, where that needs no database; else none.
        HttpResponse (Api::*withoutSession)(const HttpRequest&) const = nullptr;
    };
    struct SignedIn {
        HttpResponse (Api::*handler)(const HttpRequest&, Store&, const User&);
    };
    // A route under one class ("/api/classes/{class}…"): signed in, the class exists (else 404),
    // and the caller is its teacher or, where the route allows it, the user its path names or any
    // student of the class (else 403).
    enum class ClassCaller { Teacher, TeacherOrThatUser, TeacherOrMember };
    struct ClassTarget {
        ClassRecord record;
        std::optional<std::int64_t> userId;        // the path's {user}
        std::optional<std::int64_t> assignmentId;  // the path's {assignment}
    };
    struct InClass {
        ClassCaller who;
        HttpResponse (Api::*handler)(const HttpRequest&, Store&, const User&, const ClassTarget&);
    };
    struct Route {
        const char* method;
        const char* path;
        Lane lane;
        std::variant<Anyone, SignedIn, InClass> caller;
    };

private:
    std::optional<HttpResponse> hostRefusal(const HttpRequest& req) const;
    std::optional<HttpResponse> changeRefusal(const HttpRequest& req) const;
    bool hostAllowed(const HttpRequest& req) const;
    bool originAllowed(const std::string& origin) const;
    bool secureCookies() const { return config_.publicOrigin.has_value(); }
    Dispatch pick(HttpRequest&& request);
    Dispatch dispatch(const Route& route, HttpRequest&& request);
    HttpResponse call(const Route& route, const HttpRequest& req, Deadline deadline);
    HttpResponse handle(const Route& route, const HttpRequest& req, Store& store);
    // `work` on a store of its own, in one write transaction with the whole wait; the answer when the
    // database fails.
    HttpResponse inOwnTransaction(const std::function<HttpResponse(Store&)>& work);
    std::optional<User> currentUser(const HttpRequest& req, Store& store);
    void openSession(HttpResponse& res, Store& store, std::int64_t userId);
    // The client as the throttles, the hashing queue and the log count it (addressKey() of
    // clientAddress()).
    std::string clientKey(const HttpRequest& req) const;
    // An attempt is counted as failed before it is made, unless one of its throttles is locked, so
    // that attempts made together can never all pass the check: the seconds to wait (0 when counted)
    // and what the throttles held before.
    struct Attempt {
        long long wait;
        std::vector<ThrottleState> before;
    };
    Attempt countAttempt(Store& store, const ThrottleKeys& keys);
    // The attempt was right: its count is taken back.
    void forgiveAttempt(Store& store, const ThrottleKeys& keys);

    // A log-in's second half, on the hashing lane: the password checked against the account's hash,
    // and the session opened.
    struct LogInAttempt {
        std::optional<User> user;
        std::string typedName;
        std::string password;
        std::string client;
        std::string nameKey;
        ThrottleKeys counted;
    };
    HttpResponse finishLogIn(const LogInAttempt& attempt);
    PasswordCheck timedCheck(const User& user, const std::string& password);

    HttpResponse registerUser(const HttpRequest& req, Store& store);
    HttpResponse logIn(const HttpRequest& req, Store& store);
    HttpResponse logOut(const HttpRequest& req, Store& store);
    HttpResponse loggedOut(const HttpRequest& req) const;
    HttpResponse session(const HttpRequest& req, Store& store);
    HttpResponse noSession(const HttpRequest& req) const;
    HttpResponse getSettings(const HttpRequest& req, Store& store, const User& user);
    HttpResponse putSettings(const HttpRequest& req, Store& store, const User& user);
    HttpResponse postResult(const HttpRequest& req, Store& store, const User& user);
    HttpResponse getResults(const HttpRequest& req, Store& store, const User& user);
    HttpResponse getResultsStats(const HttpRequest& req, Store& store, const User& user);
    HttpResponse statsOf(const HttpRequest& req, Store& store, std::int64_t userId);

    // Classes (class_routes.cpp).
    HttpResponse classCall(const Route& route, const HttpRequest& req, Store& store, const User& user);
    HttpResponse createClass(const HttpRequest& req, Store& store, const User& user);
    HttpResponse listClasses(const HttpRequest& req, Store& store, const User& user);
    HttpResponse joinClass(const HttpRequest& req, Store& store, const User& user);
    HttpResponse deleteClass(const HttpRequest& req, Store& store, const User& user, const ClassTarget& target);
    HttpResponse renewJoinCode(const HttpRequest& req, Store& store, const User& user, const ClassTarget& target);
    HttpResponse removeMember(const HttpRequest& req, Store& store, const User& user, const ClassTarget& target);
    HttpResponse classStudents(const HttpRequest& req, Store& store, const User& user, const ClassTarget& target);
    HttpResponse studentResults(const HttpRequest& req, Store& store, const User& user, const ClassTarget& target);
    HttpResponse studentStats(const HttpRequest& req, Store& store, const User& user, const ClassTarget& target);
    HttpResponse classDegrees(const HttpRequest& req, Store& store, const User& user, const ClassTarget& target);

    // Assignments and the gradebook (assignment_routes.cpp).
    HttpResponse createAssignment(const HttpRequest& req, Store& store, const User& user, const ClassTarget& target);
    HttpResponse classAssignments(const HttpRequest& req, Store& store, const User& user, const ClassTarget& target);
    HttpResponse deleteAssignment(const HttpRequest& req, Store& store, const User& user, const ClassTarget& target);
    HttpResponse ownAssignments(const HttpRequest& req, Store& store, const User& user);
    HttpResponse exportGradebook(const HttpRequest& req, Store& store, const User& user, const ClassTarget& target);

    static const std::vector<Route>& routes();

    Config config_;
    StorePool& stores_;
    TokenHasher hasher_;
    HashingQueue hashing_;
    // How long checking a password takes here, a moving average in microseconds: a log-in under a
    // name without an account is refused after as long, without hashing anything. Until the first
    // check, what the interactive limits take on a desktop machine under load.
    std::atomic<long long> checkMicros_{200'000};
    StorageHealth storage_;
    StaticFiles files_;
    std::vector<std::string> hosts_;
    std::vector<std::string> origins_;
};

}  // namespace pimlow::server
