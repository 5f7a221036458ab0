#pragma once

#include <string>
#include <string_view>

namespace orv::setup {

// The codes of CheckNTUser.
enum class AccountCheck : int { DomainAdministrator = 0, ValidAccount = 1, LogonFailed = 2 };

// Verifies an account with a network logon and tells whether it belongs to a domain's
// administrators group. Null pointers go to the logon as absent values.
AccountCheck checkNtUser(const char* user, const char* domain, const char* password);

// Grants the account the right to log on as a service on the computer (empty: this one).
bool grantLogonAsAService(const std::string& computer, const std::string& account);

// The domain or workgroup of this computer; empty when it can't be determined.
std::string ntDomainName();

// The account this thread runs as, as domain\name; throws when it can't be determined.
std::string currentUserAndDomain();

} // namespace orv::setup
