#include "session/checkpoint_file.h"

#include <span>

#include "platform/digest.h"
#include "platform/input_file.h"
#include "platform/value_codec.h"
#include "platform/value_json.h"

namespace wf {

namespace {

Dict failure(Err err) {
  return Dict{{"error", static_cast<int64_t>(err)}};
}

// Opens a save for reading; one longer than any save is damaged.
Err open_for_reading(const std::string& path, InputFile& in) {
  const Err err = in.open(path, CheckpointFile::MAX_FILE_SIZE);
  return err == Err::INVALID_DATA ? Err::FILE_CORRUPT : err;
}

}  // namespace

std::string CheckpointFile::body_digest(const Bytes& bytes) {
  return sha256_hex(std::span(bytes));
}

Err CheckpointFile::write(const std::string& path, const Dict& metadata, const Value& checkpoint,
                          const ReplaceFault& fault) {
  // What no reader would take back is not written.
  if (!nesting_within(checkpoint)) return Err::INVALID_DATA;
  const Bytes raw = encode_value(checkpoint);
  Bytes body = zstd_compress(raw);
  Dict header;
  header.append("format", FORMAT);
  header.append("metadata", metadata);
  header.append("raw_size", static_cast<int64_t>(raw.size()));
  header.append("digest", body_digest(body));
  Bytes content;
  if (Err err = append_stored_value(Value(std::move(header)), content); err != Err::OK) return err;
  if (Err err = append_stored_value(Value(std::move(body)), content); err != Err::OK) return err;
  // The platform's replacement creates the directory, syncs the new content
  // before it takes the name and never leaves path missing.
  return replace_file(path, content, fault);
}

Dict CheckpointFile::read_header(std::istream& in) {
  // Its keys stay only when it is a header.
  ProvisionalIds ids;
  StoredValueReader reader(in, MAX_HEADER_SIZE);
  Value value;
  if (reader.next(value) != Err::OK || !value.is_dict()) return failure(Err::FILE_CORRUPT);
  const Dict& header = value.as_dict();
  const Value* format = header.find("format");
  if (format == nullptr || !format->is_int() || format->as_int() != FORMAT)
    return failure(Err::FILE_UNRECOGNIZED);
  const Value* metadata = header.find("metadata");
  const Value* digest = header.find("digest");
  if (metadata == nullptr || !metadata->is_dict() || digest == nullptr || !digest->is_string())
    return failure(Err::FILE_CORRUPT);
  const Value* raw_size = header.find("raw_size");
  if (raw_size == nullptr || !raw_size->is_int() || raw_size->as_int() <= 0)
    return failure(Err::FILE_CORRUPT);
  Dict result = failure(Err::OK);
  result.append("header", std::move(value));
  ids.keep();
  return result;
}

Dict CheckpointFile::header(const std::string& path) {
  InputFile in;
  if (Err err = open_for_reading(path, in); err != Err::OK) return failure(err);
  return read_header(in.stream());
}

Dict CheckpointFile::read(const std::string& path) {
  InputFile in;
  if (Err err = open_for_reading(path, in); err != Err::OK) return failure(err);
  return read(in.stream());
}

Dict CheckpointFile::read(std::istream& in) {
  ProvisionalIds ids;
  Dict result = read_header(in);
  if (result.at("error").as_int() != static_cast<int64_t>(Err::OK)) return result;
  const Dict& header = result.at("header").as_dict();
  StoredValueReader reader(in, MAX_FILE_SIZE);
  Value body;
  if (reader.next(body) != Err::OK || !body.is_bytes() ||
      body_digest(body.as_bytes()) != header.at("digest").as_string())
    return failure(Err::FILE_CORRUPT);
  // The checkpoint may take a multiple of the compressed bytes: the size the
  // header claims is taken from that before any output is made, and every
  // part of the value from what is left while it is decoded.
  DecodeBudget budget(body.as_bytes().size(), MAX_DECODED_SIZE);
  const int64_t raw_size = header.at("raw_size").as_int();
  if (!budget.take(static_cast<uint64_t>(raw_size))) return failure(Err::FILE_CORRUPT);
  Bytes raw;
  const size_t expected = static_cast<size_t>(raw_size);
  if (zstd_decompress_exact(body.as_bytes(), expected, raw, expected) != Err::OK)
    return failure(Err::FILE_CORRUPT);
  body = Value();  // the compressed bytes are not kept while the checkpoint is made
  Value checkpoint;
  if (decode_value(raw, checkpoint, budget) != Err::OK || !checkpoint.is_dict())
    return failure(Err::FILE_CORRUPT);
  result.append("checkpoint", std::move(checkpoint));
  ids.keep();
  return result;
}

Err CheckpointFileWriter::write(const std::string& path, const Value& checkpoint) {
  if (!checkpoint.is_dict() || checkpoint.as_dict().empty()) return Err::BUSY;
  // Missing directories are not created for this codec.
  if (!directory_exists(parent_directory(path))) return Err::FILE_CANT_OPEN;
  const std::string text = to_json_text(checkpoint, "\t");
  return replace_file(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

Dict CheckpointFileWriter::read(const std::string& path) {
  std::string text;
  Err err = read_text_file(path, text, CheckpointFile::MAX_FILE_SIZE);
  if (err == Err::FILE_NOT_FOUND)
    return Dict{{"error", static_cast<int64_t>(Err::FILE_NOT_FOUND)}, {"message", "Save not found"}};
  if (err != Err::OK) return Dict{{"error", static_cast<int64_t>(err)}, {"message", "Save not readable"}};
  JsonResult parsed = parse_json(text);
  if (parsed.error != Err::OK || !parsed.value.is_dict())
    return Dict{{"error", static_cast<int64_t>(Err::PARSE_ERROR)}, {"message", "Invalid save JSON"}};
  return Dict{{"error", static_cast<int64_t>(Err::OK)}, {"checkpoint", std::move(parsed.value)}};
}

}  // namespace wf
