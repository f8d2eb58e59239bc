// QTextDocument measures fonts: one QGuiApplication for the whole run, offscreen.
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Creates the application before the first test and destroys it after the last, using the
// offscreen platform unless QT_QPA_PLATFORM is already set.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // These are static because the application keeps references to argc and argv.
        static int argc = 1;
        static char name[] = "richtext_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QGuiApplication> m_app;
};

// Registration runs during static initialization, before the tests start.
[[maybe_unused]] ::testing::Environment* const kGui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace
