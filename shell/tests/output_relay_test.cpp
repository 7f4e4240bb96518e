/*
 * Checks that OutputRelay cuts the bytes fed from a server's standard and error streams into whole
 * lines and logs each one with a "[server] " prefix: standard-stream lines at info, error-stream
 * lines at warn. Each stream keeps its own unfinished line until a newline arrives or finish() is
 * called. A trailing carriage return is dropped, and bytes that are not UTF-8 are replaced.
 */
#include "output_relay.h"

#include <gtest/gtest.h>

#include "captured_log.h"

namespace pimlow::shell {
namespace {

using testing::CapturedLog;
using testing::Record;
constexpr auto kInfo = spdlog::level::info;
constexpr auto kWarn = spdlog::level::warn;

TEST(OutputRelay, LogsWholeLinesWithThePrefixAtTheLevelOfTheirStream) {
    CapturedLog log;
    OutputRelay relay(log.logger());
    // The unfinished "hal" waits in the standard stream's buffer while an error-stream line is
    // logged, and is joined with the next standard feed to give one line.
    relay.feed(OutputStream::Standard, "listening on http://127.0.0.1:5/\nhal");
    relay.feed(OutputStream::Error, "disk is slow\r\n");
    // The second newline ends an empty line, which is still logged as the bare prefix.
    relay.feed(OutputStream::Standard, "f a line\n\n");
    relay.feed(OutputStream::Error, "no newline at the end");
    // Text with no newline reaches the log only here, through finish().
    relay.finish();
    const std::vector<Record> expected{
        {kInfo, "app_lib", "[server] listening on http://127.0.0.1:5/"},
        {kWarn, "app_lib", "[server] disk is slow"},
        {kInfo, "app_lib", "[server] half a line"},
        {kInfo, "app_lib", "[server] "},
        {kWarn, "app_lib", "[server] no newline at the end"},
    };
    EXPECT_EQ(log.records(), expected);
}

TEST(OutputRelay, ReplacesBytesThatAreNotUtf8) {
    CapturedLog log;
    OutputRelay relay(log.logger());
    // The last byte here starts a character whose rest comes in the next feed, so it is held
    // rather than replaced.
    relay.feed(OutputStream::Standard, "caf\xc3");  // a character split across two reads stays whole
    relay.feed(OutputStream::Standard, "\xa9 \xff\n");
    // A lead byte followed by a byte that cannot continue it becomes one replacement character,
    // and the "(" after it is kept. No finish() call is needed because every line ends in a
    // newline.
    relay.feed(OutputStream::Error, "\xc3(\n");
    const std::vector<Record> expected{
        {kInfo, "app_lib", "[server] caf\xc3\xa9 \xef\xbf\xbd"},
        {kWarn, "app_lib", "[server] \xef\xbf\xbd("},
    };
    EXPECT_EQ(log.records(), expected);
}

}  // namespace
}  // namespace pimlow::shell
