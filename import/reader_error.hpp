// The one failure of the import path: a file that cannot be read as what its
// name or content says. what() is the user-facing Spanish message, shown as
// it stands by the page and by lpr-convert.
#pragma once

#include <stdexcept>
#include <string>

namespace lpr {

class ReaderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Messages shared by the workbook readers.
inline constexpr const char* kNotAWorkbook = "El archivo no es un libro de Excel válido.";
inline constexpr const char* kWorkbookEncrypted = "El libro está protegido con contraseña y no se puede leer.";

}  // namespace lpr
