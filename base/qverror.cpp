#include "qverror.h"

EQvError::EQvError(const QString &text) : std::runtime_error(text.toStdString()), FText(text) {}

// Defined here, once, so that the type's identity lives in this library.
EQvError::~EQvError() = default;
