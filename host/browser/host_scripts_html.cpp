// Placing the host's script elements in the page document.
#include "host/browser/browser_server.hpp"

namespace lpr::host {

std::string withHostScripts(std::string_view html) {
  // Classic scripts run as they are met, before any module script.
  const std::string elements = "<script src=\"" + std::string(bridgeScriptPath) + "\"></script><script src=\"" +
                               std::string(pageScriptsPath) + "\"></script>";
  std::size_t at = html.find("<script");
  if (at == std::string_view::npos) at = html.find("</head>");
  if (at == std::string_view::npos) at = 0;
  std::string out;
  out.reserve(html.size() + elements.size());
  out.append(html.substr(0, at));
  out += elements;
  out.append(html.substr(at));
  return out;
}

}  // namespace lpr::host
