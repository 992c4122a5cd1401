#pragma once
// Sort keys of a chosen-texts list.

#include <array>
#include <cstdint>

namespace chosenfilesbase_types {

enum TChosenFileSort_type : std::uint8_t {
    chosen_caminho = 0,           // folder, in the order folders were added
    chosen_nome_arquivo = 1,      // short name, letter case ignored
    chosen_tamanho = 2,           // size
    chosen_palavras = 3,          // word count
    chosen_tipo_de_arquivo = 4,   // content kinds
    chosen_randomico = 5,         // random order
    chosen_whether_unwanted = 6,  // wanted state
};

// One key per sort stage.
using TChosenFileStage = std::array<TChosenFileSort_type, 3>;

}  // namespace chosenfilesbase_types
