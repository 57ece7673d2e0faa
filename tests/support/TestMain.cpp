// GoogleTest entry point shared by every test binary.
//
// gtest_discover_tests runs the binary without the test's environment, so the
// Qt platform is chosen here, before the application object exists. The whole
// process also gets a throw-away home so no test can touch the real one, and
// shows its texts in the language they are written in.
#include "foundation/L10n.h"
#include "support/TempHome.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TempHome processHome; // per-test fixtures nest inside it
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantorel-tests"));
    // Tests read the texts as written; a test that wants another language sets
    // it and puts this one back.
    L10n::setUiLanguage(QStringLiteral("zh-Hans"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
