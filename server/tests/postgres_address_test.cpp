// DATABASE_URL as libpq reads it: whatever form the password takes, what is logged never shows it.
#include "store/postgres/postgres_address.h"

#include <gtest/gtest.h>

#include <string>

namespace pimlow::server {
namespace {

TEST(PostgresAddress, WhatIsShownNamesEverythingButThePassword) {
    struct Case {
        const char* text;
        const char* shown;
        const char* password;  // as libpq reads it, and as a message of the database might quote it
    };
    const Case cases[] = {
        {"postgresql://pimlow:se%3Fcr%2Fet%40x%2541@db.example.org:5432/pimlow",
         "host=db.example.org port=5432 dbname=pimlow user=pimlow password=***", "se?cr/et@x%41"},
        // A ? left raw: libpq still ends the password at the @.
        {"postgresql://pimlow:se?cret7@db/pimlow", "host=db dbname=pimlow user=pimlow password=***", "se?cret7"},
        {"postgres://pimlow@db/pimlow?sslmode=require&password=hun%26ter22",
         "host=db dbname=pimlow user=pimlow password=*** sslmode=require", "hun&ter22"},
        {"host=db dbname=pimlow user=pimlow password='se cr\\'et?/@%41'",
         "host=db dbname=pimlow user=pimlow password=***", "se cr'et?/@%41"},
        {"host=db user=pimlow password=p@ss/w?rd sslpassword=k3yphrase",
         "host=db user=pimlow password=*** sslpassword=***", "p@ss/w?rd"},
        {"postgresql:///pimlow?host=/run/postgresql&options=-csearch_path%3Dpimlow",
         "host=/run/postgresql dbname=pimlow options='-csearch_path=pimlow'", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = readPostgresAddress(c.text);
        ASSERT_TRUE(std::holds_alternative<PostgresAddress>(read)) << std::get<std::string>(read);
        const auto& address = std::get<PostgresAddress>(read);
        EXPECT_EQ(address.shown, c.shown);
        const std::string password = c.password;
        if (password.empty()) continue;
        // libpq is handed the password as it was meant, and a message quoting it is redacted.
        std::string quotedPassword;
        for (char ch : password)
            quotedPassword += ch == '\'' || ch == '\\' ? std::string("\\") + ch : std::string(1, ch);
        EXPECT_NE(address.connectionString().find("password='" + quotedPassword + "'"), std::string::npos)
            << address.connectionString();
        const std::string error = "FATAL: password \"" + password + "\" refused";
        EXPECT_EQ(address.redacted(error), "FATAL: password \"***\" refused");
    }
}

// An address libpq cannot read, or reads with part of the password in the host, port or database,
// is refused in words that quote nothing of it.
TEST(PostgresAddress, AnAddressThatCannotBeReadIsRefusedWithoutQuotingIt) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"postgresql://pimlow:pw/Q7zz@db/pimlow", "percent-encode @, /, ? and %"},
        {"postgresql://pimlow:pw@Q7zz@db/pimlow", "percent-encode @, /, ? and %"},
        {"postgresql://pimlow:pw%Q7zz@db/pimlow", "invalid percent-encoded token"},
        {"host=db password='pwQ7zz", "unterminated quoted string"},
        {"mysql://pimlow:pwQ7zz@db/pimlow", "must begin with postgresql:// or postgres://"},
        {"pwQ7zz", "cannot be read as a PostgreSQL address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = readPostgresAddress(c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(read));
        const std::string& why = std::get<std::string>(read);
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        EXPECT_EQ(why.find("Q7zz"), std::string::npos) << why;
    }
}

// A database that does not answer cannot hold a request for minutes; a timeout given stands.
TEST(PostgresAddress, ADeadHostCannotHoldARequestLong) {
    const auto given = std::get<PostgresAddress>(readPostgresAddress("postgresql://db/pimlow?connect_timeout=2"));
    EXPECT_EQ(given.connectionString(), "connect_timeout='2' dbname='pimlow' host='db'");
    const auto added = std::get<PostgresAddress>(readPostgresAddress("postgresql://db/pimlow"));
    EXPECT_EQ(added.connectionString(), "dbname='pimlow' host='db' connect_timeout='5'");
    EXPECT_EQ(added.shown, "host=db dbname=pimlow");
}

}  // namespace
}  // namespace pimlow::server
