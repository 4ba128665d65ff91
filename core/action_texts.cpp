// The banner lines of the list actions and the names of their history steps.
#include "core/action_texts.hpp"

#include "core/user_texts.hpp"

namespace lpr {
namespace {

// "N filas PARTICIPLEs": the count agrees with both words.
std::string rowsDone(std::size_t count, std::string_view participle) {
  std::string text = rowsText(count);
  text += ' ';
  text += participle;
  text += pluralS(count);
  return text;
}

std::string verbOnRows(std::string_view verb, std::size_t count) {
  std::string text(verb);
  text += ' ';
  text += rowsText(count);
  return text;
}

std::string afterHistory(std::string_view done, std::string_view action) {
  std::string text(done);
  text += ": ";
  text += action.empty() ? std::string_view("el último cambio") : action;
  return text;
}

}  // namespace

std::string rowsText(std::size_t count) { return std::to_string(count) + " fila" + std::string(pluralS(count)); }

std::string deletedText(std::size_t count) { return rowsDone(count, "borrada"); }
std::string cutText(std::size_t count) { return rowsDone(count, "cortada"); }
std::string statusSetText(std::size_t count, bool active) {
  return rowsDone(count, active ? "activada" : "desactivada");
}
std::string statusUnchangedText(bool active) {
  return active ? "Las filas seleccionadas ya estaban activas." : "Las filas seleccionadas ya estaban inactivas.";
}
std::string datesSetText(std::size_t count) { return "Fechas cambiadas en " + rowsText(count); }
std::string undoneText(std::string_view action) { return afterHistory("Deshecho", action); }
std::string redoneText(std::string_view action) { return afterHistory("Rehecho", action); }

std::string deleteAction(std::size_t count) { return verbOnRows("borrar", count); }
std::string cutAction(std::size_t count) { return verbOnRows("cortar", count); }
std::string statusAction(std::size_t count, bool active) {
  return verbOnRows(active ? "activar" : "desactivar", count);
}
std::string datesAction(std::size_t count) { return verbOnRows("cambiar las fechas de", count); }
std::string pasteAction(std::size_t count) { return "pegar " + plateCountText(count); }
std::string addLeftOutAction(std::size_t count) {
  return count == 1 ? std::string("añadir 1 fila omitida") : "añadir " + std::to_string(count) + " filas omitidas";
}
std::string appendAction(std::size_t count, std::string_view fileName) {
  std::string text = "añadir " + plateCountText(count) + " de ";
  text += fileName;
  return text;
}
std::string importAction(std::string_view fileName) {
  std::string text = "importar ";
  text += fileName;
  return text;
}
std::string editAction(std::size_t rowNumber) { return "editar la fila " + std::to_string(rowNumber); }
std::string duplicateAction(std::size_t rowNumber) { return "duplicar la fila " + std::to_string(rowNumber); }
std::string sortAction(std::string_view columnTitle) {
  std::string text = "ordenar por ";
  text += columnTitle;
  return text;
}

}  // namespace lpr
