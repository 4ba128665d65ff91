// Part names and relationships of an .xlsx package.
#include "import/xlsx/package.hpp"

namespace lpr::xlsx {
namespace {

// Turns relationships parts into lists of internal links and follows a link to a ZIP entry. The
// scan fills the handler's vector, which readRelationships moves out; findRelatedPart then picks a
// link by type and resolves its target against the owner's folder.
struct RelationshipsHandler {
  std::vector<Relationship> relationships;

  void startElement(std::string_view name, const XmlAttributes& attributes, bool /*selfClosing*/) {
    if (name != "Relationship") return;
    // An external target lies outside the package, so it must not be resolved as a part name.
    if (decodedAttribute(attributes, "TargetMode") == "External") return;
    std::string type = decodedAttribute(attributes, "Type");
    // Transitional and strict packages differ in the URI before the last slash, so only the rest
    // is compared.
    const std::size_t slash = type.rfind('/');
    if (slash != std::string::npos) type.erase(0, slash + 1);
    relationships.push_back({decodedAttribute(attributes, "Id"), type, decodedAttribute(attributes, "Target")});
  }
  void endElement(std::string_view) {}
  void text(std::string_view, bool) {}
};

const Relationship* findRelationshipByType(const std::vector<Relationship>& relationships, std::string_view type) {
  for (const Relationship& r : relationships) {
    if (r.type == type) return &r;
  }
  return nullptr;
}

}  // namespace

// "xl/worksheets/" with "../styles.xml" pushes xl and worksheets, pops worksheets and gives
// "xl/styles.xml".
std::string resolvePartName(std::string_view folder, std::string_view target) {
  std::string joined = !target.empty() && target.front() == '/' ? std::string(target.substr(1))
                                                                : std::string(folder) + std::string(target);
  // The segments are views into joined, which must stay unchanged until out is built.
  std::vector<std::string_view> segments;
  std::string_view rest = joined;
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment == "..") {
      // A ".." above the root is dropped.
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  std::string out;
  for (const std::string_view segment : segments) {
    if (!out.empty()) out += '/';
    out += segment;
  }
  return out;
}

std::string_view folderOf(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  // The slash is kept because resolvePartName joins folder and target without adding one.
  return slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
}

std::vector<Relationship> readRelationships(const ZipArchive& zip, std::string_view part) {
  RelationshipsHandler handler;
  if (const ZipEntry* entry = zip.find(part)) scanPart(zip, *entry, handler);
  return std::move(handler.relationships);
}

const ZipEntry* findRelatedPart(const ZipArchive& zip, const std::vector<Relationship>& relationships,
                                std::string_view folder, std::string_view type, std::string_view fallback) {
  if (const Relationship* r = findRelationshipByType(relationships, type)) {
    // A target the archive lacks also falls through to the fallback name, which may itself yield
    // null.
    if (const ZipEntry* entry = zip.find(resolvePartName(folder, r->target))) return entry;
  }
  return zip.find(fallback);
}

}  // namespace lpr::xlsx
