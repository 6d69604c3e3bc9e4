// Shared main of the tests that need a QApplication.
#include <QApplication>
#include <gtest/gtest.h>

#include "offscreen_platform.h"

int main(int argc, char** argv) {
    duskline::test::use_offscreen_platform();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
