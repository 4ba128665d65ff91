// Placing the host's script elements in the page document.
#include "host/browser_server.hpp"

namespace lpr::host {

std::string withHostScripts(std::string_view html, std::size_t pageScriptCount) {
    // Classic scripts run as they are met, before any module script.
    std::string elements = "<script src=\"" + std::string(bridgeScriptPath) + "\"></script>";
    for (std::size_t index = 0; index < pageScriptCount; ++index) {
        elements += "<script src=\"/lpr-host/page-script-" + std::to_string(index) + ".js\"></script>";
    }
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
