// The message catalogue of the readers: the sentence each kind of failure
// shows on the page and in lpr-convert. The other reader tests check kinds;
// this is the one place that checks the words.
#include "import/reader_error.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lpr {
namespace {

// Builds errors directly, without reading a workbook, and compares their text byte for byte, so an
// accent or a final period counts. The three tests follow the three ways an error is made here:
// from a kind alone, from an .xls damage value, and from the name of a part. The first two walk
// tables of expected text; the third checks one example.
TEST(ReaderError, EveryKindHasItsSentence) {
  using Kind = ReaderErrorKind;
  struct Case {
    Kind kind;
    std::string sentence;
  };
  // DamagedXls and IncompletePackage are left to the tests below, because their sentences carry a
  // detail that the kind alone does not give. The loop visits only what is listed, so a new kind
  // goes untested until it gets a row here.
  const Case cases[] = {
      {Kind::NotAWorkbook, "El archivo no es un libro de Excel válido."},
      {Kind::Encrypted, "El libro está protegido con contraseña y no se puede leer."},
      {Kind::TooOld, "Este formato de .xls es demasiado antiguo; guárdalo como .xlsx."},
      {Kind::DamagedPackage, "El libro de Excel está dañado y no se puede leer."},
      {Kind::CompressionUnsupported, "El libro de Excel usa un método de compresión que no se puede leer."},
      {Kind::ExpandsTooFar, "El libro de Excel se descomprime a un tamaño desmesurado; no se lee por seguridad."},
      {Kind::TooManyCells, "La hoja del libro es demasiado grande para leerla."},
      {Kind::SheetTooLarge, "La hoja es demasiado grande para leerla."},
      {Kind::DamagedOds, "El libro OpenDocument (.ods) está dañado y no se puede leer."},
      {Kind::FlatOpenDocument, "Los libros OpenDocument planos (.fods) no se pueden leer; guárdalo como .ods o .xlsx."},
      {Kind::TooManyRows,
       "La hoja tiene datos más allá de la fila 1.048.576, la última que se puede leer; no se lee para no perderlos."},
      {Kind::OdsCompressionUnsupported,
       "El libro OpenDocument (.ods) usa un método de compresión que no se puede leer."},
      {Kind::OdsExpandsTooFar,
       "El libro OpenDocument (.ods) se descomprime a un tamaño desmesurado; no se lee por seguridad."},
  };
  for (const Case& c : cases) {
    const ReaderError error(c.kind);
    EXPECT_EQ(error.kind(), c.kind);
    // The std::string on the right makes this a comparison of text, not of pointers.
    EXPECT_EQ(error.what(), c.sentence);
  }
}

TEST(ReaderError, DamagedXlsNamesTheDamage) {
  struct Case {
    XlsDamage damage;
    // Only the middle of the sentence: no capital and no final period, since the check below adds
    // the opening words and the period. Truncated gives "El archivo .xls está dañado: el archivo
    // está truncado."
    std::string detail;
  };
  const Case cases[] = {
      {XlsDamage::Truncated, "el archivo está truncado"},
      {XlsDamage::BadHeader, "la cabecera del documento compuesto no es válida"},
      {XlsDamage::BadAllocationTable, "la tabla de asignación de sectores no es válida"},
      {XlsDamage::IncompleteAllocationTable, "la tabla de asignación de sectores está incompleta"},
      {XlsDamage::SectorOutsideFile, "un sector apunta fuera del archivo"},
      {XlsDamage::SectorNotInAllocationTable, "un sector no figura en la tabla de asignación"},
      {XlsDamage::CircularChain, "una cadena de sectores es circular"},
      {XlsDamage::StreamLargerThanFile, "un flujo declara más datos de los que contiene el archivo"},
      {XlsDamage::StreamShorterThanDeclared, "un flujo es más corto de lo declarado"},
      {XlsDamage::BadDirectory, "el directorio no es válido"},
      {XlsDamage::CircularDirectory, "el directorio es circular"},
      {XlsDamage::RecordCutShort, "un registro termina antes de tiempo"},
      {XlsDamage::CellCutShort, "una celda está incompleta"},
      {XlsDamage::CellStyleCutShort, "un estilo de celda está incompleto"},
      {XlsDamage::MissingSharedString, "una celda usa una cadena que no existe"},
      {XlsDamage::SheetOutsideWorkbook, "una hoja apunta fuera del libro"},
      {XlsDamage::SheetStartMisplaced, "una hoja no empieza donde indica el libro"},
  };
  for (const Case& c : cases) {
    // No kind is passed: the damage value alone must make the error a DamagedXls.
    const ReaderError error(c.damage);
    EXPECT_EQ(error.kind(), ReaderErrorKind::DamagedXls);
    // The kind is the same for each entry, so this value is what tells the damages apart without
    // parsing the text.
    EXPECT_EQ(error.damage(), c.damage);
    EXPECT_EQ(error.what(), "El archivo .xls está dañado: " + c.detail + ".");
  }
}

TEST(ReaderError, IncompletePackageNamesThePart) {
  const ReaderError error = ReaderError::incompletePackage("xl/worksheets/sheet1.xml");
  EXPECT_EQ(error.kind(), ReaderErrorKind::IncompletePackage);
  // The part name must come back unchanged, folders included, and stand the same way in the
  // sentence.
  EXPECT_EQ(error.part(), "xl/worksheets/sheet1.xml");
  // Both sides are C strings here; EXPECT_EQ would compare their addresses.
  EXPECT_STREQ(error.what(), "El libro de Excel está incompleto: falta la parte xl/worksheets/sheet1.xml.");
}

}  // namespace
}  // namespace lpr
