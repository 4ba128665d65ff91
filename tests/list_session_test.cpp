// The page's session over the list: the banner messages its operations post,
// the operations on the selection, and the texts of a row's messages.
#include "core/list_session.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/validation.hpp"

namespace lpr {
namespace {

// The status is not given, yet such rows count as Active, as OperationsOnTheSelection checks on a
// row it does not touch.
PlateRow row(std::string plate, std::string card = "") {
  PlateFields fields;
  fields.plate = std::move(plate);
  fields.card = std::move(card);
  return newPlateRow(std::move(fields));
}

// Makes rows with a plate and nothing else, for tests in which only the number, order or names of
// the rows matter.
std::vector<PlateRow> rows(std::initializer_list<const char*> plates) {
  std::vector<PlateRow> result;
  for (const char* plate : plates) result.push_back(row(plate));
  return result;
}

// The plates in list order, which lets one comparison check both which rows are there and where
// they stand.
std::vector<std::string> plates(const PlateListState& list) {
  std::vector<std::string> result;
  for (const PlateRow& plateRow : list.rows()) result.push_back(plateRow.plate);
  return result;
}

TEST(ListSession, FileRowsReplaceOrFollowTheListAndSaySoWithPlurals) {
  // rows, append, message
  const std::tuple<std::vector<PlateRow>, bool, std::string_view> cases[] = {
      {rows({"A"}), false, "1 matrícula cargada desde plantilla.xlsx"},
      {rows({"A", "B"}), false, "2 matrículas cargadas desde plantilla.xlsx"},
      {rows({"A"}), true, "1 matrícula añadida desde plantilla.xlsx"},
      {rows({"A", "B", "C"}), true, "3 matrículas añadidas desde plantilla.xlsx"},
  };
  for (const auto& [fileRows, append, text] : cases) {
    ListSession session;
    // A row already in the list tells replacing from adding: three file rows give three rows when
    // they replace and four when they follow.
    session.list().addRow();
    EXPECT_EQ(session.takeFileRows(fileRows, "plantilla.xlsx", append), fileRows.size());
    EXPECT_EQ(session.list().rowCount(), fileRows.size() + (append ? 1 : 0)) << text;
    // Rows added to a list come out selected, so the user can act on them at once, while a list
    // that was replaced starts without a selection.
    EXPECT_EQ(session.list().selected().size(), append ? fileRows.size() : 0u) << text;
    // A list just loaded equals its file and is not dirty. Once rows are added it no longer
    // matches any file, so it is.
    EXPECT_EQ(session.list().dirty(), append) << text;
    // The message is optional, so its presence is asserted before it is read.
    ASSERT_TRUE(session.message().has_value());
    EXPECT_EQ(session.message()->type, MessageType::Ok);
    EXPECT_EQ(session.message()->text, text);
  }
  // A file without rows changes nothing, the banner included.
  ListSession session;
  // The added row is what a replacement by no rows would wipe out. It must still be there
  // afterwards.
  session.list().addRow();
  EXPECT_EQ(session.takeFileRows({}, "vacio.csv", false), 0u);
  EXPECT_EQ(session.list().rowCount(), 1u);
  EXPECT_FALSE(session.message().has_value());
}

TEST(ListSession, TheImportLineNamesWhatElseTheImportDidWithPlurals) {
  // left out, converted, kept, line after "18 matrículas cargadas desde Plantilla.xlsx"
  const std::tuple<ImportFigures, std::string_view> cases[] = {
      {{0, 0, 0}, ""},
      {{2, 60, 0}, " · 2 filas omitidas · 60 fechas convertidas"},
      {{1, 1, 1}, " · 1 fila omitida · 1 fecha convertida · 1 valor sin reconocer"},
      {{0, 0, 3}, " · 3 valores sin reconocer"},
  };
  // Each figure adds its own piece with its own plural, and a zero adds none: {0, 0, 3} gives only
  // " · 3 valores sin reconocer", without an empty piece before it.
  for (const auto& [figures, tail] : cases) {
    ListSession session;
    std::vector<PlateRow> fileRows;
    // All 18 rows have the same plate. Repeated plates are loaded and counted like others, and are
    // not merged on the way in.
    for (int i = 0; i < 18; ++i) fileRows.push_back(row("1234ABC"));
    session.takeFileRows(std::move(fileRows), "Plantilla.xlsx", false, false, figures);
    EXPECT_EQ(session.message()->text, "18 matrículas cargadas desde Plantilla.xlsx" + std::string(tail));
  }
}

TEST(ListSession, LeftOutRowsAddedAllTheSameAreOneStepAndSaySo) {
  ListSession session;
  session.takeFileRows(rows({"1234ABC"}), "plantilla.csv", false);
  // Adding no rows returns 0 and leaves the line of the import in the banner.
  EXPECT_EQ(session.addLeftOutRows({}), 0u);
  EXPECT_EQ(session.message()->text, "1 matrícula cargada desde plantilla.csv");
  EXPECT_EQ(session.addLeftOutRows(rows({"TOTAL", "X"})), 2u);
  EXPECT_EQ(plates(session.list()), (std::vector<std::string>{"1234ABC", "TOTAL", "X"}));
  EXPECT_EQ(session.list().selected().size(), 2u);
  EXPECT_EQ(session.message()->text, "2 filas omitidas añadidas");
  session.addLeftOutRows(rows({"Y"}));
  EXPECT_EQ(session.message()->text, "1 fila omitida añadida");
  // Two undos take back two additions, the first of them of two rows. If each row were a step of
  // its own, "TOTAL" would still be in the list.
  session.list().undo();
  session.list().undo();
  EXPECT_EQ(plates(session.list()), (std::vector<std::string>{"1234ABC"}));
}

TEST(ListSession, NewListSaysSoOnlyWhenTheListWasEmptied) {
  ListSession session;
  session.takeFileRows(rows({"A"}), "a.xlsx", false);
  session.list().addRow();
  // This text marks the banner, so the next check can tell that a refused new list posted nothing
  // over it.
  session.showMessage(MessageType::Error, "algo");
  // The function passed in answers the question. With false, both rows stay as they were, and with
  // true the list is emptied and the banner says so.
  session.newList([](std::string_view) { return false; });
  EXPECT_EQ(session.message()->text, "algo");
  EXPECT_EQ(session.list().rowCount(), 2u);
  session.newList([](std::string_view) { return true; });
  EXPECT_EQ(session.list().rowCount(), 0u);
  EXPECT_EQ(session.message()->type, MessageType::Info);
  EXPECT_EQ(session.message()->text, kNewListMessage);
}

// A file name holding a terminal's escape sequence reaches the banner
// written out, as every message does.
TEST(ListSession, MessagesShowControlCharactersEscaped) {
  ListSession session;
  // The text would clear a terminal's screen if printed raw. The escape character is written out
  // as four visible characters and the rest of the name is kept.
  session.takeFileRows(rows({"A"}), "lista\x1B[2J.csv", false);
  EXPECT_EQ(session.message()->text, "1 matrícula cargada desde lista\\x1B[2J.csv");
  // The last two bytes are the UTF-8 form of the control character U+009B. It is written by its
  // code point, as \x9B, not as two separate bytes, so escaping has to decode the text first.
  session.showMessage(MessageType::Error, "parte \x07\xC2\x9B");
  EXPECT_EQ(session.message()->text, "parte \\x07\\x9B");
  session.dismissMessage();
  EXPECT_FALSE(session.message().has_value());
}

// A restored copy's file name is shown, so it comes back with its control
// characters written out; its fields come back byte for byte.
TEST(ListSession, ARestoredCopyShowsItsFileNameEscaped) {
  // The copy goes through its written form, as a real one does: it is written to bytes, offered to
  // the session and then restored.
  RecoveryCopy copy;
  copy.fileName = "lista\x1B]0;x\x07.xlsx";
  copy.rows = rows({"EV1L000"});
  copy.rows[0].owner = "raw \x1B\x07";
  ListSession session;
  ASSERT_TRUE(session.offerRecoveryCopy(writeRecoveryCopy(copy)));
  // Restoring returns the number of rows given back, here one.
  EXPECT_EQ(session.restoreRecoveryCopy(), 1u);
  EXPECT_EQ(session.list().fileName(), "lista\\x1B]0;x\\x07.xlsx");
  // The owner is data that will be exported again, so escaping it here would change the user's
  // record.
  EXPECT_EQ(session.list().rows()[0].owner, "raw \x1B\x07");
}

TEST(ListSession, MessageTypesByName) {
  // Each name must lead back to its own type, so a type added to one function and forgotten in the
  // other would fail here once it is in this list.
  for (const MessageType type : {MessageType::Ok, MessageType::Error, MessageType::Info}) {
    EXPECT_EQ(messageTypeNamed(messageTypeName(type)), type);
  }
  EXPECT_EQ(messageTypeName(MessageType::Ok), "ok");
  EXPECT_EQ(messageTypeName(MessageType::Error), "error");
  EXPECT_EQ(messageTypeName(MessageType::Info), "info");
  EXPECT_EQ(messageTypeNamed(""), MessageType::Info);
}

TEST(ListSession, PasteAppendsSelectsAndSaysHowMany) {
  ListSession session;
  session.takeFileRows(rows({"A"}), "a.xlsx", false);
  // Pasting a text without plates is the user's action and gets an error line, unlike a file
  // without rows, which leaves the banner alone. The list is not made dirty by it.
  EXPECT_EQ(session.pasteRows({}), 0u);
  EXPECT_EQ(session.message()->type, MessageType::Error);
  EXPECT_EQ(session.message()->text, "No se han encontrado matrículas en el texto pegado.");
  EXPECT_FALSE(session.list().dirty());
  EXPECT_EQ(session.pasteRows(rows({"B"})), 1u);
  EXPECT_EQ(session.message()->text, "1 matrícula pegada");
  EXPECT_EQ(session.pasteRows(rows({"C", "D"})), 2u);
  EXPECT_EQ(session.message()->type, MessageType::Ok);
  EXPECT_EQ(session.message()->text, "2 matrículas pegadas");
  EXPECT_EQ(plates(session.list()), (std::vector<std::string>{"A", "B", "C", "D"}));
  // Only the two rows pasted last are selected, so each paste replaces the selection and does not
  // add to it.
  EXPECT_EQ(session.list().selected().size(), 2u);
  EXPECT_TRUE(session.list().dirty());
}

TEST(ListSession, OperationsOnTheSelection) {
  ListSession session;
  session.takeFileRows(rows({"A", "B", "C"}), "a.xlsx", false);
  // A reference, so the checks on the list below see what the session's operations did to it.
  PlateListState& list = session.list();
  // Ticked third, then first: "Duplicar" copies the one ticked first.
  list.toggleRow(list.rows()[2].id);
  list.toggleRow(list.rows()[0].id);
  // The ticks were made third row first, but the selected rows come in list order. Both orders
  // matter: copying and deleting many rows follow the list, while duplicating looks at the first
  // tick.
  std::vector<std::string> selected;
  for (const PlateRow* selectedRow : list.selectedRows()) selected.push_back(selectedRow->plate);
  EXPECT_EQ(selected, (std::vector<std::string>{"A", "C"}));  // list order
  // Only A and C are selected, so B must keep its status.
  session.setSelectedStatus("Inactive");
  // A date given as nullopt is left as it is, so only the end changes and the start stays empty.
  session.setSelectedDates(std::nullopt, "2030-01-01 00:00:00");
  EXPECT_EQ(list.rows()[0].status, "Inactive");
  EXPECT_EQ(list.rows()[1].status, "Active");
  EXPECT_EQ(list.rows()[2].end, "2030-01-01 00:00:00");
  EXPECT_EQ(list.rows()[2].start, "");
  // C was ticked first, so C is copied although A stands above it, and the copy goes right after
  // its original.
  session.duplicateFirstSelected();
  EXPECT_EQ(plates(list), (std::vector<std::string>{"A", "B", "C", "C"}));
  list.toggleAll(true);
  session.deleteSelected();
  EXPECT_TRUE(list.rows().empty());
  // Without a selection nothing is duplicated, deleted or set.
  session.duplicateFirstSelected();
  // With nothing selected these calls must return quietly, without reading a first row that is not
  // there.
  session.setSelectedStatus("Inactive");
  EXPECT_TRUE(list.rows().empty());
  EXPECT_TRUE(list.selectedRows().empty());
}

// Every action on the rows says in one line what it did, counting the rows
// it changed; undo and redo name the step they took back or made again.
TEST(ListSession, ActionsSayWhatTheyDidAndUndoNamesTheStep) {
  ListSession session;
  session.takeFileRows(rows({"A", "B", "C"}), "plantilla.xlsx", false);
  PlateListState& list = session.list();
  // Gives a fixed text when there is no message, so a missing banner fails a comparison and does
  // not read an empty optional.
  const auto banner = [&session] { return session.message() ? session.message()->text : std::string("(none)"); };
  list.toggleAll(true);
  // After all rows are ticked, toggling the first one takes it out again.
  list.toggleRow(list.rows()[0].id);  // B and C

  session.setSelectedStatus("Inactive");
  EXPECT_EQ(banner(), "2 filas desactivadas");
  list.toggleRow(list.rows()[0].id);  // A joins: only A changes
  // All three rows are selected, but B and C are inactive already, so the line counts one row. The
  // count is of rows changed, not of rows selected.
  session.setSelectedStatus("Inactive");
  EXPECT_EQ(banner(), "1 fila desactivada");
  session.setSelectedStatus("Inactive");
  EXPECT_EQ(banner(), "Las filas seleccionadas ya estaban inactivas.");
  session.setSelectedStatus("Active");
  EXPECT_EQ(banner(), "3 filas activadas");
  session.setSelectedDates("2030-01-01 00:00:00", std::nullopt);
  EXPECT_EQ(banner(), "Fechas cambiadas en 3 filas");
  // The same dates again change no row and record no step. The first undo below therefore empties
  // the start; a step without changes on top would have left it at 2030.
  session.setSelectedDates("2030-01-01 00:00:00", std::nullopt);
  EXPECT_EQ(banner(), "Las filas seleccionadas ya tenían esas fechas.");

  // Undo and redo walk back through the named steps, and say so each time.
  session.undo();
  EXPECT_EQ(banner(), "Deshecho: cambiar las fechas de 3 filas");
  EXPECT_EQ(list.rows()[0].start, "");
  // The second undo passes over the earlier attempt to deactivate rows that were inactive already,
  // because it left no step, and names the activation of all three.
  session.undo();
  EXPECT_EQ(banner(), "Deshecho: activar 3 filas");
  session.redo();
  EXPECT_EQ(banner(), "Rehecho: activar 3 filas");
  session.redo();
  EXPECT_EQ(banner(), "Rehecho: cambiar las fechas de 3 filas");
  session.redo();  // nothing left to redo: the banner stays
  EXPECT_EQ(banner(), "Rehecho: cambiar las fechas de 3 filas");

  // Deletes B by its id, whatever is selected, and leaves A and C for the steps that follow.
  session.deleteRows({list.rows()[1].id});
  EXPECT_EQ(banner(), "1 fila borrada");
  list.toggleAll(true);
  session.deleteSelected();
  EXPECT_EQ(banner(), "2 filas borradas");
  session.undo();
  EXPECT_EQ(banner(), "Deshecho: borrar 2 filas");
  // The undo gives back both rows of the last deletion, but not B, which was deleted in a step of
  // its own.
  EXPECT_EQ(list.rowCount(), 2u);
  session.deleteRows({});  // nothing deleted, nothing said
  EXPECT_EQ(banner(), "Deshecho: borrar 2 filas");

  // The steps that post no line of their own are named for undo too.
  session.addRow();
  session.undo();
  EXPECT_EQ(banner(), "Deshecho: añadir una fila");
  // Both edits carry the same session number and the same field, so they are one step: a single
  // undo goes from "77" past "7" to the empty card. The row in the message is counted from one, so
  // position 1 is "fila 2".
  session.updateRow(list.rows()[1].id, RowChanges{.card = "7"}, 1);
  session.updateRow(list.rows()[1].id, RowChanges{.card = "77"}, 1);
  session.undo();
  EXPECT_EQ(banner(), "Deshecho: editar la fila 2");
  EXPECT_EQ(list.rows()[1].card, "");
  // The step is named after the row that was copied, not after the place of the copy.
  session.duplicateRow(list.rows()[0].id);
  session.undo();
  EXPECT_EQ(banner(), "Deshecho: duplicar la fila 1");
  // Descending order turns A, C into C, A. The message names the column by its heading in the
  // page, not by the name of the field.
  session.sortBy(PlateField::Plate, true);
  session.undo();
  EXPECT_EQ(banner(), "Deshecho: ordenar por Matrícula");
  session.pasteRows(rows({"P", "Q"}));
  session.undo();
  EXPECT_EQ(banner(), "Deshecho: pegar 2 matrículas");
  // Pasting and adding from a file both append rows, but their steps have different names, and
  // this one also names the file.
  session.takeFileRows(rows({"Z"}), "otra.csv", true);
  session.undo();
  EXPECT_EQ(banner(), "Deshecho: añadir 1 matrícula de otra.csv");
  list.toggleAll(true);
  // Cutting takes the rows out as deleting does, but says so in words of its own, both in the
  // banner and on undo.
  session.cutSelected();
  EXPECT_EQ(banner(), "2 filas cortadas");
  session.undo();
  EXPECT_EQ(banner(), "Deshecho: cortar 2 filas");
  // Replacing the whole list is a step like the others, so the undo brings back the rows that
  // stood before the import.
  session.takeFileRows(rows({"N"}), "nueva.xlsx", false);
  session.undo();
  EXPECT_EQ(banner(), "Deshecho: importar nueva.xlsx");
  // A step recorded by the list alone has no name of its own.
  list.addRow();
  session.undo();
  // The call went to the list directly and not through the session, so the step has no name and
  // the undo falls back to a general text.
  EXPECT_EQ(banner(), "Deshecho: el último cambio");
}

// Only the system's own CSV, while its list stands, may be written back under its name.
TEST(ListSession, KnowsWhenTheListWasReadFromASystemCsv) {
  ListSession session;
  EXPECT_FALSE(session.readFromSystemCsv());
  // The last argument says that the rows came from a system CSV. The other calls here leave it
  // out, which counts as no.
  session.takeFileRows(rows({"A"}), "sistema.csv", false, true);
  EXPECT_TRUE(session.readFromSystemCsv());
  session.takeFileRows(rows({"B"}), "otra.csv", true);  // rows added keep the file's name
  EXPECT_TRUE(session.readFromSystemCsv());
  session.takeFileRows(rows({"C"}), "plantilla.csv", false);
  EXPECT_FALSE(session.readFromSystemCsv());
  // The undo takes back the import, and what is known of the file's origin comes back with its
  // list. If it were kept apart from the history, it would still describe the template.
  session.list().undo();  // back to the system CSV's list
  EXPECT_TRUE(session.readFromSystemCsv());
  // The name is the one used before, but the origin is not: the answer comes from how the file was
  // read, not from what it is called.
  session.takeFileRows(rows({"D"}), "sistema.csv", false);  // the same name, now a template
  EXPECT_FALSE(session.readFromSystemCsv());
  session.newList([](std::string_view) { return true; });
  EXPECT_FALSE(session.readFromSystemCsv());
}

TEST(ListSession, TheRecoveryOfferNamesTheCopysFileAndRows) {
  ListSession session;
  EXPECT_EQ(session.recoveryOfferText(0), "");
  RecoveryCopy copy{"Plantilla\x1B.xlsx", 1'700'000'000'000, rows({"A", "B"})};
  const std::string bytes = writeRecoveryCopy(copy);
  // The offer returns the time at which the copy was saved, which shows that the bytes were read
  // back as a copy.
  ASSERT_EQ(session.offerRecoveryCopy(bytes), copy.savedAtMilliseconds);
  // The time passed in is one minute after the copy was saved, so the text says "hoy". The check
  // stops before the hour, so it does not depend on how the hour is written.
  const std::string offer = session.recoveryOfferText(copy.savedAtMilliseconds + 60'000);
  EXPECT_TRUE(offer.starts_with("Recuperar la lista sin exportar de Plantilla\\x1B.xlsx (2 filas), de hoy a las "))
      << offer;
  // Restoring uses up the offer, so its text is gone afterwards. It is also a step with a name, so
  // a user who regrets it can undo it.
  session.restoreRecoveryCopy();
  EXPECT_EQ(session.recoveryOfferText(0), "");
  session.undo();
  EXPECT_EQ(session.message()->text, "Deshecho: recuperar la lista sin exportar");
}

TEST(ListSession, IssueTextsNameTheRowADuplicatedPlateRepeats) {
  ListSession session;
  // Plates are compared in the form the camera reads, so "ab1 " repeats AB1. The first of the
  // repeated rows names the next one, row 3, and the later ones name the first, row 1.
  std::vector<PlateRow> fileRows = rows({"AB1", "", "ab1 ", "X1", "AB1", "7-xy", "8XY"});
  // The cards give the two kinds of card message: 1.5 is not a whole number, and 30 stands in two
  // rows, each of which names the other.
  fileRows[3].card = "1.5";
  fileRows[5].card = "30";
  fileRows[6].card = "30";
  session.takeFileRows(fileRows, "a.xlsx", false);
  // Positions count from zero and the rows in the messages from one, so the text at position 5
  // that says "fila 7" means position 6.
  const auto textsAt = [&session](std::size_t position) {
    return session.issueTextsOf(session.list().rows()[position].id);
  };
  EXPECT_EQ(textsAt(0).plate, "Matrícula duplicada (fila 3)");
  EXPECT_EQ(textsAt(1).plate, kPlateRequired);
  EXPECT_EQ(textsAt(2).plate, "Matrícula duplicada (fila 1)");
  EXPECT_EQ(textsAt(3).plate, "");
  EXPECT_EQ(textsAt(3).card, kCardNotInteger);
  EXPECT_EQ(textsAt(4).plate, "Matrícula duplicada (fila 1)");
  // The plate 7-xy repeats no other, so its message shows how it will be read. In "ab1 ", which is
  // also read differently from how it is written, the duplicate is what gets reported.
  EXPECT_EQ(textsAt(5).plate, "Se leerá 7XY");
  EXPECT_EQ(textsAt(5).card, "Tarjeta repetida (fila 7)");
  EXPECT_EQ(textsAt(6).card, "Tarjeta repetida (fila 6)");
  // An id not taken from the list must give a result without a message, not a failed lookup.
  EXPECT_EQ(session.issueTextsOf(PlateId{}).plate, "");
}

}  // namespace
}  // namespace lpr
