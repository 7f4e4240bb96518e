// Accounts and sessions: registering, logging in and out, the refusals, the session cookie.
#include <sodium.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace pimlow::test {
namespace {

using nlohmann::json;

json sessionOf(ApiClient& client) {
    Reply reply = client.call("GET", "/api/auth/session");
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.parsed();
}

// Attribute names in lower case; the name=value pair under "".
std::map<std::string, std::string> cookieAttributes(const std::string& header) {
    std::map<std::string, std::string> out;
    std::size_t at = 0;
    bool first = true;
    while (at <= header.size()) {
        std::size_t end = header.find(';', at);
        if (end == std::string::npos) end = header.size();
        std::string part = header.substr(at, end - at);
        part.erase(0, part.find_first_not_of(' '));
        const std::size_t eq = part.find('=');
        std::string name = part.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : part.substr(eq + 1);
        if (first) {
            out[""] = part;
            first = false;
        } else {
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out[name] = value;
        }
        at = end + 1;
    }
    return out;
}

TEST_F(ServerTest, RegisterOpensASessionAndLogOutEndsOnlyThatOne) {
    ApiClient anonymous(port());
    EXPECT_EQ(sessionOf(anonymous), (json{{"loggedIn", false}}));

    ApiClient first(port());
    Reply registered = first.registerAs("Anna Lee", kPassword);
    ASSERT_EQ(registered.status, 201) << registered.body;
    ASSERT_FALSE(first.cookie.empty());
    EXPECT_EQ(sessionOf(first), (json{{"loggedIn", true}, {"username", "Anna Lee"}}));

    // The name is matched without regard to ASCII case and reported as it was registered.
    ApiClient second(port());
    Reply loggedIn = second.logIn("ANNA LEE", kPassword);
    ASSERT_EQ(loggedIn.status, 200) << loggedIn.body;
    EXPECT_NE(second.cookie, first.cookie);
    EXPECT_EQ(sessionOf(second), (json{{"loggedIn", true}, {"username", "Anna Lee"}}));

    Reply loggedOut = first.call("POST", "/api/auth/logout");
    EXPECT_EQ(loggedOut.status / 100, 2) << loggedOut.body;
    EXPECT_EQ(cookieAttributes(loggedOut.header("Set-Cookie"))["max-age"], "0");
    // The old cookie no longer opens anything, even sent again by a client that kept it.
    EXPECT_EQ(sessionOf(first), (json{{"loggedIn", false}}));
    EXPECT_EQ(first.call("GET", "/api/settings").status, 401);
    // The other session of the same account is untouched.
    EXPECT_EQ(sessionOf(second), (json{{"loggedIn", true}, {"username", "Anna Lee"}}));

    // Logging out without a session is harmless.
    EXPECT_EQ(anonymous.call("POST", "/api/auth/logout").status / 100, 2);
}

TEST_F(ServerTest, RegistrationRefusals) {
    ApiClient client(port());
    ASSERT_EQ(client.registerAs("Anna", kPassword).status, 201);

    struct Case {
        const char* name;
        json body;
        int status;
        const char* errorMentions;  // an exact text, or a word the text must contain
        bool exact;
    };
    const Case cases[] = {
        {"same name", {{"username", "Anna"}, {"password", kPassword}}, 409, "Username already taken", true},
        {"lower case", {{"username", "anna"}, {"password", kPassword}}, 409, "Username already taken", true},
        {"upper case", {{"username", "ANNA"}, {"password", kPassword}}, 409, "Username already taken", true},
        {"empty name", {{"username", ""}, {"password", kPassword}}, 400, "sername", false},
        {"65 characters", {{"username", std::string(65, 'a')}, {"password", kPassword}}, 400, "sername", false},
        {"65 two-byte characters",
         {{"username",
           [] {
               std::string s;
               for (int i = 0; i < 65; ++i) s += "\xc3\xa9";
               return s;
           }()},
          {"password", kPassword}},
         400,
         "sername",
         false},
        {"NUL in name", {{"username", std::string("an\0na", 5)}, {"password", kPassword}}, 400, "sername", false},
        {"tab in name", {{"username", "an\tna"}, {"password", kPassword}}, 400, "sername", false},
        {"newline in name", {{"username", "anna\n"}, {"password", kPassword}}, 400, "sername", false},
        {"DEL in name", {{"username", "an\x7fna"}, {"password", kPassword}}, 400, "sername", false},
        {"C1 control in name", {{"username", "an\xc2\x85na"}, {"password", kPassword}}, 400, "sername", false},
        {"7-character password", {{"username", "Bert"}, {"password", "1234567"}}, 400, "assword", false},
        {"7 two-byte characters",
         {{"username", "Bert"}, {"password", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"}},
         400,
         "assword",
         false},
        {"empty password", {{"username", "Bert"}, {"password", ""}}, 400, "assword", false},
        {"name not a string", {{"username", 42}, {"password", kPassword}}, 400, "sername", false},
        {"no password", {{"username", "Bert"}}, 400, "assword", false},
        {"password not a string", {{"username", "Bert"}, {"password", 12345678}}, 400, "assword", false},
        {"not an object", json::array({"Bert", kPassword}), 400, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApiClient other(port());
        Reply reply = other.call("POST", "/api/auth/register", c.body);
        EXPECT_EQ(reply.status, c.status) << reply.body;
        EXPECT_TRUE(reply.header("Set-Cookie").empty());
        if (c.exact) {
            EXPECT_EQ(reply.error(), c.errorMentions);
        } else {
            EXPECT_NE(reply.error().find(c.errorMentions), std::string::npos) << reply.body;
        }
    }

    // The limits themselves are allowed: 64 characters whatever their bytes, 8-character passwords.
    std::string longName;
    for (int i = 0; i < 64; ++i) longName += "\xc3\xa9";
    ApiClient edge(port());
    Reply accepted = edge.registerAs(longName, "12345678");
    ASSERT_EQ(accepted.status, 201) << accepted.body;
    EXPECT_EQ(sessionOf(edge)["username"], longName);
    // The refusals created nothing: the first account still logs in with its own password.
    EXPECT_EQ(ApiClient(port()).logIn("anna", kPassword).status, 200);
}

// A refusal names the interface's text that says it in the user's language; the English stays as
// before for older clients and logs. Each rule a person can break has its own.
TEST_F(ServerTest, RefusalsNameTheTextThatSaysThemInTheUsersLanguage) {
    ApiClient anna(port());
    ASSERT_EQ(anna.registerAs("anna", kPassword).status, 201);
    ASSERT_EQ(ApiClient(port()).registerAs("alice", kPassword).status, 201);
    struct Case {
        const char* name;
        std::function<Reply(ApiClient&)> request;
        int status;
        const char* code;
    };
    auto registering = [](json body) {
        return [body](ApiClient& c) { return c.call("POST", "/api/auth/register", body); };
    };
    const Case cases[] = {
        {"a name too long", registering({{"username", std::string(65, 'a')}, {"password", kPassword}}), 400,
         "serverErrorUsernameLength"},
        {"a name in two scripts", registering({{"username", "\xd0\xb0lice"}, {"password", kPassword}}), 400,
         "serverErrorUsernameScripts"},
        {"a name with a space before it", registering({{"username", " alice"}, {"password", kPassword}}), 400,
         "serverErrorUsernameSpaces"},
        {"a name taken", registering({{"username", "ANNA"}, {"password", kPassword}}), 409, "serverErrorUsernameTaken"},
        {"a name like one taken", registering({{"username", "aIice"}, {"password", kPassword}}), 409,
         "serverErrorUsernameConfusable"},
        {"a password too short", registering({{"username", "Bert"}, {"password", "1234567"}}), 400,
         "serverErrorPasswordShort"},
        {"a wrong password", [](ApiClient& c) { return c.logIn("anna", "wrong password"); }, 401,
         "serverErrorInvalidCredentials"},
        {"signed out", [](ApiClient& c) { return c.call("GET", "/api/settings"); }, 401, "serverErrorNotLoggedIn"},
        {"a malformed body", [](ApiClient& c) { return c.callText("POST", "/api/auth/login", "{"); }, 400,
         "serverErrorMalformedJson"},
        {"no such route", [](ApiClient& c) { return c.call("GET", "/api/nothing"); }, 404, "serverErrorNotFound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApiClient client(port());
        const Reply reply = c.request(client);
        EXPECT_EQ(reply.status, c.status) << reply.body;
        EXPECT_EQ(reply.code(), c.code) << reply.body;
    }
    // A value no form sends: the general text, beside the English that names the field.
    const Reply settings = anna.call("PUT", "/api/settings", {{"defaultLevel", 9}});
    EXPECT_EQ(settings.code(), "serverErrorInvalidField");
    EXPECT_NE(settings.error().find("defaultLevel"), std::string::npos) << settings.body;
}

TEST_F(ServerTest, LogInRefusalsDoNotTellWhichPartWasWrong) {
    ASSERT_EQ(ApiClient(port()).registerAs("Bob", kPassword).status, 201);
    struct Case {
        const char* name;
        const char* username;
        const char* password;
    };
    const Case cases[] = {
        {"unknown user", "nobody", kPassword},
        {"wrong password", "Bob", "not the password"},
        {"password in other case", "Bob", "CORRECT HORSE BATTERY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApiClient client(port());
        Reply reply = client.logIn(c.username, c.password);
        EXPECT_EQ(reply.status, 401);
        EXPECT_EQ(reply.error(), "Invalid username or password");
        EXPECT_TRUE(reply.header("Set-Cookie").empty());
        EXPECT_EQ(sessionOf(client)["loggedIn"], false);
    }
}

// How the wait grows and ends is the throttle's own test (with a fake clock); here, that the
// server applies it to every spelling of a name and to nobody else.
TEST_F(ServerTest, RepeatedFailedLogInsAreSlowedDown) {
    ASSERT_EQ(ApiClient(port()).registerAs("Carol", kPassword).status, 201);
    ApiClient client(port());
    Reply reply;
    int failures = 0;
    for (; failures < 20; ++failures) {
        reply = client.logIn("carol", "wrong password");
        if (reply.status != 401) break;
    }
    ASSERT_EQ(reply.status, 429) << reply.body;
    EXPECT_GE(failures, 3) << "a mistyped password or two must not lock anybody out";
    std::smatch match;
    const std::string text = reply.error();
    ASSERT_TRUE(std::regex_search(text, match, std::regex(R"(Try again in (\d+) seconds?\.)"))) << text;
    EXPECT_EQ(reply.header("Retry-After"), match[1].str());
    EXPECT_GE(std::stoi(match[1]), 1);

    // Other names are not held up.
    EXPECT_EQ(client.logIn("dave", "wrong password").status, 401);
}

// Many log-ins at once, each with its own client; their replies in order.
std::vector<Reply> atOnce(int port, const std::vector<std::string>& names, const std::string& password,
                          const std::string& from = "127.0.0.1") {
    std::vector<Reply> replies(names.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < names.size(); ++i) {
        threads.emplace_back([&, i] {
            try {
                ApiClient client(port);
                client.comeFrom(from);
                replies[i] = client.logIn(names[i], password);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    return replies;
}

// A name without an account needs no hash: its refusal only takes as long as a check would, so a
// crowd of them, even from one address (which may hold two places of the hashing queue), is never
// turned away as busy.
TEST_F(ServerTest, LogInsUnderUnknownNamesHashNothing) {
    ASSERT_EQ(ApiClient(port()).registerAs("Grace", kPassword).status, 201);
    ASSERT_EQ(ApiClient(port()).logIn("Grace", "wrong password").status, 401);  // the server times one check
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("nobody " + std::to_string(i));
    for (const Reply& reply : atOnce(port(), names, "wrong password")) {
        EXPECT_EQ(reply.status, 401) << reply.body;
        EXPECT_EQ(reply.error(), "Invalid username or password");
    }
}

// The threat: floods of log-ins under fresh names, and of registrations, from many addresses, to
// keep the hashing queue full so that nobody can sign in. Registrations hash, but never in the
// places kept for log-ins to accounts whose password has not failed from where they come.
TEST_F(ServerTest, FloodsOfFreshNamesLeaveAGoodLogInItsPlace) {
    ASSERT_EQ(ApiClient(port()).registerAs("Grace", kPassword).status, 201);
    std::atomic<bool> done{false};
    std::atomic<int> sent{0};
    std::vector<std::thread> flood;
    for (int t = 0; t < 8; ++t) {
        flood.emplace_back([&, t] {
            ApiClient client(port(), true);
            client.comeFrom("127.0.0." + std::to_string(10 + t));
            for (int i = 0; !done; ++i) {
                const std::string name = "fresh " + std::to_string(t) + " " + std::to_string(i);
                try {
                    if (i % 2 == 0) {
                        client.logIn(name, "wrong password");
                    } else {
                        client.call("POST", "/api/auth/register", {{"username", name}, {"password", kPassword}});
                    }
                    ++sent;
                } catch (const std::exception&) {}
            }
        });
    }
    while (sent < 40) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int i = 0; i < 5; ++i) {
        ApiClient grace(port());
        const Reply reply = grace.logIn("Grace", kPassword);
        EXPECT_EQ(reply.status, 200) << "attempt " << i << ": " << reply.body;
    }
    done = true;
    for (auto& thread : flood) thread.join();
}

// The threat: anyone who knows a student's name locking them out by failing their log-in on
// purpose. Failures count per name and address, so the guesser's address is locked, not the owner's.
TEST_F(ServerTest, GuessesFromOneAddressNeverLockTheOwnerOutElsewhere) {
    ASSERT_EQ(ApiClient(port()).registerAs("Vic", kPassword).status, 201);
    ApiClient attacker(port());
    attacker.comeFrom("127.0.0.2");
    Reply reply;
    for (int i = 0; i < 20 && reply.status != 429; ++i) reply = attacker.logIn("vic", "wrong password");
    ASSERT_EQ(reply.status, 429) << reply.body;
    EXPECT_EQ(attacker.logIn("Vic", kPassword).status, 429) << "the guesser's address stays locked";

    ApiClient owner(port());
    owner.comeFrom("127.0.0.3");
    EXPECT_EQ(owner.logIn("Vic", kPassword).status, 200);
}

// The threat: one address trying a few passwords each for many names. What an address gets wrong
// over every name is bounded too, and only that address waits.
TEST_F(ServerTest, AnAddressTryingManyNamesIsSlowedDownAlone) {
    ASSERT_EQ(ApiClient(port()).registerAs("Vic", kPassword).status, 201);
    ASSERT_EQ(ApiClient(port()).logIn("Vic", "wrong password").status, 401);  // the server times one check
    for (int wave = 0; wave < 4; ++wave) {
        std::vector<std::string> names;
        for (int i = 0; i < 30; ++i) names.push_back("sprayed " + std::to_string(wave) + " " + std::to_string(i));
        atOnce(port(), names, "wrong password", "127.0.0.4");
    }
    ApiClient sprayer(port());
    sprayer.comeFrom("127.0.0.4");
    const Reply locked = sprayer.logIn("yet another name", "wrong password");
    EXPECT_EQ(locked.status, 429) << locked.body;
    EXPECT_GE(std::stoi(locked.header("Retry-After")), 1);
    ApiClient elsewhere(port());
    elsewhere.comeFrom("127.0.0.5");
    EXPECT_EQ(elsewhere.logIn("Vic", kPassword).status, 200);
}

// Behind a reverse proxy every connection comes from the proxy: the client is the one the proxy
// names, and only a proxy in TRUSTED_PROXIES may name one.
TEST_F(ServerTest, BehindATrustedProxyTheClientItNamesIsCounted) {
    server->stop();
    server->setEnvironment("TRUSTED_PROXIES", "127.0.0.1");
    server->start();
    ASSERT_EQ(ApiClient(port()).registerAs("Vic", kPassword).status, 201);
    auto viaProxy = [&](const std::string& forwardedFor) {
        ApiClient client(port());
        client.forwardedFor = forwardedFor;
        return client;
    };
    ApiClient attacker = viaProxy("203.0.113.9");
    Reply reply;
    for (int i = 0; i < 20 && reply.status != 429; ++i) reply = attacker.logIn("Vic", "wrong password");
    ASSERT_EQ(reply.status, 429) << reply.body;
    // The attacker writing the owner's address in front of what the proxy appends changes nothing.
    EXPECT_EQ(viaProxy("198.51.100.7, 203.0.113.9").logIn("Vic", kPassword).status, 429);
    // Nor does a client that reaches the server past the proxy and names the owner's address.
    ApiClient around(port());
    around.comeFrom("127.0.0.2");
    around.forwardedFor = "198.51.100.7";
    reply = {};
    for (int i = 0; i < 20 && reply.status != 429; ++i) reply = around.logIn("Vic", "wrong password");
    ASSERT_EQ(reply.status, 429) << reply.body;
    EXPECT_EQ(viaProxy("198.51.100.7").logIn("Vic", kPassword).status, 200);
}

TEST_F(ServerTest, SessionCookieAttributes) {
    ApiClient client(port());
    Reply registered = client.registerAs("Dora", kPassword);
    ASSERT_EQ(registered.status, 201);
    Reply loggedIn = client.logIn("Dora", kPassword);
    ASSERT_EQ(loggedIn.status, 200);

    for (const Reply* reply : {&registered, &loggedIn}) {
        SCOPED_TRACE(reply == &registered ? "register" : "log in");
        auto attributes = cookieAttributes(reply->header("Set-Cookie"));
        EXPECT_TRUE(attributes.count("httponly"));
        EXPECT_EQ(attributes["samesite"], "Strict");
        EXPECT_EQ(attributes["path"], "/");
        EXPECT_EQ(attributes["max-age"], std::to_string(30 * 24 * 60 * 60));
        EXPECT_FALSE(attributes.count("domain"));
        EXPECT_FALSE(attributes.count("secure")) << "plain HTTP on loopback: a Secure cookie would never come back";
        // 256 random bits take at least 43 characters of any URL-safe encoding.
        const std::string pair = attributes[""];
        EXPECT_GE(pair.size() - pair.find('=') - 1, 43u) << pair;
    }
    EXPECT_NE(cookiePair(registered), cookiePair(loggedIn));
}

TEST_F(ServerTest, SessionsAndDataOutliveARestartButNotAChangedSecret) {
    ApiClient client = signedIn("Emil");
    const json settings = {
        {"defaultLevel", 2}, {"iterationsPerLevel", 15}, {"responseTimeSeconds", 20}, {"noteNomenclature", "anglo"}};
    ASSERT_EQ(client.call("PUT", "/api/settings", settings).status / 100, 2);
    ASSERT_EQ(client.postResult(result()).status, 201);

    const int samePort = port();
    server->stop();
    server->start(samePort);
    EXPECT_EQ(sessionOf(client), (json{{"loggedIn", true}, {"username", "Emil"}}));
    EXPECT_EQ(client.call("GET", "/api/settings").parsed(), settings);
    EXPECT_EQ(client.summary()["recent"].size(), 1u);

    // Only a keyed hash of the token is kept: under another secret the same cookie opens nothing.
    server->stop();
    server->setSessionSecret("another secret");
    server->start(samePort);
    EXPECT_EQ(sessionOf(client)["loggedIn"], false);
    EXPECT_EQ(client.logIn("Emil", kPassword).status, 200);
}

// Whatever gets hold of the database file finds neither a password nor a usable token in it.
TEST_F(SqliteServerTest, StoredFilesHoldNoPasswordOrToken) {
    ApiClient client = signedIn("Fay");
    const std::string token = client.cookie.substr(client.cookie.find('=') + 1);
    ASSERT_EQ(client.postResult(result()).status, 201);

    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dataDir)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(bytes.find(kPassword), std::string::npos);
        EXPECT_EQ(bytes.find(token), std::string::npos);
    }
    EXPECT_GT(files, 0u) << "the data directory and its parents are created by the server";
}

// "é" typed as one character (NFC) or as "e" and a combining accent (NFD, as some keyboards and
// systems send it) is one password, whichever form was registered.
TEST_F(ServerTest, PasswordsAreComparedInNfc) {
    const std::string nfc = "caf\xc3\xa9 cr\xc3\xa8me";
    const std::string nfd = "cafe\xcc\x81 cre\xcc\x80me";
    struct Case {
        const char* user;
        std::string registered;
        std::string typed;
    };
    const Case cases[] = {
        {"Nora", nfc, nfd},
        {"Dina", nfd, nfc},
        {"Esme", nfd, nfd},
        {"Cleo", nfc, nfc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        ASSERT_EQ(ApiClient(port()).registerAs(c.user, c.registered).status, 201);
        EXPECT_EQ(ApiClient(port()).logIn(c.user, c.typed).status, 200);
        EXPECT_EQ(ApiClient(port()).logIn(c.user, "cafe creme").status, 401);
    }
}

// An account whose password was hashed as typed, in NFD, before passwords were normalised still
// opens with it as typed; its hash is then made again in NFC, after which either form opens it.
TEST_F(ServerTest, APasswordHashedAsTypedIsMadeAgainInNfc) {
    const std::string nfc = "Gr\xc3\xbc\xc3\x9f Gott, G\xc3\xbcnther";
    const std::string nfd = "Gru\xcc\x88\xc3\x9f Gott, Gu\xcc\x88nther";
    ASSERT_EQ(ApiClient(port()).registerAs("Lea", kPassword).status, 201);
    const int samePort = port();
    server->stop();
    std::string oldHash;
    {
        ASSERT_GE(sodium_init(), 0);
        char hash[crypto_pwhash_STRBYTES];
        ASSERT_EQ(crypto_pwhash_str(hash, nfd.data(), nfd.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                    crypto_pwhash_MEMLIMIT_INTERACTIVE),
                  0);
        oldHash = hash;
        execSql("UPDATE users SET password_hash = '" + oldHash + "' WHERE username = 'Lea'");
        ASSERT_EQ(querySql("SELECT password_hash FROM users WHERE username = 'Lea'"), oldHash);
    }
    server->start(samePort);
    EXPECT_EQ(ApiClient(port()).logIn("Lea", nfd).status, 200);
    EXPECT_NE(querySql("SELECT password_hash FROM users WHERE username = 'Lea'"), oldHash);
    EXPECT_EQ(ApiClient(port()).logIn("Lea", nfc).status, 200);
    EXPECT_EQ(ApiClient(port()).logIn("Lea", nfd).status, 200);
    EXPECT_EQ(ApiClient(port()).logIn("Lea", kPassword).status, 401);
}

}  // namespace
}  // namespace pimlow::test
