// The host's scripts placed in the page ahead of the page's own, kept as
// JavaScript files in host/scripts/ (type-checked by the page's TypeScript
// compiler) and compiled into the program as text.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace lpr::host {

struct EmbeddedScript {
  std::string_view name;  // its file name, "link.js"
  std::string_view text;
};

// Generated at build time from host/scripts/*.js.
std::span<const EmbeddedScript> embeddedHostScripts();

// The host's end of the bridge, for the host's own script world; it hands
// the page's world a message port to the host (bridge_host_world.js).
std::string_view bridgeHostWorldScript();

// window.lprHost.invoke(command, args) in the page's world (bridge_page.js).
std::string_view bridgePageScript();

// Takes over link clicks that would open a new window (target "_blank", or
// Ctrl or Shift held) and hands addresses of the external schemes
// (external_address.hpp) to the host's `open_external` command: link.js,
// given that list.
std::string linkScript();

// Defines window.__lprHostDrop, whose methods replay a drag from another
// program as the page's ordinary drag events; PageCalls calls them (drop.js).
std::string_view dropScript();

// window.lprHost over HTTP for the browser shell, where the page reaches the
// host through its loopback server (bridge_http.js).
std::string_view bridgeHttpScript();

}  // namespace lpr::host
