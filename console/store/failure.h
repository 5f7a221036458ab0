#pragma once

#include <QString>

#include <exception>

namespace orv::console {

// A failure that ends the action at hand and reaches the user as a message: the database's
// or the system's own text, or the console's fixed wording for refused input.
class Failure : public std::exception {
public:
    explicit Failure(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace orv::console
