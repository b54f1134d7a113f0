#include "platform/digest.h"

#include <openssl/evp.h>
#include <zstd.h>

#include "platform/check.h"

namespace wf {

namespace {

std::string to_hex(const unsigned char* data, unsigned length) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out(length * 2, '0');
  for (unsigned i = 0; i < length; ++i) {
    out[2 * i] = DIGITS[data[i] >> 4];
    out[2 * i + 1] = DIGITS[data[i] & 15];
  }
  return out;
}

}  // namespace

struct Sha256::State {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  WF_CHECK(state_->ctx != nullptr && EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr) == 1,
           "SHA-256 is unavailable");
}

Sha256::~Sha256() = default;

void Sha256::update(std::span<const uint8_t> data) {
  if (!data.empty()) EVP_DigestUpdate(state_->ctx, data.data(), data.size());
}

void Sha256::update(std::string_view data) {
  if (!data.empty()) EVP_DigestUpdate(state_->ctx, data.data(), data.size());
}

std::string Sha256::finish_hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_DigestFinal_ex(state_->ctx, digest, &length);
  EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr);
  return to_hex(digest, length);
}

std::string sha256_hex(std::span<const uint8_t> data) {
  Sha256 sha;
  sha.update(data);
  return sha.finish_hex();
}

std::string sha256_hex(std::string_view data) {
  Sha256 sha;
  sha.update(data);
  return sha.finish_hex();
}

Bytes zstd_compress(std::span<const uint8_t> data, int level) {
  Bytes out(ZSTD_compressBound(data.size()));
  size_t written = ZSTD_compress(out.data(), out.size(), data.data(), data.size(), level);
  WF_CHECK(!ZSTD_isError(written), "Zstandard compression failed: %s", ZSTD_getErrorName(written));
  out.resize(written);
  return out;
}

Err zstd_decompress_exact(std::span<const uint8_t> frame, size_t expected_size, Bytes& out) {
  // The frame must be exactly one frame: no trailing bytes.
  size_t frame_size = ZSTD_findFrameCompressedSize(frame.data(), frame.size());
  if (ZSTD_isError(frame_size) || frame_size != frame.size()) return Err::FILE_CORRUPT;
  unsigned long long declared = ZSTD_getFrameContentSize(frame.data(), frame.size());
  // Our frames always declare their size; requiring it means a damaged length
  // can never make us allocate more than the frame itself promises.
  if (declared == ZSTD_CONTENTSIZE_ERROR || declared == ZSTD_CONTENTSIZE_UNKNOWN ||
      declared != expected_size || expected_size > MAX_DECOMPRESSED_SIZE)
    return Err::FILE_CORRUPT;
  // One byte of room beyond the expected size shows an overlong frame.
  Bytes result(expected_size + 1);
  size_t got = ZSTD_decompress(result.data(), result.size(), frame.data(), frame.size());
  if (ZSTD_isError(got) || got != expected_size) return Err::FILE_CORRUPT;
  result.resize(got);
  out = std::move(result);
  return Err::OK;
}

}  // namespace wf
