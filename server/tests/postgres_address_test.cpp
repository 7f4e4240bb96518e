#include <gtest/gtest.h>

#include <string>

#include "store/postgres/postgres_store.h"

namespace pimlow::server {
namespace {

// Whatever form the password takes in DATABASE_URL, what is logged never shows it.
TEST(PostgresAddress, ThePasswordIsNeverShown) {
    struct Case {
        const char* url;
        const char* shown;
        const char* password;  // as libpq would read it, and as an error might quote it
    };
    const Case cases[] = {
        {"postgresql://pimlow:s3cret@db.example.org:5432/pimlow", "postgresql://pimlow:***@db.example.org:5432/pimlow",
         "s3cret"},
        {"postgres://pimlow:p%40ss%3Aw0rd@db/pimlow", "postgres://pimlow:***@db/pimlow", "p@ss:w0rd"},
        {"postgresql://pimlow@db/pimlow?sslmode=require&password=hunter22",
         "postgresql://pimlow@db/pimlow?sslmode=require&password=***", "hunter22"},
        {"postgresql:///pimlow?host=/run/postgresql", "postgresql:///pimlow?host=/run/postgresql", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto address = PostgresAddress::parse(c.url);
        ASSERT_TRUE(address.has_value());
        EXPECT_EQ(address->shown(), c.shown);
        const std::string password = c.password;
        if (password.empty()) continue;
        const std::string error = "FATAL: password \"" + password + "\" refused for " + c.url;
        EXPECT_EQ(address->redacted(error).find(password), std::string::npos) << address->redacted(error);
    }
}

TEST(PostgresAddress, OnlyPostgresUrlsAreTakenAndADeadHostCannotHoldARequestLong) {
    EXPECT_FALSE(PostgresAddress::parse("mysql://db/pimlow").has_value());
    EXPECT_FALSE(PostgresAddress::parse("host=db dbname=pimlow").has_value());
    EXPECT_EQ(PostgresAddress::parse("postgresql://db/pimlow")->connection(),
              "postgresql://db/pimlow?connect_timeout=5");
    EXPECT_EQ(PostgresAddress::parse("postgresql://db/pimlow?sslmode=require")->connection(),
              "postgresql://db/pimlow?sslmode=require&connect_timeout=5");
    EXPECT_EQ(PostgresAddress::parse("postgresql://db/pimlow?connect_timeout=2")->connection(),
              "postgresql://db/pimlow?connect_timeout=2");
}

}  // namespace
}  // namespace pimlow::server
