// A small JSON reader for the bridge between page and host: the page's calls
// arrive as JSON text, and every answer leaves as JSON text.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/json_string.hpp"

namespace lpr::host {

class JsonValue {
 public:
  enum class Kind { null, boolean, number, string, array, object };

  JsonValue() = default;
  static JsonValue makeBoolean(bool value);
  static JsonValue makeNumber(double value);
  static JsonValue makeString(std::string value);
  static JsonValue makeArray(std::vector<JsonValue> items);
  static JsonValue makeObject(std::map<std::string, JsonValue, std::less<>> members);

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::null; }
  bool isBoolean() const { return kind_ == Kind::boolean; }
  bool isString() const { return kind_ == Kind::string; }
  bool isArray() const { return kind_ == Kind::array; }
  bool isObject() const { return kind_ == Kind::object; }
  bool boolean() const { return boolean_; }
  double number() const { return number_; }
  const std::string& string() const { return string_; }
  const std::vector<JsonValue>& items() const { return items_; }
  const std::map<std::string, JsonValue, std::less<>>& members() const { return members_; }
  // The member of an object by name, or nothing (also for non-objects).
  const JsonValue* find(std::string_view name) const;

 private:
  Kind kind_ = Kind::null;
  bool boolean_ = false;
  double number_ = 0;
  std::string string_;
  std::vector<JsonValue> items_;
  std::map<std::string, JsonValue, std::less<>> members_;
};

// Parses one JSON text (RFC 8259) with nothing but white space around it.
// Strings come out as UTF-8; a lone surrogate escape becomes U+FFFD.
std::optional<JsonValue> parseJson(std::string_view text);

// Answers are written with the core's JSON string writer.
using lpr::appendJsonString;
using lpr::jsonString;

}  // namespace lpr::host
