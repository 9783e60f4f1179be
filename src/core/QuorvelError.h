#pragma once
#include <QString>
#include <stdexcept>

// An error whose text is meant for the operator. Commands that do not handle it end, and the
// program's general error display shows message().
class QuorvelError : public std::runtime_error {
public:
    explicit QuorvelError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};
