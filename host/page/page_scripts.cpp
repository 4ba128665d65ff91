// The host's page scripts by name, from the table built from host/scripts.
#include "host/page/page_scripts.hpp"

#include "core/text/json_string.hpp"
#include "host/bridge/external_address.hpp"

#include <stdexcept>
#include <string>

namespace lpr::host {
namespace {

std::string_view scriptNamed(std::string_view name) {
  for (const EmbeddedScript& script : embeddedHostScripts()) {
    if (script.name == name) return script.text;
  }
  // A build without the file is broken; no window should open with it.
  throw std::logic_error("host script " + std::string(name) + " was not compiled in");
}

}  // namespace

std::string_view bridgeHostWorldScript() { return scriptNamed("bridge_host_world.js"); }
std::string_view bridgePageScript() { return scriptNamed("bridge_page.js"); }
std::string linkScript() {
  std::string schemes = "[";
  for (std::string_view scheme : externalSchemes) {
    if (schemes.size() > 1) schemes += ',';
    appendJsonString(schemes, scheme);
  }
  schemes += ']';
  return "((externalSchemes) => {\n" + std::string(scriptNamed("link.js")) + "\n})(" + schemes + ");\n";
}
std::string_view dropScript() { return scriptNamed("drop.js"); }
std::string_view bridgeHttpScript() { return scriptNamed("bridge_http.js"); }

}  // namespace lpr::host
