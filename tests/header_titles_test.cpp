// Title normal form, the fields titles name, and the plate test of rows
// under a header.
#include "import/header_titles.hpp"

#include <gtest/gtest.h>

#include "import/plate_shape.hpp"

namespace lpr {
namespace {

TEST(NormalizeTitle, Cases) {
  const struct {
    const char* text;
    const char* normal;
  } cases[] = {
      {"Nº Matrícula", "n matricula"},
      {"Plate No.", "plate no"},
      {"  MATRÍCULA\xC2\xA0", "matricula"},
      {"Número  de   matrícula", "numero de matricula"},
      {"F. Inicio", "f inicio"},
      {"Válido hasta:", "valido hasta"},
      {"Situación", "situacion"},
      {"AÑO Ç", "ano c"},
      {"ãõ", ""},  // not in the list of accents: removed
      {"(Estado)", "estado"},
      {"Tab\there", "tabhere"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(normalizeTitle(c.text), c.normal) << c.text;
}

TEST(FieldOfTitle, EveryListedTitleNamesItsField) {
  for (const PlateFieldInfo& info : kPlateFields) {
    for (const std::string_view title : info.headerTitles) {
      EXPECT_EQ(fieldOfTitle(title), info.field) << title;
      EXPECT_EQ(normalizeTitle(title), title) << "titles are stored in normal form";
    }
  }
  EXPECT_EQ(fieldOfTitle(normalizeTitle("Nº Tarjeta")), PlateField::Card);
  EXPECT_EQ(fieldOfTitle(normalizeTitle("Fecha de Baja")), PlateField::End);
  EXPECT_FALSE(fieldOfTitle("vivienda"));
  EXPECT_FALSE(fieldOfTitle("apellidos"));
  EXPECT_FALSE(fieldOfTitle(""));
}

TEST(LooksLikePlate, Cases) {
  for (const char* text :
       {"1234 ABC", "M-1234-AB", "5678xyz", "B-MW 1234", "1234ABC", " 1234ABC ", "0.3", "-25000", "T-12", "12",
        "\xE2\x80\x8B"
        "1234ABC",                       // a zero-width space
        "\xD0\x90\xD0\x91\xD0\x92 123",  // Cyrillic letters
        "123456789012", "AB.12.CD"}) {
    EXPECT_TRUE(looksLikePlate(text)) << text;
  }
  for (const char* text :
       {"TOTAL", "Nota: revisar", "Ver hoja 2", "Matrícula", "1e+21", "true", "", " ", "1", "1234567890123", "ABCD 123",
        "12_34", "1234ABC\xC2\xA0X1", "#N/A", "1234/ABC", "\xD9\xA1\xD9\xA2\xD9\xA3"}) {  // digits of another script
    EXPECT_FALSE(looksLikePlate(text)) << text;
  }
}

}  // namespace
}  // namespace lpr
