// The sentences that more than one part of the system shows the user (the
// page, lpr-convert and the list state): made here once, so that the
// converter and the page never drift apart. Counts are decimal, and a word
// takes its plural "s" unless the count is exactly 1.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lpr {

inline constexpr std::string_view kNoPlatesInFile = "No se han encontrado matrículas en el archivo.";
inline constexpr std::string_view kNoPlatesInPastedText = "No se han encontrado matrículas en el texto pegado.";

// "s" unless the count is exactly 1.
std::string_view pluralS(std::size_t count);

// "1 matrícula", "2 matrículas".
std::string plateCountText(std::size_t count);

// "Hay 1 matrícula vacía. Completa o borra esas filas."
std::string missingPlatesText(std::size_t count);

// "CSV guardado (N filas) en NAME." — "filas" for every count, 1 included.
std::string savedText(std::size_t count, std::string_view fileName);

// The counts of a comparison with the system: "1 alta, 3 bajas, 0 cambios".
std::string comparisonCountsText(std::size_t added, std::size_t removed, std::size_t changed);

// The saved message while a comparison stands: "CSV guardado (N filas) en
// NAME · 12 altas, 3 bajas, 5 cambios respecto a SYSTEM".
std::string comparedSavedText(std::size_t count, std::string_view fileName, std::size_t added, std::size_t removed,
                              std::size_t changed, std::string_view systemName);

// "Se quitarán 412 matrículas que hoy están en el sistema. ¿Exportar
// igualmente?" ("Se quitará 1 matrícula que hoy está …" for one).
std::string removalQuestionText(std::size_t count);

// "1 matrícula cargada desde NAME", "2 matrículas cargadas desde NAME".
std::string loadedText(std::size_t count, std::string_view fileName);

// "1 matrícula añadida desde NAME", "2 matrículas añadidas desde NAME".
std::string appendedText(std::size_t count, std::string_view fileName);

// "1 matrícula pegada", "2 matrículas pegadas".
std::string pastedText(std::size_t count);

// "Matrícula duplicada (fila 429)": the duplicated-plate message naming the
// other row by its number in the list.
std::string duplicatedPlateText(std::size_t otherNumber);

// A row's plate message as it is shown: a duplicated plate names the other
// row ("Matrícula duplicada (fila 429)", given its number), the camera-form
// advice the form read ("Se leerá 1234ABC"); any other message as it is.
std::string plateIssueText(std::string_view message, std::string_view plate, std::optional<std::size_t> twinNumber);

// A row's card message as it is shown: a repeated card names the other row
// ("Tarjeta repetida (fila 12)"); any other message as it is.
std::string cardIssueText(std::string_view message, std::optional<std::size_t> twinNumber);

// The shown label of a stored status ("Active" → "Activa"); a value that is
// no status option is shown as it is stored.
std::string_view statusLabel(std::string_view status);

}  // namespace lpr
