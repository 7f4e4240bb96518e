// Names that look alike are one account, or refused; names with hidden characters are refused;
// accounts made before those rules keep logging in. And password hashing, at 64 MiB a hash, runs two at a time.
#include <SQLiteCpp/SQLiteCpp.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace pimlow::test {
namespace {

using nlohmann::json;

json sessionOf(ApiClient& client) {
    return client.call("GET", "/api/auth/session").parsed();
}

TEST_F(ServerTest, LookAlikeNamesAreOneAccount) {
    ASSERT_EQ(ApiClient(port()).registerAs("alice", kPassword).status, 201);
    ASSERT_EQ(ApiClient(port()).registerAs("Straße", kPassword).status, 201);
    ASSERT_EQ(ApiClient(port()).registerAs("Finn", kPassword).status, 201);
    ASSERT_EQ(ApiClient(port()).registerAs("cope", kPassword).status, 201);
    struct Case {
        const char* name;
        std::string username;
        int status;
        const char* errorMentions;
    };
    const Case cases[] = {
        {"upper case", "ALICE", 409, "Username already taken"},
        {"full-width letters", "\xef\xbd\x81\xef\xbd\x8c\xef\xbd\x89\xef\xbd\x83\xef\xbd\x85", 409,
         "Username already taken"},
        {"full-width capitals", "\xef\xbc\xa1LICE", 409, "Username already taken"},
        {"sharp s folded", "STRASSE", 409, "Username already taken"},
        {"ligature", "\xef\xac\x81nn", 409, "Username already taken"},
        {"zero-width space", "alice\xe2\x80\x8b", 400, "invisible"},
        {"zero-width joiner inside",
         "ali\xe2\x80\x8d"
         "ce",
         400, "invisible"},
        {"byte order mark",
         "\xef\xbb\xbf"
         "alice",
         400, "invisible"},
        {"right-to-left override",
         "\xe2\x80\xae"
         "ecila",
         400, "direction"},
        {"left-to-right isolate", "alice\xe2\x81\xa6", 400, "direction"},
        {"Arabic letter mark", "alice\xd8\x9c", 400, "direction"},
        {"soft hyphen",
         "al\xc2\xad"
         "ice",
         400, "invisible"},
        {"leading space", " alice", 400, "space"},
        {"trailing space", "alice ", 400, "space"},
        {"trailing no-break space", "alice\xc2\xa0", 400, "space"},
        {"leading ideographic space",
         "\xe3\x80\x80"
         "alice",
         400, "space"},
        // Letters of two scripts, letters outside the identifier profile, names that show nothing.
        {"Cyrillic a in a Latin name", "\xd0\xb0lice", 400, "one script"},
        {"Cyrillic e in a Latin name", "alic\xd0\xb5", 400, "one script"},
        {"Greek omicron in a Latin name", "Fin\xce\xbf", 400, "one script"},
        {"small capital A", "\xe1\xb4\x80lice", 400, "U+1D00"},
        {"Braille blank alone", "\xe2\xa0\x80", 400, "letter or digit"},
        {"Braille blanks around a dot", "\xe2\xa0\x80.\xe2\xa0\x80", 400, "letter or digit"},
        {"Braille blank between letters",
         "ali\xe2\xa0\x80"
         "ce",
         400, "U+2800"},
        {"punctuation only", "...", 400, "letter or digit"},
        {"an accent repeated on one letter",
         "zoe\xcc\x88\xcc\x88"
         "l",
         400, "accent"},
        // Five different accents on one letter would draw over the lines above (the rule class names share).
        {"five accents stacked on one letter", "zox\u0300\u0301\u0302\u0303\u0304e", 400,
         "must not stack more than 4 accents"},
        // The first of them makes one character with its letter (ò): still five are drawn.
        {"five accents on a letter that composes with the first", "zo\u0300\u0301\u0302\u0303\u0304e", 400,
         "must not stack more than 4 accents"},
        // One script, but confusable with a name already taken.
        {"capital I for l", "aIice", 409, "looks too much like"},
        {"digit 1 for l", "a1ice", 409, "looks too much like"},
        {"whole name in Cyrillic letters", "\xd1\x81\xd0\xbe\xd1\x80\xd0\xb5", 409, "looks too much like"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApiClient client(port());
        Reply reply = client.registerAs(c.username, kPassword);
        EXPECT_EQ(reply.status, c.status) << reply.body;
        EXPECT_NE(reply.error().find(c.errorMentions), std::string::npos) << reply.body;
        EXPECT_TRUE(reply.header("Set-Cookie").empty());
    }

    // Shown as typed; found by any form that folds to it.
    const std::string wide = "\xef\xbc\xa2\xef\xbd\x8f\xef\xbd\x82";  // "Bob" in full-width letters
    ApiClient bob(port());
    ASSERT_EQ(bob.registerAs(wide, kPassword).status, 201);
    EXPECT_EQ(sessionOf(bob)["username"], wide);
    for (const std::string& typed : {std::string("bob"), std::string("BOB"), wide}) {
        SCOPED_TRACE(typed);
        ApiClient again(port());
        ASSERT_EQ(again.logIn(typed, kPassword).status, 200);
        EXPECT_EQ(sessionOf(again)["username"], wide);
    }
    // Names of one script, spaces and common punctuation are allowed; the refusals above made none.
    for (const std::string& name :
         {std::string("Anna Lee"), std::string("o'brien"), std::string("joe_1.x"),
          std::string("\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd"),                              // Иван
          std::string("\xe5\xb1\xb1\xe7\x94\xb0\xe3\x81\x9f\xe3\x82\x8d\xe3\x81\x86"),  // 山田たろう
          std::string("Zo\xc3\xab")}) {
        SCOPED_TRACE(name);
        Reply reply = ApiClient(port()).registerAs(name, kPassword);
        EXPECT_EQ(reply.status, 201) << reply.body;
    }
    ASSERT_EQ(ApiClient(port()).registerAs("Frnn", kPassword).status, 201);
    EXPECT_EQ(ApiClient(port()).registerAs("Fmn", kPassword).status, 409) << "rn and m look alike";
}

// Accounts that look alike, made before names were folded or checked for look-alikes, each still
// log in with their own password after the upgrade, and are still shown as they were typed.
TEST_F(SqliteServerTest, LookAlikeAccountsMadeBeforeFoldingStillLogIn) {
    const std::string zeroWidth = "alice\xe2\x80\x8b";
    const std::string fullWidth = "\xef\xbd\x81\xef\xbd\x8c\xef\xbd\x89\xef\xbd\x83\xef\xbd\x85";
    const std::string cyrillicA = "\xd0\xb0lice";
    const std::string capitalI = "aIice";
    for (const char* name : {"alice", "mallory", "carol", "dave", "erin"}) {
        ASSERT_EQ(ApiClient(port()).registerAs(name, std::string("password of ") + name).status, 201);
    }
    const int oldPort = port();
    server->stop();
    undoMelodySchema();
    {
        // Back to the first schema of an older version, with the names an older server let
        // through: every later migration's objects go, so that the server runs them all again.
        SQLite::Database db((dataDir / "pimlow.sqlite3").string(), SQLite::OPEN_READWRITE);
        db.exec("DROP TABLE throttles");
        db.exec("DROP TRIGGER results_recent");
        db.exec("DROP TABLE lesson_recent");
        db.exec("DROP INDEX results_by_time");
        db.exec("DROP INDEX results_by_level_lesson_time");
        db.exec("DROP TABLE assignments");
        db.exec("DROP TABLE class_members");
        db.exec("DROP TABLE classes");
        db.exec("DROP TABLE login_failures");
        db.exec("DROP TRIGGER results_totalled");
        db.exec("DROP INDEX results_by_client_id");
        db.exec("ALTER TABLE results DROP COLUMN client_id");
        db.exec("DROP TABLE store_facts");
        db.exec("DROP INDEX users_by_skeleton");
        db.exec("ALTER TABLE users DROP COLUMN name_skeleton");
        db.exec("DROP TRIGGER results_counted");
        db.exec("DROP TABLE result_quarter_hours");
        db.exec("DROP TABLE result_degree_totals");
        db.exec("DROP INDEX users_by_fold");
        db.exec("ALTER TABLE users DROP COLUMN name_fold");
        SQLite::Statement rename(db, "UPDATE users SET username = ?, username_key = ? WHERE username = ?");
        for (const auto& [from, to] :
             {std::pair{std::string("mallory"), zeroWidth}, std::pair{std::string("carol"), fullWidth},
              std::pair{std::string("dave"), cyrillicA}, std::pair{std::string("erin"), capitalI}}) {
            rename.bind(1, to);
            rename.bind(2, to);
            rename.bind(3, from);
            ASSERT_EQ(rename.exec(), 1);
            rename.reset();
        }
        db.exec("PRAGMA user_version = 1");
        db.exec("PRAGMA application_id = 0");
    }
    server->start(oldPort);

    struct Case {
        std::string typed;
        std::string password;
        std::string shown;
    };
    const Case cases[] = {
        {"alice", "password of alice", "alice"},       {"ALICE", "password of alice", "alice"},
        {zeroWidth, "password of mallory", zeroWidth}, {fullWidth, "password of carol", fullWidth},
        {cyrillicA, "password of dave", cyrillicA},    {capitalI, "password of erin", capitalI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ApiClient client(port());
        Reply reply = client.logIn(c.typed, c.password);
        ASSERT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(sessionOf(client)["username"], c.shown);
    }
    // No further look-alike can be added.
    EXPECT_EQ(ApiClient(port()).registerAs("Alice", kPassword).status, 409);
    EXPECT_EQ(ApiClient(port()).registerAs("a1ice", kPassword).status, 409);
    // And the next start finds the forms made.
    server->stop();
    server->start(oldPort);
    EXPECT_EQ(ApiClient(port()).logIn(capitalI, "password of erin").status, 200);
    EXPECT_EQ(ApiClient(port()).registerAs("zelda", kPassword).status, 201);
}

// The folded form and the skeleton come from ICU's data: made with another ICU, they are made
// again at start, so that a name typed at log-in still finds its account.
TEST_F(ServerTest, NameFormsOfAnotherIcuAreMadeAgain) {
    ASSERT_EQ(ApiClient(port()).registerAs("Alice", kPassword).status, 201);
    const int oldPort = port();
    server->stop();
    execSql("UPDATE store_facts SET value = '1.0' WHERE name = 'name_forms'");
    execSql("UPDATE users SET name_fold = 'made by another ICU', name_skeleton = 'made by another ICU'");
    server->start(oldPort);
    EXPECT_EQ(ApiClient(port()).logIn("ALICE", kPassword).status, 200);
    EXPECT_EQ(ApiClient(port()).registerAs("AIice", kPassword).status, 409);
}

long statusKiB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + field.size(), nullptr, 10);
    }
    return -1;
}

// Sixteen failing log-ins at once: never more than two 64 MiB hashes in memory together, and a
// session query does not wait behind them. Those the hashing queue has no place for are turned away.
TEST_F(ServerTest, AtMostTwoPasswordHashesRunAtOnce) {
    ApiClient anna = signedIn("Anna");
    const long before = statusKiB(server->pid(), "VmRSS:");
    ASSERT_GT(before, 0);
    std::atomic<int> finished{0};
    std::vector<std::thread> guessers;
    for (int i = 0; i < 16; ++i) {
        guessers.emplace_back([&, i] {
            try {
                ApiClient client(port());
                const int status = client.logIn("nobody " + std::to_string(i), "wrong password").status;
                EXPECT_TRUE(status == 401 || status == 503) << status;
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            ++finished;
        });
    }
    EXPECT_EQ(sessionOf(anna)["username"], "Anna");
    EXPECT_LT(finished.load(), 16) << "the session query waited for the log-ins";
    for (auto& guesser : guessers) guesser.join();

    const long peakAbove = statusKiB(server->pid(), "VmHWM:") - before;
    RecordProperty("peak memory above idle, KiB", static_cast<int>(peakAbove));
    EXPECT_LT(peakAbove, 160L * 1024) << "three or more hashes ran at once";
}

}  // namespace
}  // namespace pimlow::test
