#include "My_string_functions.h"

namespace My_string_functions {

QString ValueToByteStr(quint64 bytes)
{
    static const char *const units[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" bytes");
    double v = double(bytes) / 1024;
    int u = 0;
    while (v >= 1024 && u < 3)
        v /= 1024, ++u;
    return QString::number(v, 'f', 1) + u' ' + QLatin1String(units[u]);
}

}  // namespace My_string_functions
