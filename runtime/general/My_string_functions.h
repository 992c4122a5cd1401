#pragma once
// Number and string helpers for texts shown to the user.

#include <QString>

namespace My_string_functions {

// A byte count for people: "512 bytes", "1.5 KB", "7.8 GB".
QString ValueToByteStr(quint64 bytes);

}  // namespace My_string_functions
