#pragma once
// The one exception type of the grid: a save or copy that cannot be done,
// with its reason in words the user can read (what() in UTF-8).

#include <QString>

#include <stdexcept>

namespace MultiPurposeDrawgridU {

class EGridError : public std::runtime_error {
public:
    explicit EGridError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

}  // namespace MultiPurposeDrawgridU
