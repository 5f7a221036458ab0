/*
 * Checks Windows accounts and grants them a right, working through access tokens, SIDs and the
 * local security policy. The logon check and the current-user lookup share one helper that reads a
 * block of token information, whose SIDs point into that same block. Failures surface in different
 * ways: the current-user lookup throws, while the logon check answers with a code and the grant
 * returns false when a system call fails.
 */
#include "win/accounts.h"

#include "core/sid_text.h"
#include "win/handles.h"
#include "win/lsaapi.h"
#include "win/sidfunctions.h"
#include "win/text_conversion.h"
#include "win/workstation.h"

#include <windows.h>
#include <ntsecapi.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace orv::setup {
namespace {

// Policy handles come from LsaOpenPolicy and must go back through LsaClose, so UniqueHandle, which
// calls CloseHandle, can't own them.
struct LsaHandleCloser {
    void operator()(LSA_HANDLE handle) const noexcept { LsaClose(handle); }
};

using LsaPolicy = std::unique_ptr<void, LsaHandleCloser>;

// A token information block of the size the token asks for; nullopt when it can't be read.
std::optional<std::vector<std::byte>> tokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind)
{
    DWORD size = 0;
    // This first call has no buffer and is expected to fail with ERROR_INSUFFICIENT_BUFFER, which
    // is how it reports the size. Any other outcome leaves no size to allocate.
    if (GetTokenInformation(token, kind, nullptr, 0, &size) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0)
        return std::nullopt;
    std::vector<std::byte> information(size);
    if (!GetTokenInformation(token, kind, information.data(), size, &size))
        return std::nullopt;
    return information;
}

bool belongsToDomainAdmins(HANDLE token)
{
    // Sized by the token, not a fixed buffer: an administrator in many groups has a long list.
    const auto information = tokenInformation(token, TokenGroups);
    if (!information)
        return false;
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(information->data());
    const SID_AND_ATTRIBUTES* group = groups->Groups;
    for (DWORD i = 0; i < groups->GroupCount; ++i, ++group) {
        if (isDomainAdminsGroupText(SidToBracketedText(group->Sid)))
            return true;
    }
    return false;
}

// The token of the calling thread when it impersonates, else the process's.
UniqueHandle callerToken()
{
    HANDLE token = nullptr;
    // TRUE makes the access check run against the process's identity, so a thread impersonating a
    // weaker account can still open its own token.
    if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token))
        return UniqueHandle(token);
    // Only ERROR_NO_TOKEN means the thread isn't impersonating. Falling back on another error
    // would report the process's account in place of the impersonated one.
    if (GetLastError() != ERROR_NO_TOKEN || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        throw std::runtime_error("no access token");
    return UniqueHandle(token);
}

} // namespace

AccountCheck checkNtUser(const char* user, const char* domain, const char* password)
{
    HANDLE token = nullptr;
    if (!LogonUserA(user, domain, password, LOGON32_LOGON_NETWORK, LOGON32_PROVIDER_DEFAULT, &token))
        return AccountCheck::LogonFailed;
    const UniqueHandle owned(token);
    try {
        // A group list that can't be read counts as no membership, so it too gives ValidAccount.
        return belongsToDomainAdmins(token) ? AccountCheck::DomainAdministrator : AccountCheck::ValidAccount;
    } catch (...) {
        return AccountCheck::ValidAccount; // the logon itself succeeded
    }
}

bool grantLogonAsAService(const std::string& computer, const std::string& account)
{
    // An empty name would be looked up as the computer's own domain, which is no account.
    if (account.empty())
        return false;
    const char* systemName = computer.empty() ? nullptr : computer.c_str();
    std::vector<std::byte> sid(65536);
    DWORD sidSize = static_cast<DWORD>(sid.size());
    char referencedDomain[256];
    DWORD domainLength = sizeof referencedDomain;
    SID_NAME_USE use;
    if (!LookupAccountNameA(systemName, account.c_str(), sid.data(), &sidSize, referencedDomain, &domainLength, &use))
        return false;

    TLsaUnicodeStr policySystem(computer);
    LSA_OBJECT_ATTRIBUTES attributes{};
    LSA_HANDLE policy = nullptr;
    // The LSA functions return an NTSTATUS, where 0 is success. POLICY_CREATE_ACCOUNT is needed
    // because adding a right creates the account's LSA object if it has none yet.
    if (LsaOpenPolicy(systemName ? policySystem.descriptor() : nullptr, &attributes,
                      POLICY_CREATE_ACCOUNT | POLICY_LOOKUP_NAMES, &policy)
        != 0)
        return false;
    const LsaPolicy owned(policy);
    TLsaUnicodeStr right("SeServiceLogonRight");
    return LsaAddAccountRights(policy, sid.data(), right.descriptor(), 1) == 0;
}

std::string ntDomainName()
{
    if (!win::isNtPlatform())
        return {};
    return win::wideToAnsi(win::workstationLanGroup()).value_or(std::string());
}

std::string currentUserAndDomain()
{
    const auto token = callerToken();
    const auto information = tokenInformation(token.get(), TokenUser);
    if (!information)
        throw std::runtime_error("the token's user can't be read");
    // The SID lies inside the information block, so the block must stay alive until the lookup is
    // done.
    const auto* user = reinterpret_cast<const TOKEN_USER*>(information->data());
    char name[254];
    char domain[254];
    DWORD nameLength = sizeof name;
    DWORD domainLength = sizeof domain;
    SID_NAME_USE use;
    if (!LookupAccountSidA(nullptr, user->User.Sid, name, &nameLength, domain, &domainLength, &use))
        throw std::runtime_error("the account can't be looked up");
    return std::string(domain) + "\\" + name;
}

} // namespace orv::setup
