// One application object for every test of the program: for a program with widgets a
// QApplication on Qt's offscreen platform, so that no test needs a display or ever waits for a
// window; and a home of its own, so that no test reads or writes the settings of the person
// running it.

#ifdef QT_WIDGETS_LIB
#include <QApplication>
using Application = QApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class QtEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // A run as another user (StandardUser.*) is given that user's own home.
        if (!qEnvironmentVariableIsSet("ORV_AS_THE_USER")) {
            m_home = std::make_unique<QTemporaryDir>();
            qputenv("HOME", QFile::encodeName(m_home->path()));
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->filePath(QStringLiteral(".config"))));
        }
        m_application = std::make_unique<Application>(m_argc, m_argv);
    }

    void TearDown() override
    {
        m_application.reset();
        m_home.reset();
    }

private:
    int m_argc = 1;
    char m_name[16] = "console_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<Application> m_application;
};

[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
