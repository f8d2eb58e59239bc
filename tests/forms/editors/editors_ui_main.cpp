// The widgets need an application; the web views of link and image fields need the
// engine's settings before it starts.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Listing the tests (ctest's discovery) runs without the test environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ::testing::InitGoogleTest(&argc, argv);
    // Never destroyed: the web engine tears down its state in Qt's post routines.
    auto* app = new QApplication(argc, argv);
    Q_UNUSED(app);
    return RUN_ALL_TESTS();
}
