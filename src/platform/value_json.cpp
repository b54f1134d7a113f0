/*
 * Converts between JSON text and Value. Parsing sends the text through a position-tracking
 * iterator into parser events, and the handler keeps a stack of unfinished containers: a scalar
 * goes into the top one, a closed container moves into its parent, and a value that arrives with
 * the stack empty is the result. Writing walks a Value recursively and appends to one string. The
 * two directions are not exact inverses, since bytes are written as an array of numbers and
 * dictionary keys as quoted text.
 */
#include "platform/value_json.h"

#include <fmt/format.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

namespace wf {

namespace {

// Builds Values straight from the parser's events: no intermediate tree, and a
// depth limit so hostile input cannot exhaust the stack later.
class ValueSax : public nlohmann::json_sax<nlohmann::json> {
 public:
  // The cursor is held by reference, so consumed() follows the parser as it advances; the pointer
  // behind it must outlive this object.
  ValueSax(const char* begin, const char* const& cursor) : begin_(begin), cursor_(cursor) {}

  Value result;
  std::string error;

  bool null() override { return put(Value()); }
  bool boolean(bool v) override { return put(Value(v)); }
  bool number_integer(number_integer_t v) override { return put(Value(static_cast<int64_t>(v))); }
  bool number_unsigned(number_unsigned_t v) override {
    // An integer past the int64_t range becomes a real instead of an error: 9223372036854775808 is
    // kept as a double, and larger ones may lose low digits.
    if (v > static_cast<number_unsigned_t>(std::numeric_limits<int64_t>::max()))
      return put(Value(static_cast<double>(v)));
    return put(Value(static_cast<int64_t>(v)));
  }
  bool number_float(number_float_t v, const string_t&) override { return put(Value(static_cast<double>(v))); }
  bool string(string_t& v) override { return put(Value(std::move(v))); }
  bool binary(binary_t&) override { return fail("binary values are not JSON"); }
  bool start_object(std::size_t) override { return open(Value(Dict())); }
  // A second entry of a key would silently override the first one. Keys may
  // come from an untrusted file.
  bool key(string_t& v) override {
    const Key key(Id::from_file(v));
    // Looking only at stored entries is enough, because a key's value is complete before the next
    // key of the same object arrives.
    if (stack_.back().as_dict().contains(key))
      return fail(fmt::format("at byte {}: duplicate key \"{}\"", consumed(), v));
    keys_.push_back(key);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Value(Array())); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    error = fmt::format("at byte {}: {}", position, ex.what());
    return false;
  }

 private:
  const char* begin_;
  const char* const& cursor_;  // how far the parser has read
  std::vector<Value> stack_;
  // Keys still waiting for their value, innermost last. In {"a":{"b":1}} it holds a, then a and b,
  // then a again once 1 is stored, and nothing after the inner object closes.
  std::vector<Key> keys_;

  size_t consumed() const { return static_cast<size_t>(cursor_ - begin_); }

  // Returning false from an event stops the parser, so this message is the one parse_json()
  // reports.
  bool fail(std::string message) {
    error = std::move(message);
    return false;
  }

  bool put(Value v) {
    if (stack_.empty()) {
      result = std::move(v);
      return true;
    }
    Value& top = stack_.back();
    if (top.is_array()) {
      top.as_array().push_back(std::move(v));
    } else {
      top.as_dict().set(keys_.back(), std::move(v));
      keys_.pop_back();
    }
    return true;
  }

  bool open(Value container) {
    // The size is taken before the push: MAX_JSON_DEPTH containers may be open at once, and the
    // next one is refused.
    if (static_cast<int>(stack_.size()) >= MAX_JSON_DEPTH) return fail("nesting too deep");
    stack_.push_back(std::move(container));
    return true;
  }

  bool close() {
    Value done = std::move(stack_.back());
    // The pop has to come before put(), which stores into whatever is on top: now the parent, or
    // result when this was the outermost container.
    stack_.pop_back();
    return put(std::move(done));
  }
};

void write_string(std::string& out, std::string_view text) {
  out.push_back('"');
  // The bytes are read as unsigned so that those of multi-byte UTF-8 characters don't turn
  // negative and fall under the control-character test; they are copied unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20) {
          out += fmt::format("\\u{:04x}", c);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

void write_real(std::string& out, double v) {
  // JSON has no spelling for infinity, so the value is lost here and reads back as null.
  if (std::isinf(v)) {
    out += "null";
    return;
  }
  std::string text = fmt::format("{}", v);  // shortest text that reads back exactly
  // 3.0 formats as "3", which would read back as an integer; the added ".0" keeps it a real. A
  // text such as "1e+30" is one already.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  out += text;
}

void write(std::string& out, const Value& v, std::string_view indent, int depth) {
  auto newline = [&](int level) {
    // An empty indent selects the compact form, without line breaks.
    if (indent.empty()) return;
    out.push_back('\n');
    for (int i = 0; i < level; ++i) out += indent;
  };
  switch (v.type()) {
    case Value::Type::NIL:
      out += "null";
      break;
    case Value::Type::BOOL:
      out += v.as_bool() ? "true" : "false";
      break;
    case Value::Type::INT:
      out += std::to_string(v.as_int());
      break;
    case Value::Type::REAL:
      write_real(out, v.as_real());
      break;
    case Value::Type::STRING:
      write_string(out, v.as_string());
      break;
    // Stays on one line whatever the indent: the bytes 1 and 255 give [1,255], which parse_json()
    // reads back as an array of integers.
    case Value::Type::BYTES: {
      out.push_back('[');
      bool first = true;
      for (uint8_t b : v.as_bytes()) {
        if (!first) out.push_back(',');
        first = false;
        out += std::to_string(b);
      }
      out.push_back(']');
      break;
    }
    case Value::Type::ARRAY: {
      const Array& items = v.as_array();
      out.push_back('[');
      for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out.push_back(',');
        newline(depth + 1);
        write(out, items[i], indent, depth + 1);
      }
      // An empty array stays "[]"; otherwise the bracket returns to the level of the line that
      // opened it.
      if (!items.empty()) newline(depth);
      out.push_back(']');
      break;
    }
    case Value::Type::DICT: {
      const Dict& dict = v.as_dict();
      out.push_back('{');
      bool first = true;
      for (const auto& [key, item] : dict) {
        if (!first) out.push_back(',');
        first = false;
        newline(depth + 1);
        write_string(out, key.text());
        out += indent.empty() ? ":" : ": ";
        write(out, item, indent, depth + 1);
      }
      if (!dict.empty()) newline(depth);
      out.push_back('}');
      break;
    }
  }
}

// A character pointer that publishes how far the parser has read, so messages
// about what the events carry can name a byte position as parse errors do.
class Cursor {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // Both ends of a parse share latest; making or copying a cursor leaves it alone, and only an
  // increment publishes a position.
  Cursor(const char* at, const char** latest) : at_(at), latest_(latest) {}
  reference operator*() const { return *at_; }
  Cursor& operator++() {
    *latest_ = ++at_;
    return *this;
  }
  Cursor operator++(int) {
    Cursor before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const Cursor& a, const Cursor& b) { return a.at_ == b.at_; }

 private:
  const char* at_;
  const char** latest_;
};

}  // namespace

JsonResult parse_json(std::string_view text) {
  const char* latest = text.data();
  ValueSax sax(text.data(), latest);
  // The final true asks for strict parsing: "1 2" is an error, not the value 1.
  bool ok =
      nlohmann::json::sax_parse(Cursor(text.data(), &latest), Cursor(text.data() + text.size(), &latest),
                                &sax, nlohmann::json::input_format_t::json, true);
  JsonResult result;
  if (!ok) {
    result.error = Err::PARSE_ERROR;
    result.message = sax.error.empty() ? "invalid JSON" : sax.error;
    return result;
  }
  // Reached only on success, so a value completed before trailing text failed the parse is not
  // handed out.
  result.value = std::move(sax.result);
  return result;
}

std::string to_json_text(const Value& value, std::string_view indent) {
  std::string out;
  write(out, value, indent, 0);
  return out;
}

}  // namespace wf
