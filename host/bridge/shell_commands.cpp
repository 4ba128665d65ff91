// The dialog and external-link commands, which the shell carries out, with
// the checks of their arguments, and the save that asks for its file first.
#include "host/bridge/shell_commands.hpp"

#include "host/bridge/external_address.hpp"
#include "host/bridge/file_commands.hpp"
#include "host/shell.hpp"

#include <memory>

namespace lpr::host {
namespace {

// Filters as the page sends them: [{name, extensions: [..]}].
bool readFilters(const JsonValue& arguments, std::string_view command, std::vector<FileFilter>& filters,
                 std::string& error) {
  // Filters are appended to the caller's vector one at a time, so a list whose second entry is
  // malformed returns false with the first entry already in `filters`. The callers answer with the
  // error and drop the request, so a partial list never reaches a dialog.
  const JsonValue* list = arguments.find("filters");
  // No filters is a valid request: the vector stays as the caller made it and `error` is not
  // touched.
  if (list == nullptr || list->isNull()) return true;
  constexpr std::string_view expected = "a list of {name, extensions} filters";
  if (!list->isArray()) {
    error = invalidArgumentText("filters", command, expected);
    return false;
  }
  for (const JsonValue& item : list->items()) {
    // `find` also gives nothing for a value that is no object, so an entry such as 7 fails the
    // check below without a kind test of its own.
    const JsonValue* name = item.find("name");
    const JsonValue* extensions = item.find("extensions");
    if (name == nullptr || !name->isString() || extensions == nullptr || !extensions->isArray()) {
      error = invalidArgumentText("filters", command, expected);
      return false;
    }
    // An empty `extensions` array passes: the loop below adds nothing and the filter is kept with
    // its name alone.
    FileFilter filter{name->string(), {}};
    for (const JsonValue& extension : extensions->items()) {
      if (!extension.isString()) {
        error = invalidArgumentText("filters", command, expected);
        return false;
      }
      filter.extensions.push_back(extension.string());
    }
    filters.push_back(std::move(filter));
  }
  return true;
}

// An optional text argument: absent or null gives the empty text.
bool readOptionalString(const JsonValue& arguments, std::string_view name, std::string_view command, std::string& value,
                        std::string& error) {
  const JsonValue* found = arguments.find(name);
  // `value` is left as it was, not cleared, so the empty text comes from the new request the
  // caller passes in.
  if (found == nullptr || found->isNull()) return true;
  if (!found->isString()) {
    error = invalidArgumentText(name, command, "a string");
    return false;
  }
  value = found->string();
  return true;
}

// The save dialog's title, proposed path and filters.
bool readSaveDialogRequest(const JsonValue& arguments, std::string_view command, SaveDialogRequest& request,
                           std::string& error) {
  // The chain stops at the first argument that fails, so `error` names that one: with both `title`
  // and `filters` malformed, the page is told about `title`.
  return readOptionalString(arguments, "title", command, request.title, error) &&
         readOptionalString(arguments, "defaultPath", command, request.defaultPath, error) &&
         readFilters(arguments, command, request.filters, error);
}

// Builds the array by hand, with each path quoted by the JSON writer: paths a and b give
// ["a","b"], and an empty list gives [].
std::string pathListJson(const std::vector<std::string>& paths) {
  std::string out = "[";
  for (std::size_t index = 0; index < paths.size(); ++index) {
    if (index > 0) out += ',';
    appendJsonString(out, paths[index]);
  }
  return out + "]";
}

}  // namespace

// The handlers and their dialog callbacks keep `shell` by reference, so it must outlive the
// command table and any dialog or save still under way.
void addShellCommands(CommandTable& commands, Shell& shell) {
  commands.add("dialog_open", [&shell](const JsonValue& arguments, const Reply& reply) {
    constexpr std::string_view command = "dialog_open";
    OpenDialogRequest request;
    std::string error;
    if (!readOptionalString(arguments, "title", command, request.title, error)) {
      return reply(CallResult::failure(error));
    }
    if (const JsonValue* multiple = arguments.find("multiple"); multiple != nullptr && !multiple->isNull()) {
      if (!multiple->isBoolean()) {
        return reply(CallResult::failure(invalidArgumentText("multiple", command, "true or false")));
      }
      request.multiple = multiple->boolean();
    }
    if (!readFilters(arguments, command, request.filters, error)) return reply(CallResult::failure(error));
    // Copied by value for the callback, which must not refer to the local `request`: that is gone
    // once this handler returns.
    bool multiple = request.multiple;
    shell.showOpenDialog(request, [reply, multiple](std::optional<std::vector<std::string>> paths) {
      // Cancelling and an empty choice get the same answer; this test also makes `front()` below
      // valid.
      if (!paths || paths->empty()) return reply(CallResult::success("null"));
      // The shape follows what was asked, not how many were chosen: with `multiple` true a single
      // file still comes as ["a"], otherwise as "a".
      if (multiple) return reply(CallResult::success(pathListJson(*paths)));
      reply(CallResult::success(jsonString(paths->front())));
    });
  });
  commands.add("dialog_save", [&shell](const JsonValue& arguments, const Reply& reply) {
    constexpr std::string_view command = "dialog_save";
    SaveDialogRequest request;
    std::string error;
    if (!readSaveDialogRequest(arguments, command, request, error)) return reply(CallResult::failure(error));
    shell.showSaveDialog(request, [reply](std::optional<std::string> path) {
      // A chosen path is a quoted JSON string and a cancelled dialog the bare null, so a file
      // named null stays distinct.
      reply(CallResult::success(path ? jsonString(*path) : "null"));
    });
  });
  // The content comes as bytes beside the call and goes from here to the
  // file layer: the chosen path never travels to the page, which learns the
  // file's name, or null when the user cancelled.
  commands.addTakingContent("save_file_as", [&shell](const JsonValue& arguments, CallContent content,
                                                     const Reply& reply) {
    SaveDialogRequest request;
    std::string error;
    if (!readSaveDialogRequest(arguments, "save_file_as", request, error)) return reply(CallResult::failure(error));
    // The content must last through the dialog and the background write, both of which finish
    // after this handler may have returned. Copies of the callbacks share this one holder instead
    // of each copying the content.
    auto held = std::make_shared<CallContent>(std::move(content));
    shell.showSaveDialog(request, [&shell, reply, held](std::optional<std::string> path) {
      // Nothing has been written at this point, so cancelling leaves the disk as it was.
      if (!path) return reply(CallResult::success("null"));
      // A slow disk or a large list never holds the window.
      runInBackground<platform::Done>([path = *path, held] { return writeFileText(path, *held); },
                                      [&shell](std::function<void()> task) { shell.postToMainLoop(std::move(task)); },
                                      [reply, name = std::string(platform::baseName(*path))](platform::Status saved) {
                                        if (!saved) return reply(CallResult::failure(saveFailureText(saved.error())));
                                        reply(CallResult::success(jsonString(name)));
                                      });
    });
  });
  commands.add("open_external", [&shell](const JsonValue& arguments, const Reply& reply) {
    std::string error;
    auto address = stringArgument(arguments, "address", "open_external", error);
    if (!address) return reply(CallResult::failure(error));
    // Checked before the shell sees the address: one that is refused is answered as an invalid
    // argument and never handed over.
    if (!isExternalAddress(*address)) {
      return reply(CallResult::failure(
          invalidArgumentText("address", "open_external", "an http:, https:, mailto: or tel: address")));
    }
    // The null below tells the page that the address was handed over, not that another program
    // opened it.
    shell.openExternal(*address);
    reply(CallResult::success("null"));
  });
}

}  // namespace lpr::host
