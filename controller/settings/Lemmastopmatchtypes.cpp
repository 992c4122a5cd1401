/*
 * Copies the four per-kind decisions out and resets each to ReloadUnchanged, so every decision is
 * handed out once.
 */
#include "Lemmastopmatchtypes.h"

namespace Lemmastopmatchtypes {

std::array<quint8, 4> file_reload{};

std::array<int, 4> TakeFileReloads()
{
    std::array<int, 4> taken{};
    for (size_t k = 0; k < file_reload.size(); ++k)
        taken[k] = file_reload[k];
    file_reload.fill(ReloadUnchanged);
    return taken;
}

}  // namespace Lemmastopmatchtypes
