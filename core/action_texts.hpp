// What the page's actions on the list say in the banner ("3 filas
// desactivadas"), and the names the undo history gives their steps, which
// an undo or a redo then shows ("Deshecho: borrar 2 filas"). A word takes
// its plural "s" unless the count is exactly 1.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lpr {

// "1 fila", "2 filas".
std::string rowsText(std::size_t count);

// Banner lines after an action.
std::string deletedText(std::size_t count);                 // "2 filas borradas"
std::string cutText(std::size_t count);                     // "2 filas cortadas"
std::string statusSetText(std::size_t count, bool active);  // "3 filas activadas" / "desactivadas"
std::string statusUnchangedText(bool active);               // nothing to change
std::string datesSetText(std::size_t count);                // "Fechas cambiadas en 3 filas"
inline constexpr std::string_view kDatesUnchangedText = "Las filas seleccionadas ya tenían esas fechas.";
// "Deshecho: borrar 2 filas", "Rehecho: …"; a step without a name is "el último cambio".
std::string undoneText(std::string_view action);
std::string redoneText(std::string_view action);

// Names of history steps.
std::string deleteAction(std::size_t count);                             // "borrar 2 filas"
std::string cutAction(std::size_t count);                                // "cortar 2 filas"
std::string statusAction(std::size_t count, bool active);                // "desactivar 3 filas"
std::string datesAction(std::size_t count);                              // "cambiar las fechas de 3 filas"
std::string pasteAction(std::size_t count);                              // "pegar 2 matrículas"
std::string addLeftOutAction(std::size_t count);                         // "añadir 2 filas omitidas"
std::string appendAction(std::size_t count, std::string_view fileName);  // "añadir 2 matrículas de NAME"
std::string importAction(std::string_view fileName);                     // "importar NAME"
std::string editAction(std::size_t rowNumber);                           // "editar la fila 3"
std::string duplicateAction(std::size_t rowNumber);                      // "duplicar la fila 3"
std::string sortAction(std::string_view columnTitle);                    // "ordenar por Matrícula"
inline constexpr std::string_view kAddRowAction = "añadir una fila";
inline constexpr std::string_view kRestoreAction = "recuperar la lista sin exportar";
inline constexpr std::string_view kNewListAction = "vaciar la lista";

}  // namespace lpr
