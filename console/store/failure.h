#pragma once

#include <QString>

#include <exception>

namespace orv::console {

// A failure that ends the action at hand and reaches the user as a message: the database's
// or the system's own text, or the console's fixed wording for refused input.
class Failure : public std::exception {
public:
    // What became of the action: not done, or not known, since the connection was lost after
    // its statement was sent.
    enum class Outcome { NotDone, Unknown };

    explicit Failure(QString message, Outcome outcome = Outcome::NotDone, bool connectionLost = false)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_outcome(outcome),
          m_connectionLost(connectionLost)
    {}

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }
    Outcome outcome() const noexcept { return m_outcome; }
    // Whether the connection to the server was found lost: the next action opens it again.
    bool connectionLost() const noexcept { return m_connectionLost; }

private:
    QString m_message;
    QByteArray m_utf8;
    Outcome m_outcome;
    bool m_connectionLost;
};

} // namespace orv::console
