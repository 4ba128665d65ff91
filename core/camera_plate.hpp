// A plate in the form the camera reads it: what two plates are compared by
// when they must be the same vehicle, whatever way each was typed.
#pragma once

#include <string>
#include <string_view>

namespace lpr {

// Upper case (full case mappings), without white space, hyphens (ASCII and
// the Unicode dashes) or dots: "1234-abc", " 1234 ABC" and "1234.ABC" are
// all "1234ABC". Empty for a missing plate. Appended to `out`.
void appendCameraPlate(std::string& out, std::string_view plate);

// The same, as a text of its own.
std::string cameraPlate(std::string_view plate);

}  // namespace lpr
