#include "database/connection_string.h"

#include "text/ascii.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace orv::database {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Only blanks: any other character of a bare value is part of it, as oleDbValue() leaves it bare.
std::string_view trimmedBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string enclosed(std::string_view value, char open, char close)
{
    std::string result(1, open);
    for (const char c : value) {
        result += c;
        if (c == close)
            result += close;
    }
    result += close;
    return result;
}

// Bare text that an ODBC driver would read otherwise: one of the characters, or a blank at
// either end, which drivers drop.
bool needsBraces(std::string_view value, std::string_view characters)
{
    return value.find_first_of(characters) != std::string_view::npos
           || (!value.empty()
               && (std::isspace(static_cast<unsigned char>(value.front()))
                   || std::isspace(static_cast<unsigned char>(value.back()))));
}

// Reads a quoted value that starts at text[0]; on success removes it from text.
std::optional<std::string> takeQuoted(std::string_view& text)
{
    const char quote = text.front();
    std::string value;
    std::size_t i = 1;
    for (;;) {
        if (i == text.size())
            return std::nullopt;
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                value += quote;
                i += 2;
                continue;
            }
            text.remove_prefix(i + 1);
            return value;
        }
        value += text[i++];
    }
}

const ConnectionStringPair* find(const std::vector<ConnectionStringPair>& pairs,
                                 std::initializer_list<std::string_view> keywords)
{
    for (const auto& pair : pairs) {
        for (const auto keyword : keywords) {
            if (equalsIgnoringAsciiCase(pair.keyword, keyword))
                return &pair;
        }
    }
    return nullptr;
}

// The ODBC keyword of an OLE DB keyword whose value is text passed on as it is; nullptr for others.
const char* odbcTextKeyword(std::string_view oleDbKeyword)
{
    static constexpr std::array<std::pair<std::string_view, const char*>, 10> kKeywords{{
        {"Data Source", "Server"},
        {"Server", "Server"},
        {"Initial Catalog", "Database"},
        {"Database", "Database"},
        {"User ID", "UID"},
        {"UID", "UID"},
        {"Password", "PWD"},
        {"PWD", "PWD"},
        {"Application Name", "APP"},
        {"APP", "APP"},
    }};
    for (const auto& [oleDb, odbc] : kKeywords) {
        if (equalsIgnoringAsciiCase(oleDbKeyword, oleDb))
            return odbc;
    }
    return nullptr;
}

bool isSqlServerProvider(std::string_view provider)
{
    return startsWithIgnoringAsciiCase(provider, "SQLOLEDB") || startsWithIgnoringAsciiCase(provider, "SQLNCLI")
           || startsWithIgnoringAsciiCase(provider, "MSOLEDBSQL");
}

bool isTrue(std::string_view value)
{
    return equalsIgnoringAsciiCase(value, "SSPI") || equalsIgnoringAsciiCase(value, "true")
           || equalsIgnoringAsciiCase(value, "yes");
}

std::optional<bool> booleanValue(std::string_view value)
{
    if (equalsIgnoringAsciiCase(value, "true") || equalsIgnoringAsciiCase(value, "yes"))
        return true;
    if (equalsIgnoringAsciiCase(value, "false") || equalsIgnoringAsciiCase(value, "no"))
        return false;
    return std::nullopt;
}

// What the provider's encryption keywords ask for: Optional encrypts only when the server
// requires it, Mandatory always, Strict with TDS 8 (the newest providers only).
enum class Encryption { Optional, Mandatory, Strict };

std::optional<Encryption> encryptionValue(std::string_view value)
{
    if (equalsIgnoringAsciiCase(value, "optional"))
        return Encryption::Optional;
    if (equalsIgnoringAsciiCase(value, "mandatory"))
        return Encryption::Mandatory;
    if (equalsIgnoringAsciiCase(value, "strict"))
        return Encryption::Strict;
    if (const auto on = booleanValue(value))
        return *on ? Encryption::Mandatory : Encryption::Optional;
    return std::nullopt;
}

struct EncryptionRequest {
    std::optional<Encryption> encryption;
    std::optional<bool> trustServerCertificate;
};

// The drivers differ in how they are told, and in what they do when told nothing.
enum class DriverKind {
    Driver18, // ODBC Driver 18 and later: Encrypt=Optional|Mandatory|Strict, encrypts unless told
    YesNo,    // earlier Microsoft drivers, the Native Clients, Windows' "SQL Server": Encrypt=Yes|No
    FreeTds,  // Encryption=request|require; certificates are checked only against a CA file
};

DriverKind driverKind(std::string_view driver)
{
    constexpr std::string_view kMicrosoft = "ODBC Driver ";
    if (startsWithIgnoringAsciiCase(driver, "FreeTDS"))
        return DriverKind::FreeTds;
    int version = 0;
    if (startsWithIgnoringAsciiCase(driver, kMicrosoft)) {
        const auto* first = driver.data() + kMicrosoft.size();
        std::from_chars(first, driver.data() + driver.size(), version);
    }
    return version >= 18 ? DriverKind::Driver18 : DriverKind::YesNo;
}

// The driver's keywords for what the string asked; with nothing asked, the provider's way:
// encrypted only when the server requires it.
std::vector<ConnectionStringPair> encryptionKeywords(DriverKind kind, const EncryptionRequest& request)
{
    std::vector<ConnectionStringPair> pairs;
    const auto trust = [&] {
        if (request.trustServerCertificate)
            pairs.push_back({"TrustServerCertificate", *request.trustServerCertificate ? "Yes" : "No"});
    };
    switch (kind) {
    case DriverKind::Driver18: {
        static constexpr std::array kNames{"Optional", "Mandatory", "Strict"};
        pairs.push_back(
            {"Encrypt", kNames[static_cast<std::size_t>(request.encryption.value_or(Encryption::Optional))]});
        trust();
        break;
    }
    case DriverKind::YesNo:
        // Strict has no counterpart before Driver 18: the nearest is plain encryption.
        if (request.encryption)
            pairs.push_back({"Encrypt", *request.encryption == Encryption::Optional ? "No" : "Yes"});
        trust();
        break;
    case DriverKind::FreeTds:
        // FreeTDS's own default already encrypts when the server requires it.
        if (request.encryption)
            pairs.push_back({"Encryption", *request.encryption == Encryption::Optional ? "request" : "require"});
        break;
    }
    return pairs;
}

} // namespace

std::string oleDbValue(std::string_view value)
{
    const bool needsQuotes =
        value.find_first_of(";\"") != std::string_view::npos
        || (!value.empty() && (value.front() == '\'' || isBlank(value.front()) || isBlank(value.back())));
    return needsQuotes ? enclosed(value, '"', '"') : std::string(value);
}

std::string odbcValue(std::string_view value)
{
    return needsBraces(value, ";{}=") ? enclosed(value, '{', '}') : std::string(value);
}

std::optional<std::string> odbcValue(std::string_view value, BraceReading reading)
{
    if (value.find('\0') != std::string_view::npos)
        return std::nullopt;
    switch (reading) {
    case BraceReading::Doubled: return odbcValue(value);
    case BraceReading::UpToBraceSemicolon:
        if (!needsBraces(value, ";{}="))
            return std::string(value);
        if (value.find("};") != std::string_view::npos)
            return std::nullopt;
        return '{' + std::string(value) + '}';
    case BraceReading::Unknown:
        // Bare, a closing brace reads the same to both; in braces it does not.
        if (!needsBraces(value, ";{="))
            return std::string(value);
        if (value.find('}') != std::string_view::npos)
            return std::nullopt;
        return '{' + std::string(value) + '}';
    }
    return std::nullopt;
}

std::optional<std::vector<ConnectionStringPair>> parseOleDbConnectionString(std::string_view text)
{
    std::vector<ConnectionStringPair> pairs;
    for (;;) {
        while (!text.empty() && (text.front() == ';' || std::isspace(static_cast<unsigned char>(text.front()))))
            text.remove_prefix(1);
        if (text.empty())
            return pairs;
        const auto equals = text.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        ConnectionStringPair pair{std::string(trimmedBlanks(text.substr(0, equals))), {}};
        if (pair.keyword.empty() || pair.keyword.find(';') != std::string::npos)
            return std::nullopt;
        text.remove_prefix(equals + 1);
        while (!text.empty() && isBlank(text.front()))
            text.remove_prefix(1);
        if (!text.empty() && (text.front() == '"' || text.front() == '\'')) {
            auto quoted = takeQuoted(text);
            if (!quoted)
                return std::nullopt;
            pair.value = std::move(*quoted);
            const auto end = text.find(';');
            if (!trimmedBlanks(text.substr(0, end)).empty())
                return std::nullopt;
            text.remove_prefix(end == std::string_view::npos ? text.size() : end);
        } else {
            const auto end = text.find(';');
            pair.value = std::string(trimmedBlanks(text.substr(0, end)));
            text.remove_prefix(end == std::string_view::npos ? text.size() : end);
        }
        pairs.push_back(std::move(pair));
    }
}

std::optional<OdbcConnection> oleDbToOdbc(std::string_view oleDb, std::string_view driver, BraceReading reading)
{
    const auto pairs = parseOleDbConnectionString(oleDb);
    if (!pairs)
        return std::nullopt;
    if (find(*pairs, {"Driver", "DSN"}))
        return OdbcConnection{std::string(oleDb), std::nullopt};
    const auto* provider = find(*pairs, {"Provider"});
    if (!provider || !isSqlServerProvider(provider->value))
        return std::nullopt;

    const auto kind = driverKind(driver);
    OdbcConnection odbc;
    EncryptionRequest encryption;
    bool multiSubnetFailover = false;
    odbc.connectionString = "Driver=" + odbcValue(driver) + ";";
    const auto append = [&odbc, reading](std::string_view keyword, std::string_view value) {
        const auto written = odbcValue(value, reading);
        if (written)
            odbc.connectionString += std::string(keyword) + "=" + *written + ";";
        return written.has_value();
    };
    for (const auto& pair : *pairs) {
        const std::string_view keyword = pair.keyword;
        if (const auto* odbcKeyword = odbcTextKeyword(keyword)) {
            if (!append(odbcKeyword, pair.value))
                return std::nullopt;
        } else if (equalsIgnoringAsciiCase(keyword, "Integrated Security")
                   || equalsIgnoringAsciiCase(keyword, "Trusted_Connection")) {
            if (isTrue(pair.value))
                append("Trusted_Connection", "Yes");
        } else if (equalsIgnoringAsciiCase(keyword, "Connect Timeout")
                   || equalsIgnoringAsciiCase(keyword, "Connection Timeout")) {
            int seconds = 0;
            const auto* end = pair.value.data() + pair.value.size();
            if (std::from_chars(pair.value.data(), end, seconds).ptr == end && seconds >= 0)
                odbc.loginTimeoutSeconds = seconds;
        } else if (equalsIgnoringAsciiCase(keyword, "Use Encryption for Data")
                   || equalsIgnoringAsciiCase(keyword, "Encrypt")) {
            // A value the driver cannot be told must not quietly weaken what was asked for.
            encryption.encryption = encryptionValue(pair.value);
            if (!encryption.encryption)
                return std::nullopt;
        } else if (equalsIgnoringAsciiCase(keyword, "Trust Server Certificate")
                   || equalsIgnoringAsciiCase(keyword, "TrustServerCertificate")) {
            encryption.trustServerCertificate = booleanValue(pair.value);
            if (!encryption.trustServerCertificate)
                return std::nullopt;
        } else if (equalsIgnoringAsciiCase(keyword, "MultiSubnetFailover")) {
            const auto on = booleanValue(pair.value);
            if (!on)
                return std::nullopt;
            multiSubnetFailover = *on;
        }
        // Provider and Persist Security Info have no ODBC counterpart; other keywords are
        // the provider's own and mean nothing to an ODBC driver.
    }
    for (const auto& pair : encryptionKeywords(kind, encryption))
        append(pair.keyword, pair.value);
    // FreeTDS has no such keyword: it tries a listener's addresses one after the other.
    if (multiSubnetFailover && kind != DriverKind::FreeTds)
        append("MultiSubnetFailover", "Yes");
    if (kind == DriverKind::FreeTds) {
        // A named protocol: left to guess, FreeTDS tries older ones after a login that gets no
        // answer and never returns. Older servers answer with their own, lower version, which
        // FreeTDS then speaks.
        append("TDS_Version", "7.4");
        // The 8-bit text that ODBC clients exchange with FreeTDS is UTF-8, whatever the locale.
        append("ClientCharset", "UTF-8");
    }
    return odbc;
}

std::optional<std::string> unreadableValueKeyword(std::string_view oleDb, BraceReading reading)
{
    const auto pairs = parseOleDbConnectionString(oleDb);
    if (!pairs)
        return std::nullopt;
    for (const auto& pair : *pairs) {
        if (odbcTextKeyword(pair.keyword) && !odbcValue(pair.value, reading))
            return pair.keyword;
    }
    return std::nullopt;
}

std::optional<std::string> preferredSqlServerDriver(const std::vector<std::string>& installed)
{
    static constexpr std::array preference{
        "ODBC Driver 18 for SQL Server",
        "ODBC Driver 17 for SQL Server",
        "ODBC Driver 13.1 for SQL Server",
        "ODBC Driver 13 for SQL Server",
        "ODBC Driver 11 for SQL Server",
        "SQL Server Native Client 11.0",
        "SQL Server Native Client 10.0",
        "SQL Native Client",
        "FreeTDS",
        "SQL Server",
    };
    for (const std::string_view wanted : preference) {
        const auto match = std::ranges::find_if(
            installed, [wanted](const std::string& name) { return equalsIgnoringAsciiCase(name, wanted); });
        if (match != installed.end())
            return *match;
    }
    return std::nullopt;
}

} // namespace orv::database
