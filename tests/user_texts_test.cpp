// The shared sentences with their plural rule; "filas" stays plural in the
// saved text for every count.
#include "core/user_texts.hpp"

#include "core/export_refusal.hpp"

#include <gtest/gtest.h>

namespace lpr {
namespace {

// Zero takes the plural just as 25 does; at 1 the noun and the words agreeing with it change
// together, as in "vacía" and "cargada", while "esas filas" stays the same.
TEST(UserTexts, CountsTakeThePluralUnlessOne) {
  struct Case {
    std::size_t count;
    const char *plates, *missing, *saved, *loaded, *pasted;
  };
  const Case cases[] = {
      {0, "0 matrículas", "Hay 0 matrículas vacías. Completa o borra esas filas.", "CSV guardado (0 filas) en a.csv.",
       "0 matrículas cargadas desde a.csv", "0 matrículas pegadas"},
      {1, "1 matrícula", "Hay 1 matrícula vacía. Completa o borra esas filas.", "CSV guardado (1 filas) en a.csv.",
       "1 matrícula cargada desde a.csv", "1 matrícula pegada"},
      {25, "25 matrículas", "Hay 25 matrículas vacías. Completa o borra esas filas.",
       "CSV guardado (25 filas) en a.csv.", "25 matrículas cargadas desde a.csv", "25 matrículas pegadas"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plateCountText(c.count), c.plates);
    EXPECT_EQ(missingPlatesText(c.count), c.missing);
    EXPECT_EQ(savedText(c.count, "a.csv"), c.saved);
    EXPECT_EQ(loadedText(c.count, "a.csv"), c.loaded);
    EXPECT_EQ(pastedText(c.count), c.pasted);
  }
  // Noun and participle must switch together: 1 gives "matrícula añadida", 2 gives "matrículas
  // añadidas".
  EXPECT_EQ(appendedText(1, "b.xlsx"), "1 matrícula añadida desde b.xlsx");
  EXPECT_EQ(appendedText(2, "b.xlsx"), "2 matrículas añadidas desde b.xlsx");
}

TEST(UserTexts, ComparisonTexts) {
  // The three counts agree separately, so 1, 0, 1 mixes singular "alta" and "cambio" with plural
  // "bajas".
  EXPECT_EQ(comparisonCountsText(1, 0, 1), "1 alta, 0 bajas, 1 cambio");
  // The numbers after the saved file's name are additions, removals and changes in that order, and
  // the last name is the list compared against. 1204 is printed without a thousands separator.
  EXPECT_EQ(comparedSavedText(1204, "lista.csv", 12, 1, 5, "sistema.csv"),
            "CSV guardado (1204 filas) en lista.csv · 12 altas, 1 baja, 5 cambios respecto a sistema.csv");
  // Here the verbs change as well: "quitarán" and "están" for 412, "quitará" and "está" for 1.
  EXPECT_EQ(removalQuestionText(412), "Se quitarán 412 matrículas que hoy están en el sistema. ¿Exportar igualmente?");
  EXPECT_EQ(removalQuestionText(1), "Se quitará 1 matrícula que hoy está en el sistema. ¿Exportar igualmente?");
}

// A status with no translation comes back as it is, so an unknown value stays visible.
TEST(UserTexts, StatusLabels) {
  EXPECT_EQ(statusLabel("Active"), "Activa");
  EXPECT_EQ(statusLabel("Inactive"), "Inactiva");
  EXPECT_EQ(statusLabel("otro"), "otro");
}

TEST(ExportRefusal, EmptyListFirstThenRowsWithoutPlate) {
  // An empty refusal text means that the export may go on. With 0 rows nothing is missing either,
  // so the empty list needs its own sentence.
  const struct {
    std::size_t rows, missing;
    const char* refusal;
  } cases[] = {
      // rows missing  refusal
      {0, 0, "No hay filas para exportar."},
      {3, 1, "Hay 1 matrícula vacía. Completa o borra esas filas."},
      {3, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(exportRefusal(c.rows, c.missing), c.refusal) << c.rows << " " << c.missing;
}

}  // namespace
}  // namespace lpr
