/*
 * Checks pathText, which turns a QString or a std::filesystem::path into display text. A leading
 * extended-length marker is removed when it is complete and comes first. In a filesystem path,
 * bytes that are not valid UTF-8 become U+FFFD.
 */
#include "path_text.h"

#include <gtest/gtest.h>

namespace pimlow::shell {
namespace {

TEST(PathText, StripsTheExtendedLengthMarkerOnlyAtTheStart) {
    const struct {
        QString path;
        QString text;
    } cases[] = {
        {QStringLiteral("\\\\?\\C:\\Users\\ana\\AppData\\Roaming\\net.drovik.pimlow"),
         QStringLiteral("C:\\Users\\ana\\AppData\\Roaming\\net.drovik.pimlow")},
        {QStringLiteral("C:\\Users\\ana\\AppData"), QStringLiteral("C:\\Users\\ana\\AppData")},
        {QStringLiteral("/home/ana/.local/share/net.drovik.pimlow"),
         QStringLiteral("/home/ana/.local/share/net.drovik.pimlow")},
        {QStringLiteral("C:\\\\?\\x"), QStringLiteral("C:\\\\?\\x")},
        {QStringLiteral("\\\\?"), QStringLiteral("\\\\?")},
        {QStringLiteral("\\\\?\\"), QString()},
        {QString(), QString()},
    };
    // Every case goes through both overloads, so the QString and filesystem::path versions must
    // agree. The marker alone gives an empty string. The marker after a drive letter, or the
    // marker without its final backslash, is left as it is.
    for (const auto& c : cases) {
        EXPECT_EQ(pathText(c.path), c.text) << c.path.toStdString();
        EXPECT_EQ(pathText(std::filesystem::path(c.path.toStdString())), c.text) << c.path.toStdString();
    }
}

TEST(PathText, BytesThatAreNotUnicodeBecomeReplacementCharactersAndKeepTheMarker) {
    // The invalid byte in the middle of the path becomes one replacement character, and the rest
    // of the path is unchanged.
    EXPECT_EQ(pathText(std::filesystem::path("/data/caf\xe9/x")), QStringLiteral("/data/caf\uFFFD/x"));
    // Unlike the marked paths in the first test, this one keeps its leading marker in the result
    // once an invalid byte has been replaced.
    EXPECT_EQ(pathText(std::filesystem::path("\\\\?\\caf\xe9")), QStringLiteral("\\\\?\\caf\uFFFD"));
    // A valid UTF-8 sequence is decoded to its character, so only invalid bytes are replaced.
    EXPECT_EQ(pathText(std::filesystem::path("/data/caf\xc3\xa9")), QStringLiteral("/data/caf\u00e9"));
}

}  // namespace
}  // namespace pimlow::shell
