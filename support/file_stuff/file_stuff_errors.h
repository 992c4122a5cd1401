#pragma once
// The error the file units raise: a message naming the file or the cause.

#include <QString>

#include <stdexcept>

class EFileStuffError : public std::runtime_error
{
public:
    explicit EFileStuffError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString &message() const { return message_; }

private:
    QString message_;
};
