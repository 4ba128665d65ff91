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
#include <vector>

#include "cli/convert_main.hpp"
#include "cli/heap.hpp"
#include "cli/json_rows.hpp"
#include "core/text/control_characters.hpp"
#include "core/export_refusal.hpp"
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
};

constexpr std::string_view kUsage =
    "uso: lpr-convert [-o SALIDA] [--json] ENTRADA\n"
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
    "  -h, --help  muestra esta ayuda\n"
    "\n"
    "Estado de salida: 0 CSV escrito (o JSON mostrado), 1 no se pudo leer la\n"
    "entrada, 2 uso incorrecto, 3 no hay matrículas, 4 hay matrículas vacías\n"
    "(no se escribe nada), 5 no se pudo escribir la salida.\n";

constexpr std::string_view kUnreadableFallback = "No se pudo leer el archivo.";

struct Options {
  std::string input;
  std::optional<std::string> output;  // "-" for standard output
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
  std::size_t found = 0;
  for (std::size_t i = 0; i < findings.size(); ++i) {
    if (!findings.any(i)) continue;
    const RowIssues issues = findings.issues(i);
    const auto twin = twins.find(i);
    const std::string plateText =
        twin != twins.end() ? duplicatedPlateText(twin->second + 1) : std::string(issues.plate);
    for (const std::string_view message : {std::string_view(plateText), issues.card, issues.end}) {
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

// The file is read into a table of cells and its records are validated and
// written straight from that table, as views: no record is built.
int run(const Options& options) {
  cli::prepareHeap(platform::fileSize(options.input));
  platform::Result<platform::FileBytes> read =
      platform::readWholeFile(options.input, platform::ReadableKinds::any, kLargestImportFile);
  if (!read) {
    printError("No se pudo leer el archivo \"" + options.input + "\": " + read.error().describe());
    return kUnreadableInput;
  }
  platform::FileBytes& input = read.value();
  const std::string inputName(platform::baseName(options.input));

  PlateTable table;
  try {
    table = readPlateTable(inputName, input.bytes());
  } catch (const ReaderError& error) {
    printError(error.what());
    return kUnreadableInput;
  } catch (const std::exception&) {
    printError(kUnreadableFallback);
    return kUnreadableInput;
  }
  // The table holds copies of its texts; what the file took is reused below.
  input.release();
  const ImportReport& report = table.report;
  if (!report.readingNote.empty()) printError(report.readingNote);
  for (const std::string& line : reportLines(report, kListedLeftOutRows)) printError(line);

  const RecognizedRowSource rows(table.cells, std::move(table.recognized));
  const std::size_t rowCount = rows.size();
  const RowFindings findings = validatePlateRows(rows);
  if (options.json) {
    const auto json = [&](const platform::ContentWriter& write) {
      return cli::writeRowsJson(rows, findings, report, write);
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
