#include "credentials/accountlogon.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>
#endif

namespace orv::console {

#ifdef Q_OS_WIN

bool VerifyAccountLogon(const QString& logonDomain, const QString& logonName, const QString& password)
{
    HANDLE token = nullptr;
    if (!LogonUserW(reinterpret_cast<LPCWSTR>(logonName.utf16()), reinterpret_cast<LPCWSTR>(logonDomain.utf16()),
                    reinterpret_cast<LPCWSTR>(password.utf16()), LOGON32_LOGON_NETWORK, LOGON32_PROVIDER_DEFAULT,
                    &token))
        return false;
    // The token only proves the logon.
    CloseHandle(token);
    return true;
}

#else

namespace {

constexpr const char* kPamService = "orvconsole";

// Answers every hidden prompt with the password; PAM frees the answers it is given.
int answerWithPassword(int count, const pam_message** messages, pam_response** responses, void* password)
{
    auto* answers = static_cast<pam_response*>(std::calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
    if (!answers)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF)
            answers[i].resp = strdup(static_cast<const char*>(password));
    }
    *responses = answers;
    return PAM_SUCCESS;
}

} // namespace

bool VerifyAccountLogonWithPamConfig(const QString& logonDomain, const QString& logonName, const QString& password,
                                     const char* pamConfigDirectory)
{
    const QByteArray user = (logonDomain.isEmpty() ? logonName : logonDomain + '\\' + logonName).toUtf8();
    QByteArray secret = password.toUtf8();
    const pam_conv conversation{&answerWithPassword, secret.data()};
    pam_handle_t* handle = nullptr;
    if (pam_start_confdir(kPamService, user.constData(), &conversation, pamConfigDirectory, &handle) != PAM_SUCCESS)
        return false;
    int status = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    if (status == PAM_SUCCESS)
        status = pam_acct_mgmt(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    pam_end(handle, status);
    secret.fill('\0');
    return status == PAM_SUCCESS;
}

bool VerifyAccountLogon(const QString& logonDomain, const QString& logonName, const QString& password)
{
    return VerifyAccountLogonWithPamConfig(logonDomain, logonName, password, nullptr);
}

#endif

} // namespace orv::console
