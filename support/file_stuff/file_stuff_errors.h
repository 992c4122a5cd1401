#pragma once
// The error the file units raise: a message naming the file or the cause.

#include "qverror.h"

#include <QString>

#include <stdexcept>

class EFileStuffError : public EQvError
{
public:
    explicit EFileStuffError(const QString &message) : EQvError(message) {}
    const QString &message() const { return Text(); }
};
