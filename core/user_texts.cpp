// The shared user-facing sentences, built from their counts.
#include "core/user_texts.hpp"

#include "core/camera_plate.hpp"
#include "core/plate_row.hpp"
#include "core/validation.hpp"

namespace lpr {
namespace {

// "N noun[s] participle[s] tail": the count agrees with both words.
std::string countedPhrase(std::size_t count, std::string_view participle, std::string_view tail) {
  // One suffix serves both words so they can't disagree: count 2 with "cargada" gives "2
  // matrículas cargadas". The tail must bring its own leading space, since none is added before
  // it.
  const std::string_view plural = pluralS(count);
  std::string text = std::to_string(count);
  text += " matrícula";
  text += plural;
  text += ' ';
  text += participle;
  text += plural;
  text += tail;
  return text;
}

}  // namespace

// Zero takes the plural too, as in "0 matrículas". Both results are string literals, so the view
// stays valid however long a caller keeps it.
std::string_view pluralS(std::size_t count) { return count == 1 ? "" : "s"; }

std::string plateCountText(std::size_t count) {
  std::string text = std::to_string(count);
  text += " matrícula";
  text += pluralS(count);
  return text;
}

std::string missingPlatesText(std::size_t count) {
  // Noun and adjective share the suffix; "Hay" is the same for one and for many.
  const std::string_view plural = pluralS(count);
  std::string text = "Hay ";
  text += std::to_string(count);
  text += " matrícula";
  text += plural;
  text += " vacía";
  text += plural;
  text += ". Completa o borra esas filas.";
  return text;
}

std::string savedText(std::size_t count, std::string_view fileName) {
  std::string text = "CSV guardado (" + std::to_string(count) + " filas) en ";
  text += fileName;
  text += '.';
  return text;
}

std::string comparisonCountsText(std::size_t added, std::size_t removed, std::size_t changed) {
  // Each count picks its own suffix, so 1, 3 and 0 give "1 alta, 3 bajas, 0 cambios".
  std::string text = std::to_string(added) + " alta" + std::string(pluralS(added));
  text += ", " + std::to_string(removed) + " baja" + std::string(pluralS(removed));
  text += ", " + std::to_string(changed) + " cambio" + std::string(pluralS(changed));
  return text;
}

std::string comparedSavedText(std::size_t count, std::string_view fileName, std::size_t added, std::size_t removed,
                              std::size_t changed, std::string_view systemName) {
  // Repeats the opening words of savedText, so a change of wording there belongs here as well.
  std::string text = "CSV guardado (" + std::to_string(count) + " filas) en ";
  text += fileName;
  text += " · ";
  text += comparisonCountsText(added, removed, changed);
  text += " respecto a ";
  text += systemName;
  return text;
}

std::string removalQuestionText(std::size_t count) {
  // The same test as in pluralS, so that both verbs agree with the noun plateCountText writes; 0
  // reads as plural.
  const bool one = count == 1;
  std::string text = one ? "Se quitará " : "Se quitarán ";
  text += plateCountText(count);
  text += one ? " que hoy está en el sistema." : " que hoy están en el sistema.";
  text += " ¿Exportar igualmente?";
  return text;
}

std::string duplicatedPlateText(std::size_t otherNumber) {
  // Printed as given, so the caller passes a 1-based number: twinNumber turns position 428 into
  // 429.
  return "Matrícula duplicada (fila " + std::to_string(otherNumber) + ")";
}

std::string plateIssueText(std::string_view message, std::string_view plate, std::optional<std::size_t> twinNumber) {
  // Messages are told apart by their text, not by a code. Without a twin number the plain message
  // is returned at the end.
  if (message == kPlateDuplicated && twinNumber) return duplicatedPlateText(*twinNumber);
  // The constant is only the start of a sentence; the form computed from the plate completes it.
  if (message == kPlateCameraForm) return std::string(message) + " " + cameraPlate(plate);
  return std::string(message);
}

std::string cardIssueText(std::string_view message, std::optional<std::size_t> twinNumber) {
  // A repeated card without a known twin keeps its bare message.
  if (message == kCardRepeated && twinNumber)
    return std::string(message) + " (fila " + std::to_string(*twinNumber) + ")";
  return std::string(message);
}

std::string loadedText(std::size_t count, std::string_view fileName) {
  std::string tail = " desde ";
  tail += fileName;
  return countedPhrase(count, "cargada", tail);
}

std::string appendedText(std::size_t count, std::string_view fileName) {
  std::string tail = " desde ";
  tail += fileName;
  return countedPhrase(count, "añadida", tail);
}

std::string pastedText(std::size_t count) { return countedPhrase(count, "pegada", ""); }

std::string_view statusLabel(std::string_view status) {
  for (const StatusOption& option : statusOptions) {
    if (option.value == status) return option.label;
  }
  // This view points at the caller's own text and must not outlive it.
  return status;
}

}  // namespace lpr
