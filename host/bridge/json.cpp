// JSON reading for the host bridge. Nesting is bounded so that a
// hostile message cannot exhaust the stack.
#include "host/bridge/json.hpp"

#include <cstdlib>

#include "core/text/utf8.hpp"

namespace lpr::host {
namespace {

// Reads one JSON text into a tree of JsonValue by recursive descent. parseJson runs a Parser,
// whose parseValue picks a reader from the next character; arrays and objects call parseValue
// again for what they hold. The readers share position_ and move it past what they accept, and an
// empty optional from any of them ends the whole parse without a partial value.
constexpr int maximumDepth = 128;

// Only views the text, so the text must outlive the parser; the strings it produces are copies.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<JsonValue> parseDocument() {
    auto value = parseValue(0);
    skipSpace();
    // Anything but white space after the value fails the document: 1 2 stops in front of the 2 and
    // gives nothing.
    if (!value || position_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;

  bool atEnd() const { return position_ >= text_.size(); }
  // The NUL given at the end matches none of the characters the readers test for, so they can peek
  // without checking for the end first.
  char peek() const { return atEnd() ? '\0' : text_[position_]; }

  void skipSpace() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++position_;
  }

  bool consume(std::string_view word) {
    // substr shortens itself near the end, so a cut-off word such as nul compares unequal instead
    // of reading past the text.
    if (text_.substr(position_, word.size()) != word) return false;
    position_ += word.size();
    return true;
  }

  std::optional<JsonValue> parseValue(int depth) {
    // The outermost value has depth 0, so depth 128 is still read and 129 is refused: a number
    // inside 128 arrays parses, inside 129 it does not.
    if (depth > maximumDepth) return std::nullopt;
    skipSpace();
    switch (peek()) {
      case 'n':
        return consume("null") ? std::optional<JsonValue>(JsonValue()) : std::nullopt;
      case 't':
        return consume("true") ? std::optional<JsonValue>(JsonValue::makeBoolean(true)) : std::nullopt;
      case 'f':
        return consume("false") ? std::optional<JsonValue>(JsonValue::makeBoolean(false)) : std::nullopt;
      case '"': {
        auto text = parseString();
        if (!text) return std::nullopt;
        return JsonValue::makeString(std::move(*text));
      }
      case '[':
        return parseArray(depth);
      case '{':
        return parseObject(depth);
      default:
        // Stray characters and the end of the text land here too, and parseNumber refuses them for
        // want of a digit.
        return parseNumber();
    }
  }

  std::optional<JsonValue> parseArray(int depth) {
    ++position_;
    std::vector<JsonValue> items;
    skipSpace();
    if (peek() == ']') {
      ++position_;
      return JsonValue::makeArray(std::move(items));
    }
    for (;;) {
      auto item = parseValue(depth + 1);
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
      skipSpace();
      if (peek() == ',') {
        ++position_;
        // Another item must follow a comma: in [1,] parseValue meets the bracket and fails.
        continue;
      }
      if (peek() != ']') return std::nullopt;
      ++position_;
      return JsonValue::makeArray(std::move(items));
    }
  }

  std::optional<JsonValue> parseObject(int depth) {
    ++position_;
    std::map<std::string, JsonValue, std::less<>> members;
    skipSpace();
    if (peek() == '}') {
      ++position_;
      return JsonValue::makeObject(std::move(members));
    }
    for (;;) {
      skipSpace();
      if (peek() != '"') return std::nullopt;
      auto name = parseString();
      if (!name) return std::nullopt;
      skipSpace();
      if (peek() != ':') return std::nullopt;
      ++position_;
      auto value = parseValue(depth + 1);
      if (!value) return std::nullopt;
      // When a name is repeated the last value wins: {"a":1,"a":2} holds 2.
      members.insert_or_assign(std::move(*name), std::move(*value));
      skipSpace();
      if (peek() == ',') {
        ++position_;
        continue;
      }
      if (peek() != '}') return std::nullopt;
      ++position_;
      return JsonValue::makeObject(std::move(members));
    }
  }

  std::optional<JsonValue> parseNumber() {
    std::size_t start = position_;
    if (peek() == '-') ++position_;
    auto digits = [&] {
      std::size_t first = position_;
      while (!atEnd() && peek() >= '0' && peek() <= '9') ++position_;
      return position_ > first;
    };
    // A leading zero stands alone. 01 is read as 0, and the 1 left over makes the caller fail.
    if (peek() == '0') {
      ++position_;
    } else if (!digits()) {
      return std::nullopt;
    }
    if (peek() == '.') {
      ++position_;
      if (!digits()) return std::nullopt;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++position_;
      if (peek() == '+' || peek() == '-') ++position_;
      if (!digits()) return std::nullopt;
    }
    // strtod needs a terminated string, which a view into the message is not, so the checked
    // characters are copied out.
    std::string number(text_.substr(start, position_ - start));
    return JsonValue::makeNumber(std::strtod(number.c_str(), nullptr));
  }

  std::optional<std::uint32_t> parseHex4() {
    // Checked once up front so that the loop can index without testing for the end.
    if (position_ + 4 > text_.size()) return std::nullopt;
    std::uint32_t value = 0;
    for (int index = 0; index < 4; ++index) {
      char digit = text_[position_++];
      // Each digit moves the earlier ones up four bits: 00e9 goes 0, 0, 14, 233.
      value <<= 4;
      if (digit >= '0' && digit <= '9')
        value |= static_cast<std::uint32_t>(digit - '0');
      else if (digit >= 'a' && digit <= 'f')
        value |= static_cast<std::uint32_t>(digit - 'a' + 10);
      else if (digit >= 'A' && digit <= 'F')
        value |= static_cast<std::uint32_t>(digit - 'A' + 10);
      else
        return std::nullopt;
    }
    return value;
  }

  std::optional<std::string> parseString() {
    ++position_;
    std::string out;
    for (;;) {
      if (atEnd()) return std::nullopt;
      char next = text_[position_++];
      if (next == '"') return out;
      // Control characters must be written as escapes. Without the cast, bytes of 0x80 and up
      // would be negative where char is signed, and UTF-8 text would be refused.
      if (static_cast<unsigned char>(next) < 0x20) return std::nullopt;
      if (next != '\\') {
        out += next;
        continue;
      }
      if (atEnd()) return std::nullopt;
      char escape = text_[position_++];
      switch (escape) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          auto code = parseHex4();
          if (!code) return std::nullopt;
          if (*code >= 0xD800 && *code < 0xDC00 && text_.substr(position_, 2) == "\\u") {
            std::size_t mark = position_;
            position_ += 2;
            auto low = parseHex4();
            if (!low) return std::nullopt;
            if (*low >= 0xDC00 && *low < 0xE000) {
              appendUtf8(out, 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00));
              break;
            }
            position_ = mark;
          }
          // A surrogate without its partner has no valid UTF-8 form, so the replacement character
          // stands in for it.
          appendUtf8(out, *code >= 0xD800 && *code < 0xE000 ? 0xFFFD : *code);
          break;
        }
        default:
          return std::nullopt;
      }
    }
  }
};

}  // namespace

JsonValue JsonValue::makeBoolean(bool value) {
  JsonValue result;
  result.kind_ = Kind::boolean;
  result.boolean_ = value;
  return result;
}

JsonValue JsonValue::makeNumber(double value) {
  JsonValue result;
  result.kind_ = Kind::number;
  result.number_ = value;
  return result;
}

JsonValue JsonValue::makeString(std::string value) {
  JsonValue result;
  result.kind_ = Kind::string;
  result.string_ = std::move(value);
  return result;
}

JsonValue JsonValue::makeArray(std::vector<JsonValue> items) {
  JsonValue result;
  result.kind_ = Kind::array;
  result.items_ = std::move(items);
  return result;
}

JsonValue JsonValue::makeObject(std::map<std::string, JsonValue, std::less<>> members) {
  JsonValue result;
  result.kind_ = Kind::object;
  result.members_ = std::move(members);
  return result;
}

const JsonValue* JsonValue::find(std::string_view name) const {
  // Null means either not an object or no such member. A pointer found here leads into this value,
  // so it must not be used after the value is gone.
  if (kind_ != Kind::object) return nullptr;
  auto found = members_.find(name);
  return found == members_.end() ? nullptr : &found->second;
}

std::optional<JsonValue> parseJson(std::string_view text) { return Parser(text).parseDocument(); }

}  // namespace lpr::host
