// The banner's offer of a recovery copy left by an earlier run: which file's
// list it holds, how many rows, and when it was made, as the user would say
// it ("Recuperar la lista sin exportar de Plantilla.xlsx (30 filas), de ayer
// a las 15:42").
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace lpr {

// `saved` and `now` are local calendar fields; the day reads "de hoy",
// "de ayer" or "del DD/MM/AAAA". A list without a file name names no file.
std::string recoveryOfferText(const std::optional<std::string>& fileName, std::size_t rowCount, const std::tm& saved,
                              const std::tm& now);

// The same at these times (milliseconds since 1970) in the local time zone;
// without the zone's fields the day is left out.
std::string recoveryOfferTextAt(const std::optional<std::string>& fileName, std::size_t rowCount,
                                std::int64_t savedAtMilliseconds, std::int64_t nowMilliseconds);

}  // namespace lpr
