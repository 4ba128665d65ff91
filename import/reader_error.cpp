// The reader's messages in one place: each kind of failure and each damage
// found in an .xls file, as the sentence the user reads.
#include "import/reader_error.hpp"

#include <utility>

namespace lpr {
namespace {

// Gives a clause, not a sentence: lower case and without a full stop, because readerErrorMessage
// sets it after a colon and adds the stop itself. Truncated thus becomes "El archivo .xls está
// dañado: el archivo está truncado." A new XlsDamage value needs its case here, or its clause
// comes out empty.
const char* xlsDamageText(XlsDamage damage) {
  switch (damage) {
    case XlsDamage::Truncated:
      return "el archivo está truncado";
    case XlsDamage::BadHeader:
      return "la cabecera del documento compuesto no es válida";
    case XlsDamage::BadAllocationTable:
      return "la tabla de asignación de sectores no es válida";
    case XlsDamage::IncompleteAllocationTable:
      return "la tabla de asignación de sectores está incompleta";
    case XlsDamage::SectorOutsideFile:
      return "un sector apunta fuera del archivo";
    case XlsDamage::SectorNotInAllocationTable:
      return "un sector no figura en la tabla de asignación";
    case XlsDamage::CircularChain:
      return "una cadena de sectores es circular";
    case XlsDamage::StreamLargerThanFile:
      return "un flujo declara más datos de los que contiene el archivo";
    case XlsDamage::StreamShorterThanDeclared:
      return "un flujo es más corto de lo declarado";
    case XlsDamage::BadDirectory:
      return "el directorio no es válido";
    case XlsDamage::CircularDirectory:
      return "el directorio es circular";
    case XlsDamage::RecordCutShort:
      return "un registro termina antes de tiempo";
    case XlsDamage::CellCutShort:
      return "una celda está incompleta";
    case XlsDamage::CellStyleCutShort:
      return "un estilo de celda está incompleto";
    case XlsDamage::MissingSharedString:
      return "una celda usa una cadena que no existe";
    case XlsDamage::SheetOutsideWorkbook:
      return "una hoja apunta fuera del libro";
    case XlsDamage::SheetStartMisplaced:
      return "una hoja no empieza donde indica el libro";
  }
  // Reached only by a value without a case above. The empty text is still a valid C string, which
  // the caller can append; a null pointer could not be.
  return "";
}

}  // namespace

// The kind picks the sentence. The damage is read for DamagedXls alone and the part for
// IncompletePackage alone; with other kinds both are ignored.
std::string readerErrorMessage(ReaderErrorKind kind, std::optional<XlsDamage> damage, const std::string& part) {
  switch (kind) {
    case ReaderErrorKind::NotAWorkbook:
      return "El archivo no es un libro de Excel válido.";
    case ReaderErrorKind::Encrypted:
      return "El libro está protegido con contraseña y no se puede leer.";
    case ReaderErrorKind::TooOld:
      return "Este formato de .xls es demasiado antiguo; guárdalo como .xlsx.";
    case ReaderErrorKind::DamagedPackage:
      return "El libro de Excel está dañado y no se puede leer.";
    case ReaderErrorKind::DamagedXls:
      // The first literal is made a std::string because two C strings cannot be joined with +. The
      // parentheses keep the whole choice one operand, and the test keeps an empty optional from
      // being dereferenced.
      return std::string("El archivo .xls está dañado: ") + (damage ? xlsDamageText(*damage) : "") + ".";
    case ReaderErrorKind::IncompletePackage:
      return "El libro de Excel está incompleto: falta la parte " + part + ".";
    case ReaderErrorKind::CompressionUnsupported:
      return "El libro de Excel usa un método de compresión que no se puede leer.";
    case ReaderErrorKind::ExpandsTooFar:
      return "El libro de Excel se descomprime a un tamaño desmesurado; no se lee por seguridad.";
    case ReaderErrorKind::TooManyCells:
      return "La hoja del libro es demasiado grande para leerla.";
    case ReaderErrorKind::SheetTooLarge:
      return "La hoja es demasiado grande para leerla.";
    case ReaderErrorKind::TooManyRows:
      // The two literals join into one, so the space that ends the first is what separates "no"
      // from "perderlos".
      return "La hoja tiene datos más allá de la fila 1.048.576, la última que se puede leer; no se lee para no "
             "perderlos.";
    case ReaderErrorKind::DamagedOds:
      return "El libro OpenDocument (.ods) está dañado y no se puede leer.";
    case ReaderErrorKind::FlatOpenDocument:
      return "Los libros OpenDocument planos (.fods) no se pueden leer; guárdalo como .ods o .xlsx.";
    case ReaderErrorKind::OdsCompressionUnsupported:
      return "El libro OpenDocument (.ods) usa un método de compresión que no se puede leer.";
    case ReaderErrorKind::OdsExpandsTooFar:
      return "El libro OpenDocument (.ods) se descomprime a un tamaño desmesurado; no se lee por seguridad.";
  }
  return "";
}

// The base class is initialised before the members, so the message is built from `part` while it
// still holds its text; only afterwards is it moved into part_. The sentence is thus fixed at
// construction, and what() builds nothing when called.
ReaderError::ReaderError(ReaderErrorKind kind, std::optional<XlsDamage> damage, std::string part)
    : std::runtime_error(readerErrorMessage(kind, damage, part)),
      kind_(kind),
      damage_(damage),
      part_(std::move(part)) {}

// Leaves damage() without a value and part() empty, so it suits the kinds whose sentence needs
// neither.
ReaderError::ReaderError(ReaderErrorKind kind) : ReaderError(kind, std::nullopt, std::string()) {}

// Sets the kind itself, so an error that carries a damage is of kind DamagedXls.
ReaderError::ReaderError(XlsDamage damage) : ReaderError(ReaderErrorKind::DamagedXls, damage, std::string()) {}

// The public way to an error with a part name, since the constructor taking one is private. The
// name goes into the sentence as given and stays readable through part().
ReaderError ReaderError::incompletePackage(const std::string& part) {
  return ReaderError(ReaderErrorKind::IncompletePackage, std::nullopt, part);
}

}  // namespace lpr
