// The host's scripts placed in the page ahead of the page's own: the
// external-link rule and the hand-over of files dropped on the window.
#pragma once

#include <string_view>

namespace lpr::host {

// Takes over link clicks that would open a new window (target "_blank", or
// Ctrl or Shift held) and hands http:, https:, mailto: and tel: addresses to
// the host's `open_external` command.
std::string_view linkScript();

// Defines window.__lprHostDrop with over(x, y), leave(x, y),
// drop(x, y, name, base64), dropUnreadable(x, y, name, reason) and
// dropNothing(x, y): each dispatches the matching drag event on the element
// under the point, so the page's own drop handling runs unchanged.
std::string_view dropScript();

}  // namespace lpr::host
