// Sockets and processes want a QCoreApplication; the tests block where the shell blocks.
#include <gtest/gtest.h>
#include <QCoreApplication>

#include <sys/stat.h>

int main(int argc, char** argv) {
    // The usual umask, whatever the caller's: files must come out private in spite of it.
    ::umask(022);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
