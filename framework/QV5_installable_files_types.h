#pragma once
// Types of the table of files that an installation of the suite provides.

#include <QString>

#include <array>
#include <cstdint>

namespace QV5_installable_files_types {

// clang-format off
// File kinds; each indexes the extension table.
enum file_kind : std::uint8_t {
    fk_exe = 0, fk_dll, fk_bpl, fk_dat, fk_zip, fk_hlp, fk_cnt, fk_pdf,
    fk_ini, fk_txt, fk_stp, fk_tag, fk_rtf, fk_chm, fk_els, fk_res,
};

constexpr std::array<const char *, 16> file_kind_extensions{
    ".exe", ".dll", ".bpl", ".dat", ".zip", ".hlp", ".cnt", ".pdf",
    ".ini", ".txt", ".stp", ".tag", ".rtf", ".chm", ".els", ".res",
};
// clang-format on

// True for the kinds copied into the user folder (settings, lists, help):
// not programs, libraries, packages, zips, PDFs or resources.
constexpr bool IsSettingsKind(std::uint8_t kind)
{
    switch (kind) {
    case fk_dat: case fk_hlp: case fk_cnt: case fk_ini: case fk_txt:
    case fk_stp: case fk_tag: case fk_rtf: case fk_chm: case fk_els:
        return true;
    default:
        return false;
    }
}

// One installable file.
struct installable_file_rec {
    QString base_name;
    std::uint8_t kind;
    qint64 size = -1;     // -1 until known
    qint64 version = 0;   // 0 until known

    QString FileName() const
    {
        return base_name + QLatin1String(file_kind_extensions[kind]);
    }
};

}  // namespace QV5_installable_files_types
