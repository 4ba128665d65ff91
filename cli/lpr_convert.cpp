// lpr-convert: converts a plate template (.xlsx, .xls, .ods or .csv) into the access
// system's CSV, or shows the import report and the recognised rows as JSON. Messages are Spanish,
// on standard error; the exit status tells what happened (see kUsage).
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/comparison_output.hpp"
#include "cli/convert_main.hpp"
#include "cli/heap.hpp"
#include "cli/json_rows.hpp"
#include "core/text/control_characters.hpp"
#include "core/text/text.hpp"
#include "core/export_refusal.hpp"
#include "core/list_comparison.hpp"
#include "core/user_texts.hpp"
#include "core/validation.hpp"
#include "export/system_csv.hpp"
#include "import/import_report.hpp"
#include "import/largest_import_file.hpp"
#include "import/read_plate_file.hpp"
#include "import/reader_error.hpp"
#include "import/row_recognition.hpp"
#include "platform/files.hpp"

namespace {

using namespace lpr;

enum ExitStatus : int {
  kWritten = 0,
  kUnreadableInput = 1,
  kWrongUsage = 2,
  kNoPlates = 3,
  kMissingPlates = 4,
  kUnwritableOutput = 5,
  kTooManyRemovals = 6,
};

constexpr std::string_view kUsage =
    "uso: lpr-convert [-o SALIDA] [--json] ENTRADA\n"
    "     lpr-convert [-o SALIDA] [--json] --compare SISTEMA.csv [--max-removals N]\n"
    "                 ENTRADA\n"
    "\n"
    "Convierte una plantilla LPR (.xlsx, .xls, .ods o .csv) al CSV del sistema.\n"
    "Lo que hizo la importación (la hoja leída, la fila de títulos, las filas\n"
    "sin tomar, las fechas y los estados) se resume en la salida de errores.\n"
    "\n"
    "  -o SALIDA   escribe el CSV en SALIDA (\"-\": la salida estándar); sin -o,\n"
    "              en la carpeta actual, con el nombre de la entrada y \".csv\"\n"
    "  --json      muestra en JSON el informe de la importación y las filas\n"
    "              reconocidas con sus avisos, sin escribir ningún CSV:\n"
    "              {\"reading\": …, \"report\": {…}, \"rows\": […]} (\"reading\" solo\n"
    "              para un CSV leído de otro modo que UTF-8 con comas)\n"
    "  --compare SISTEMA.csv\n"
    "              compara la lista con el CSV que hoy tiene el sistema (o\n"
    "              cualquier archivo que se pueda importar), por la matrícula\n"
    "              tal como la lee la cámara (mayúsculas, sin espacios, guiones\n"
    "              ni puntos): muestra en la salida de errores las altas, las\n"
    "              bajas y los cambios (hasta 20 líneas de cada uno) y las\n"
    "              matrículas que están en varias filas; con --json, la\n"
    "              comparación entera va en el JSON como \"comparison\". El CSV\n"
    "              se escribe igual que sin esta opción\n"
    "  --max-removals N\n"
    "              con --compare: si se quitarían del sistema más de N\n"
    "              matrículas, no escribe nada y termina con estado 6\n"
    "  -h, --help  muestra esta ayuda\n"
    "\n"
    "Estado de salida: 0 CSV escrito (o JSON mostrado), 1 no se pudo leer la\n"
    "entrada, 2 uso incorrecto, 3 no hay matrículas, 4 hay matrículas vacías\n"
    "(no se escribe nada), 5 no se pudo escribir la salida, 6 se quitarían más\n"
    "matrículas que las de --max-removals (no se escribe nada).\n";

constexpr std::string_view kUnreadableFallback = "No se pudo leer el archivo.";

struct Options {
  std::string input;
  std::optional<std::string> output;   // "-" for standard output
  std::optional<std::string> compare;  // the system's CSV
  std::optional<std::size_t> maxRemovals;
  bool json = false;
  bool help = false;
};

// One line on standard error. Messages carry names and texts from the file
// and from the command line: their control characters are written out.
void printError(std::string_view text) {
  const std::string shown = escapeControlCharacters(text);
  std::fwrite(shown.data(), 1, shown.size(), stderr);
  std::fputc('\n', stderr);
}

// The most validation messages listed one by one; the rest are counted.
constexpr std::size_t kListedIssues = 100;
// The most rows left out by the import listed in its short report.
constexpr std::size_t kListedLeftOutRows = 20;
// The most rows of each group of a comparison listed one by one.
constexpr std::size_t kListedComparedRows = 20;

int usageError(std::string_view problem) {
  printError(std::string("lpr-convert: ") + std::string(problem));
  std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
  return kWrongUsage;
}

// Parses the arguments; gives an error text when they are wrong.
std::optional<std::string> parseArguments(int argc, char** argv, Options& options) {
  bool haveInput = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--") {
        optionsEnded = true;
      } else if (argument == "-h" || argument == "--help") {
        options.help = true;
      } else if (argument == "--json") {
        options.json = true;
      } else if (argument == "--compare") {
        if (i + 1 == argc) return "falta el CSV del sistema tras --compare";
        if (options.compare) return "--compare aparece más de una vez";
        options.compare = argv[++i];
      } else if (argument == "--max-removals") {
        if (i + 1 == argc) return "falta el número tras --max-removals";
        if (options.maxRemovals) return "--max-removals aparece más de una vez";
        const std::string_view count = argv[++i];
        if (!isAsciiDigits(count) || count.size() > 18)
          return "--max-removals pide un número entero de 0 en adelante: " + std::string(count);
        options.maxRemovals = static_cast<std::size_t>(std::stoull(std::string(count)));
      } else if (argument == "-o") {
        if (i + 1 == argc) return "falta el archivo de salida tras -o";
        if (options.output) return "-o aparece más de una vez";
        options.output = argv[++i];
      } else if (argument.substr(0, 2) == "-o") {
        if (options.output) return "-o aparece más de una vez";
        options.output = std::string(argument.substr(2));
      } else {
        return "opción desconocida: " + std::string(argument);
      }
      continue;
    }
    if (haveInput) return "sobra un argumento: " + std::string(argument);
    options.input = argument;
    haveInput = true;
  }
  if (options.help) return std::nullopt;
  if (!haveInput) return std::string("falta el archivo de entrada");
  if (options.json && options.output) return std::string("--json no escribe ningún archivo: no admite -o");
  if (options.maxRemovals && !options.compare) return std::string("--max-removals va con --compare");
  if (options.compare && options.compare->empty())
    return std::string("el CSV del sistema no puede ser un nombre vacío");
  if (options.output && options.output->empty())
    return std::string("el archivo de salida no puede ser un nombre vacío");
  return std::nullopt;
}

// "1 aviso", "2 avisos".
std::string warningCountText(std::size_t count) {
  return std::to_string(count) + " aviso" + std::string(pluralS(count));
}

// A count with dots between groups of three digits: "19.999.900".
std::string groupedCount(std::size_t count) {
  const std::string digits = std::to_string(count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += '.';
    text += digits[i];
  }
  return text;
}

// One line per validation message, "fila N: message", in list order; N is
// the row's number in the list and in the exported file's "No." column.
// After the first kListedIssues, one line counts the rest ("… y 1.234
// avisos más"). A duplicated plate names the other row, as the page does.
// Returns the number of messages.
std::size_t printIssueLines(const PlateRowSource& rows, const RowFindings& findings) {
  const auto twins = duplicateTwins(rows, findings);
  const auto cardTwins = repeatedCardTwins(rows, findings);
  std::size_t found = 0;
  for (std::size_t i = 0; i < findings.size(); ++i) {
    if (!findings.any(i)) continue;
    const RowIssues issues = findings.issues(i);
    const std::string plateText = plateIssueText(issues.plate, rows.row(i).plate, twinNumber(twins, i));
    const std::string cardText = cardIssueText(issues.card, twinNumber(cardTwins, i));
    for (const std::string_view message : {std::string_view(plateText), std::string_view(cardText), issues.end}) {
      if (message.empty()) continue;
      if (++found <= kListedIssues) printError("fila " + std::to_string(i + 1) + ": " + std::string(message));
    }
  }
  if (found > kListedIssues) {
    const std::size_t rest = found - kListedIssues;
    printError("… y " + groupedCount(rest) + " aviso" + std::string(pluralS(rest)) + " más");
  }
  return found;
}

// Reads a file into a table of cells with its report, as an import does;
// the message when it cannot be read, else none. `whose` says in the
// message which file it is ("" for the template).
std::optional<std::string> readTable(const std::string& path, std::string_view whose, PlateTable& table) {
  platform::Result<platform::FileBytes> read =
      platform::readWholeFile(path, platform::ReadableKinds::any, kLargestImportFile);
  if (!read) return "No se pudo leer el archivo " + std::string(whose) + "\"" + path + "\": " + read.error().describe();
  platform::FileBytes& input = read.value();
  const std::string prefix = whose.empty() ? std::string() : path + ": ";
  try {
    table = readPlateTable(platform::baseName(path), input.bytes());
  } catch (const ReaderError& error) {
    return prefix + error.what();
  } catch (const std::exception&) {
    return prefix + std::string(kUnreadableFallback);
  }
  // The table holds copies of its texts; what the file took is reused after.
  input.release();
  return std::nullopt;
}

// "Se quitarían 412 matrículas que hoy están en el sistema (más de 100):
// no se escribe nada."
std::string tooManyRemovalsText(std::size_t removed, std::size_t allowed) {
  return (removed == 1 ? "Se quitaría " : "Se quitarían ") + plateCountText(removed) +
         (removed == 1 ? " que hoy está" : " que hoy están") + " en el sistema (más de " + std::to_string(allowed) +
         "): no se escribe nada.";
}

// The file is read into a table of cells and its records are validated and
// written straight from that table, as views: no record is built. The
// system's CSV to compare with is read the same way.
int run(const Options& options) {
  cli::prepareHeap(platform::fileSize(options.input) + (options.compare ? platform::fileSize(*options.compare) : 0));
  const std::string inputName(platform::baseName(options.input));
  // The system's file is read beside the template, on a thread of its own.
  PlateTable systemTable;
  std::optional<std::string> systemProblem;
  std::thread systemReading;
  if (options.compare) {
    systemReading = std::thread([&] { systemProblem = readTable(*options.compare, "del sistema ", systemTable); });
  }
  PlateTable table;
  const std::optional<std::string> problem = readTable(options.input, "", table);
  if (systemReading.joinable()) systemReading.join();
  if (problem || systemProblem) {
    printError(problem ? *problem : *systemProblem);
    return kUnreadableInput;
  }
  const ImportReport& report = table.report;
  if (!report.readingNote.empty()) printError(report.readingNote);
  for (const std::string& line : reportLines(report, kListedLeftOutRows)) printError(line);

  const RecognizedRowSource rows(table.cells, std::move(table.recognized));
  const std::size_t rowCount = rows.size();
  const RowFindings findings = validatePlateRows(rows);

  std::optional<RecognizedRowSource> systemRows;
  std::optional<ListComparison> comparison;
  std::string systemName;
  if (options.compare) {
    systemName = std::string(platform::baseName(*options.compare));
    systemRows.emplace(systemTable.cells, std::move(systemTable.recognized));
    comparison = compareLists(rows, *systemRows);
  }
  const auto printComparison = [&] {
    if (!comparison) return;
    for (const std::string& line :
         cli::comparisonLines(*comparison, rows, *systemRows, systemName, kListedComparedRows))
      printError(line);
  };
  // Scripts that load the system unattended stop here rather than empty it.
  const bool tooManyRemovals = comparison && options.maxRemovals && comparison->removed.size() > *options.maxRemovals;
  const auto refuseRemovals = [&] {
    printError(tooManyRemovalsText(comparison->removed.size(), *options.maxRemovals));
    return kTooManyRemovals;
  };

  if (options.json) {
    if (tooManyRemovals) {
      printComparison();
      return refuseRemovals();
    }
    std::string comparisonJson;
    if (comparison) cli::appendComparisonJson(comparisonJson, *comparison, rows, *systemRows, systemName);
    const auto json = [&](const platform::ContentWriter& write) {
      return cli::writeRowsJson(rows, findings, report, write, comparisonJson);
    };
    std::fflush(stderr);
    if (const platform::Status written = platform::writeStandardOutput(json); !written) {
      printError("No se pudo escribir en la salida estándar: " + written.error().describe());
      return kUnwritableOutput;
    }
    if (rowCount == 0) {
      printError(noPlatesFoundText(report));
      return kNoPlates;
    }
    return kWritten;
  }

  if (rowCount == 0) {
    printError(noPlatesFoundText(report));
    return kNoPlates;
  }
  if (const std::string refusal = exportRefusal(rowCount, findings.missingPlates()); !refusal.empty()) {
    printIssueLines(rows, findings);
    printError(refusal);
    return kMissingPlates;
  }

  const bool toStandardOutput = options.output && *options.output == "-";
  const std::string target = options.output ? *options.output : exportFileName(inputName);
  // Writing over the input (by the default name, a name of its own, a link
  // or another hard link to it) would destroy the template being read.
  if (!toStandardOutput && platform::isSameFile(target, options.input)) {
    return usageError("el archivo de salida \"" + target + "\" es el propio archivo de entrada; indica otro con -o");
  }

  const std::size_t warnings = printIssueLines(rows, findings);
  printComparison();
  if (tooManyRemovals) return refuseRemovals();
  // The CSV goes to its destination in pieces of whole lines, as it is made.
  const auto csv = [&](const platform::ContentWriter& write) { return writeSystemCsv(rows, write); };
  if (toStandardOutput) {
    std::fflush(stderr);
    if (const platform::Status written = platform::writeStandardOutput(csv); !written) {
      printError("No se pudo escribir en la salida estándar: " + written.error().describe());
      return kUnwritableOutput;
    }
  } else if (const platform::Status saved = platform::saveFile(target, csv, platform::PipeWithoutReader::wait);
             !saved) {
    printError("No se pudo guardar el archivo \"" + target + "\": " + saved.error().describe());
    return kUnwritableOutput;
  }

  std::string summary = plateCountText(rowCount);
  if (warnings > 0) summary += " (" + warningCountText(warnings) + ")";
  summary += " → ";
  summary += toStandardOutput ? std::string("salida estándar") : target;
  printError(summary);
  return kWritten;
}

}  // namespace

int lpr::cli::convertMain(int argc, char** argv) {
  // Messages are written in a few large pieces, not one write per line;
  // they go out before any output on standard output and at the end.
  static char errorBuffer[64 << 10];
  std::setvbuf(stderr, errorBuffer, _IOFBF, sizeof errorBuffer);
  Options options;
  if (const auto problem = parseArguments(argc, argv, options)) return usageError(*problem);
  if (options.help) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
    return 0;
  }
  return run(options);
}
