/*
 * Builds and verifies the text form of a connection token. Sign joins the id and expiry and
 * appends their MAC; Check splits the text, tests its shape, recomputes the MAC and looks at the
 * time last. Both go through Mac, so changing its message invalidates tokens already handed out.
 * The key is the only state, fixed at construction.
 */
#include "server/ConnectionToken.h"

#include <array>
#include <charconv>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace server {
namespace {

// Binds the MAC to this use of the key, should the operator ever share it with something else.
constexpr std::string_view kPurpose = "zumi connection token v1\n";

std::string Hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 15]);
  }
  return text;
}

bool IsLowerHex(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

ConnectionToken::ConnectionToken(std::string key) : key_(std::move(key)) {
  if (key_.empty()) throw std::invalid_argument("a connection token key may not be empty");
}

// OPENSSL_cleanse is used because a compiler may drop a plain memset on memory about to be freed.
ConnectionToken::~ConnectionToken() { OPENSSL_cleanse(key_.data(), key_.size()); }

std::string ConnectionToken::RandomKey() {
  std::array<unsigned char, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
    throw std::runtime_error("no random bytes for a connection token key");
  std::string key = Hex(bytes.data(), bytes.size());
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return key;
}

std::string ConnectionToken::Mac(std::string_view connectionId, std::string_view expiry) const {
  std::string message(kPurpose);
  // The dot keeps the fields apart: "ab" with "12" and "ab1" with "2" would otherwise give the
  // same message.
  message.append(connectionId).append(".").append(expiry);
  std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
  unsigned int size = 0;
  if (!HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
            reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac.data(), &size))
    throw std::runtime_error("HMAC-SHA256 failed");
  return Hex(mac.data(), size);
}

std::string ConnectionToken::Sign(const std::string& connectionId, int64_t expiresAtMs) const {
  // A dot inside the id would shift the fields when Check splits the token.
  if (!IsLowerHex(connectionId)) throw std::invalid_argument("a connection id is lowercase hex");
  const std::string expiry = std::to_string(expiresAtMs);
  return connectionId + "." + expiry + "." + Mac(connectionId, expiry);
}

ConnectionToken::Checked ConnectionToken::Check(std::string_view token, int64_t nowMs) const {
  Checked result;
  const auto firstDot = token.find('.');
  // With no first dot, npos is passed on; npos + 1 would wrap to 0 and search from the start
  // again.
  const auto secondDot = firstDot == std::string_view::npos ? firstDot : token.find('.', firstDot + 1);
  if (secondDot == std::string_view::npos) return result;
  const std::string_view id = token.substr(0, firstDot);
  const std::string_view expiry = token.substr(firstDot + 1, secondDot - firstDot - 1);
  const std::string_view mac = token.substr(secondDot + 1);
  int64_t expiresAt = 0;
  const auto [end, error] = std::from_chars(expiry.data(), expiry.data() + expiry.size(), expiresAt);
  // The number must fill its whole field: "12x" stops early and a value beyond int64_t sets an
  // error. The MAC length test also keeps the comparison below within the token's bytes.
  if (!IsLowerHex(id) || id.size() > 64 || error != std::errc() || end != expiry.data() + expiry.size() ||
      expiry.empty() || expiry.front() == '-' || mac.size() != 64 || !IsLowerHex(mac))
    return result;
  // Computed over the expiry's characters as received, not the parsed number, so adding a leading
  // zero breaks the match.
  const std::string expected = Mac(id, expiry);
  // CRYPTO_memcmp takes the same time wherever the first difference lies, unlike an ordinary
  // string comparison.
  if (CRYPTO_memcmp(expected.data(), mac.data(), expected.size()) != 0) {
    result.verdict = Verdict::Forged;
    return result;
  }
  result.connectionId = std::string(id);
  result.expiresAtMs = expiresAt;
  // The expiry instant itself is too late: for 1000, a check at 999 is Valid and at 1000 Expired.
  result.verdict = nowMs >= expiresAt ? Verdict::Expired : Verdict::Valid;
  return result;
}

}  // namespace server
