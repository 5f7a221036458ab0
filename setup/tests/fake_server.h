/*
 * Scripts the database side of a test through public maps and hooks and keeps a record for later
 * checks. Sessions hold a reference to the server that opened them, so they share its maps and
 * log, and the server must outlive them. Opening and running statements add to one log, which
 * therefore shows their order across all sessions.
 */
#pragma once

#include "sqlserver/sqlprobes.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orv::setup {

// A SQL Server stand-in that answers statements by their exact text, parameters included
// ("text [p1] [p2]"), and records everything it is sent and every error box shown.
class FakeServer final : public SessionFactory, public ErrorBox {
public:
    std::map<std::string, ResultRow> answers;    // query -> its first row
    std::map<std::string, std::string> failures; // statement -> the error it raises
    // Runs after a statement that didn't fail and before its answer is looked up, so it can still
    // change what that same query returns.
    std::function<void(const std::string&)> afterStatement = [](const std::string&) {};
    std::function<void()> beforeOpen = [] {}; // may change `unreachable` for this attempt
    bool unreachable = false;
    std::vector<std::string> log;
    std::vector<std::string> boxes;

    // The attempt is logged before the hook and the check, so refused connections appear in the
    // log too.
    std::unique_ptr<DatabaseSession> openWhole(const std::string& connectionString) override
    {
        log.push_back("open " + connectionString);
        beforeOpen();
        if (unreachable)
            throw DatabaseError("[Microsoft][ODBC Driver 18 for SQL Server]Login timeout expired");
        return std::make_unique<Session>(*this);
    }
    std::unique_ptr<DatabaseSession> openByParts(const std::string& server, const std::string& database,
                                                 const std::string& userId, const std::string& password) override
    {
        return openWhole(server + "|" + database + "|" + userId + "|" + password);
    }
    void showError(const std::string& text) override { boxes.push_back(text); }

private:
    class Session final : public DatabaseSession {
    public:
        explicit Session(FakeServer& server) : m_server(server) {}

        std::optional<ResultRow> queryFirstRow(std::string_view sql, std::span<const std::string> parameters) override
        {
            const std::string entry = run(sql, parameters);
            const auto found = m_server.answers.find(entry);
            // A query without an entry in answers counts as one that found no row, not as an
            // error.
            return found == m_server.answers.end() ? std::nullopt : std::optional<ResultRow>(found->second);
        }
        void execute(std::string_view sql, std::span<const std::string> parameters) override { run(sql, parameters); }

    private:
        // Builds the key for both maps: "SELECT ?" with the parameter "inv" becomes "SELECT ?
        // [inv]". Logging comes first, so a statement that raises an error is recorded as well.
        std::string run(std::string_view sql, std::span<const std::string> parameters)
        {
            std::string entry(sql);
            for (const auto& parameter : parameters)
                entry += " [" + parameter + "]";
            m_server.log.push_back(entry);
            if (const auto failure = m_server.failures.find(entry); failure != m_server.failures.end())
                throw DatabaseError(failure->second);
            m_server.afterStatement(entry);
            return entry;
        }

        FakeServer& m_server;
    };
};

} // namespace orv::setup
