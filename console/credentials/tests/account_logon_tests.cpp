// The PAM path for real, with service files of the test's own: one that checks user and
// password through pam_exec, one that permits anybody, one that denies everybody.

#include "credentials/accountlogon.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace orv::console {
namespace {

#ifdef Q_OS_WIN

bool runningUnderWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// A network logon for real. Wine's LogonUserW accepts every account without asking anybody (it
// hands back a made-up token), so a refusal can only be seen on Windows itself.
TEST(WindowsLogon, RefusesAnAccountThatDoesNotExist)
{
    if (runningUnderWine())
        GTEST_SKIP() << "Wine's LogonUserW accepts every account";
    EXPECT_FALSE(VerifyAccountLogon("ORVALIS-NO-SUCH-DOMAIN", "nobody", "wrong"));
    EXPECT_FALSE(VerifyAccountLogon("", "", ""));
}

#else

class PamLogon : public testing::Test {
protected:
    void writeService(const QByteArray& rules)
    {
        QFile service(configuration.filePath("orvconsole"));
        ASSERT_TRUE(service.open(QIODevice::WriteOnly));
        service.write(rules);
    }

    bool verify(const QString& domain, const QString& name, const QString& password)
    {
        return VerifyAccountLogonWithPamConfig(domain, name, password,
                                               QFile::encodeName(configuration.path()).constData());
    }

    QTemporaryDir configuration;
};

TEST_F(PamLogon, PassesDomainUserAndPasswordAsTyped)
{
    // The checker reads the password from standard input; pam_exec names the user in PAM_USER.
    const QString checker = configuration.filePath("check.sh");
    QFile script(checker);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nIFS= read -r password\n"
                 "[ \"$PAM_USER\" = 'ACME\\jdoe' ] && [ \"$password\" = ' p\xC3\xA4ss word ' ]\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    writeService("auth required pam_exec.so expose_authtok quiet " + QFile::encodeName(checker)
                 + "\naccount required pam_permit.so\n");

    EXPECT_TRUE(verify("ACME", "jdoe", QString::fromUtf8(" p\xC3\xA4ss word ")));
    EXPECT_FALSE(verify("ACME", "jdoe", "pass word"));
    EXPECT_FALSE(verify("OTHER", "jdoe", QString::fromUtf8(" p\xC3\xA4ss word ")));
}

TEST_F(PamLogon, FollowsTheServiceVerdict)
{
    writeService("auth required pam_permit.so\naccount required pam_permit.so\n");
    EXPECT_TRUE(verify("", "jdoe", "secret"));
    writeService("auth required pam_deny.so\naccount required pam_permit.so\n");
    EXPECT_FALSE(verify("ACME", "jdoe", "secret"));
    writeService("auth required pam_permit.so\naccount required pam_deny.so\n");
    EXPECT_FALSE(verify("ACME", "jdoe", "secret"));
}

#endif

} // namespace
} // namespace orv::console
