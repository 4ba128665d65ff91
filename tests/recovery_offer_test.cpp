// The recovery copy's offer in words: the file, the rows and the day.
#include "core/recovery_offer.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

namespace lpr {
namespace {

std::tm at(int year, int month, int day, int hour, int minute) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  return fields;
}

TEST(RecoveryOffer, NamesTheFileTheRowsAndTheDay) {
  const std::tm now = at(2027, 1, 5, 9, 30);
  struct Case {
    std::optional<std::string> fileName;
    std::size_t rows;
    std::tm saved;
    std::string_view text;
  };
  const Case cases[] = {
      {"Plantilla.xlsx", 30, at(2027, 1, 4, 15, 42),
       "Recuperar la lista sin exportar de Plantilla.xlsx (30 filas), de ayer a las 15:42"},
      {"Plantilla.xlsx", 1, at(2027, 1, 5, 3, 3),
       "Recuperar la lista sin exportar de Plantilla.xlsx (1 fila), de hoy a las 03:03"},
      {std::nullopt, 2, at(2027, 1, 5, 0, 0), "Recuperar la lista sin exportar (2 filas), de hoy a las 00:00"},
      {"", 0, at(2027, 1, 3, 23, 59), "Recuperar la lista sin exportar (0 filas), del 03/01/2027 a las 23:59"},
      // Across a month's and a year's end, "ayer" is the calendar's day before.
      {"a.csv", 5, at(2026, 12, 31, 22, 5),
       "Recuperar la lista sin exportar de a.csv (5 filas), del 31/12/2026 a las 22:05"},
      // A copy from a clock set ahead reads as its date, never as "hoy".
      {"a.csv", 5, at(2027, 1, 6, 8, 0),
       "Recuperar la lista sin exportar de a.csv (5 filas), del 06/01/2027 a las 08:00"},
  };
  for (const Case& item : cases) {
    EXPECT_EQ(recoveryOfferText(item.fileName, item.rows, item.saved, now), item.text);
  }
  EXPECT_EQ(recoveryOfferText("a.csv", 5, at(2026, 12, 31, 22, 5), at(2027, 1, 1, 0, 10)),
            "Recuperar la lista sin exportar de a.csv (5 filas), de ayer a las 22:05");
  EXPECT_EQ(recoveryOfferText("a.csv", 5, at(2024, 2, 28, 8, 0), at(2024, 3, 1, 8, 0)),
            "Recuperar la lista sin exportar de a.csv (5 filas), del 28/02/2024 a las 08:00");
}

}  // namespace
}  // namespace lpr
