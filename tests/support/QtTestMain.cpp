// main() of the test programs that show Qt widgets. The application object lives on this
// stack frame, so Qt tears down its input devices and windows before the process exits;
// an application left to the exit handlers crashes there.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
