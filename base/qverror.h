#pragma once
// The base of each library's own error type: a message that names the file,
// field or record at fault, as UTF-8 in what() and as text in Text(). A
// library derives its one error type from this and throws only that.

#include <QString>

#include <stdexcept>

class EQvError : public std::runtime_error {
public:
    explicit EQvError(const QString &text);
    ~EQvError() override;

    const QString &Text() const { return FText; }

private:
    QString FText;
};
