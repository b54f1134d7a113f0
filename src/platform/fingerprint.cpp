/*
 * Walks a value recursively and feeds it to the hash as words, with sizes ahead of contents so
 * that nesting counts: [[1], 2] and [[1, 2]] differ.
 */
#include "platform/fingerprint.h"

namespace wf {

Fingerprint& Fingerprint::add(const Value& value) {
  // The type word comes first, so an integer and a real with the same bits stay apart.
  add(static_cast<uint64_t>(value.type()) | 0x7a00);
  switch (value.type()) {
    case Value::Type::NIL:
      break;
    case Value::Type::BOOL:
      add(value.as_bool());
      break;
    case Value::Type::INT:
      add(value.as_int());
      break;
    case Value::Type::REAL:
      add(value.as_real());
      break;
    case Value::Type::STRING:
      add(std::string_view(value.as_string()));
      break;
    case Value::Type::BYTES: {
      const Bytes& bytes = value.as_bytes();
      add(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      break;
    }
    case Value::Type::ARRAY:
      add(static_cast<uint64_t>(value.as_array().size()));
      for (const Value& item : value.as_array()) add(item);
      break;
    case Value::Type::DICT:
      add(value.as_dict());
      break;
  }
  return *this;
}

Fingerprint& Fingerprint::add(const Dict& dict) {
  add(static_cast<uint64_t>(dict.size()));
  for (const auto& [key, item] : dict) {
    if (key.is_int()) {
      // This marker sets an integer key apart from a text key, which starts with its size word
      // instead.
      add(uint64_t{0x6b});
      add(key.as_int());
    } else {
      add(std::string_view(key.as_string()));
    }
    add(item);
  }
  return *this;
}

}  // namespace wf
