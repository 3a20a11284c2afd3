/*
 * Encrypts text to Base64 and decrypts it back to UTF-8. Encryption runs Transform and then
 * Base64Encode. Decryption checks the key, undoes the Base64, checks the block count, runs
 * Transform the other way and hands the plain bytes to DecodeText, which picks a decoder by
 * byte-order mark. Key, format and cipher failures are thrown as CipherError, while malformed text
 * after decryption is no error and comes out as U+FFFD.
 */
#include "wire/PayloadCipher.h"

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace wire {
namespace {

using Bytes = std::vector<unsigned char>;
constexpr std::size_t kBlockSize = 16;
constexpr std::array<unsigned char, kBlockSize> kZeroIv{};

// Frees the context on every way out of Transform, its throws included.
struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Length counts bytes, not characters: a key of 16 two-byte letters is 32 bytes long and selects
// AES-256.
const EVP_CIPHER* CipherForKey(std::string_view key) {
  switch (key.size()) {
    case 16:
      return EVP_aes_128_cbc();
    case 24:
      return EVP_aes_192_cbc();
    case 32:
      return EVP_aes_256_cbc();
    default:
      throw CipherError(CipherError::Kind::InvalidKey,
                        "payload key must be 16, 24 or 32 bytes long, got " + std::to_string(key.size()));
  }
}

CipherContext NewContext() {
  CipherContext context(EVP_CIPHER_CTX_new());
  if (!context) throw std::bad_alloc();
  return context;
}

const unsigned char* AsBytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// Serves both directions, so key choice, limits and buffer handling stay the same for each. EVP's
// default PKCS #7 padding is left on.
Bytes Transform(std::string_view key, const unsigned char* input, std::size_t size, bool encrypt) {
  const EVP_CIPHER* cipher = CipherForKey(key);
  CipherContext context = NewContext();
  const auto fail = [](const char* what) { return CipherError(CipherError::Kind::Decryption, what); };
  if (EVP_CipherInit_ex(context.get(), cipher, nullptr, AsBytes(key), kZeroIv.data(), encrypt ? 1 : 0) != 1) {
    throw fail("cipher set-up failed");
  }
  // EVP takes int lengths; our payloads are far below that, but never wrap.
  if (size > static_cast<std::size_t>(INT32_MAX) - kBlockSize) throw fail("payload too large");
  // Padding adds 1 to 16 bytes, so 5 bytes in become 16 and 16 become 32; decryption needs the
  // same spare block for EVP's own buffering.
  Bytes output(size + kBlockSize);
  int written = 0;
  if (EVP_CipherUpdate(context.get(), output.data(), &written, input, static_cast<int>(size)) != 1) {
    throw fail("cipher update failed");
  }
  int finalWritten = 0;
  // Writes the last block behind what the update wrote: the padded one when encrypting, the
  // held-back one without its padding when decrypting.
  if (EVP_CipherFinal_ex(context.get(), output.data() + written, &finalWritten) != 1) {
    throw fail("bad padding: wrong key or damaged data");
  }
  // Cuts the spare room off; a 16-byte block that holds 5 bytes of text ends as 5.
  output.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(finalWritten));
  return output;
}

std::string Base64Encode(const Bytes& bytes) {
  // Four letters for each started group of three bytes, plus one for the terminating NUL that
  // EVP_EncodeBlock writes but does not count: 16 bytes need 4 * 6 + 1 = 25, cut to 24 below.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                     static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

bool IsBase64Letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Standard Base64 only: groups of four from the RFC 4648 alphabet, "=" only as the
// last one or two characters, no whitespace or line breaks.
Bytes Base64Decode(std::string_view text) {
  const auto reject = [](const std::string& why) {
    return CipherError(CipherError::Kind::Format, "not valid Base64: " + why);
  };
  if (text.size() % 4 != 0) throw reject("length is not a multiple of 4");
  std::size_t padding = 0;
  // Stops at two, so a third "=" is left to the letter check below and rejected there. The size
  // test keeps empty text from being indexed.
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
    ++padding;
  }
  // Needed ahead of the decoder, because EVP_DecodeBlock itself tolerates whitespace around the
  // text.
  for (std::size_t i = 0; i + padding < text.size(); ++i) {
    if (!IsBase64Letter(text[i])) {
      throw reject("unexpected character at position " + std::to_string(i));
    }
  }
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) throw reject("text too long");
  Bytes bytes(text.size() / 4 * 3);
  const int length = EVP_DecodeBlock(bytes.data(), AsBytes(text), static_cast<int>(text.size()));
  if (length < 0) throw reject("decoder refused the text");
  // The decoder counts padding as zero bytes: "TQ==" decodes to 3, and taking off 2 leaves the
  // single byte "M".
  bytes.resize(static_cast<std::size_t>(length) - padding);
  return bytes;
}

// Writes one to four bytes, six bits in each byte after the first: U+20AC becomes E2 82 AC.
// Nothing is checked here, so callers must replace surrogates and values above 0x10FFFF first.
void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

// Copies valid UTF-8 as it is; each maximal malformed subsequence becomes U+FFFD.
std::string SanitiseUtf8(const unsigned char* data, std::size_t size) {
  std::string out;
  out.reserve(size);
  std::size_t i = 0;
  while (i < size) {
    const unsigned char lead = data[i];
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // Stray continuation bytes, C0, C1 and F5 upwards match no branch; length stays 0 and each is
    // replaced on its own.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      // The narrowed second-byte ranges shut out overlong forms (after E0 and F0), surrogates
      // (after ED) and values above U+10FFFF (after F4).
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    if (length == 0) {
      AppendUtf8(out, kReplacement);
      ++i;
      continue;
    }
    std::size_t taken = 1;
    while (taken < length && i + taken < size) {
      const unsigned char next = data[i + taken];
      const unsigned char min = taken == 1 ? low : 0x80;
      const unsigned char max = taken == 1 ? high : 0xBF;
      if (next < min || next > max) break;
      ++taken;
    }
    if (taken == length) {
      out.append(reinterpret_cast<const char*>(data + i), length);
    } else {
      AppendUtf8(out, kReplacement);
    }
    // The byte that broke a sequence is not skipped but read again as a new lead: E2 82 41 gives
    // one U+FFFD and then "A".
    i += taken;
  }
  return out;
}

std::string DecodeUtf16(const unsigned char* data, std::size_t size, bool bigEndian) {
  std::string out;
  const auto unit = [&](std::size_t at) -> char32_t {
    return bigEndian ? (char32_t{data[at]} << 8) | data[at + 1] : (char32_t{data[at + 1]} << 8) | data[at];
  };
  std::size_t i = 0;
  while (i + 1 < size) {
    const char32_t first = unit(i);
    i += 2;
    if (first >= 0xD800 && first <= 0xDBFF) {
      if (i + 1 < size) {
        const char32_t second = unit(i);
        if (second >= 0xDC00 && second <= 0xDFFF) {
          i += 2;
          // Each half of the pair carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
          // 0x1F600.
          AppendUtf8(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
          continue;
        }
      }
      // A high surrogate without its partner is replaced alone; the unit after it has not been
      // consumed and is decoded next.
      AppendUtf8(out, kReplacement);
    } else if (first >= 0xDC00 && first <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, first);
    }
  }
  if (i < size) AppendUtf8(out, kReplacement);  // a dangling odd byte
  return out;
}

std::string DecodeUtf32(const unsigned char* data, std::size_t size, bool bigEndian) {
  std::string out;
  std::size_t i = 0;
  // Written as i + 3 < size because size - 3 would wrap around for inputs shorter than three
  // bytes.
  for (; i + 3 < size; i += 4) {
    const char32_t value = bigEndian ? (char32_t{data[i]} << 24) | (char32_t{data[i + 1]} << 16) |
                                           (char32_t{data[i + 2]} << 8) | data[i + 3]
                                     : (char32_t{data[i + 3]} << 24) | (char32_t{data[i + 2]} << 16) |
                                           (char32_t{data[i + 1]} << 8) | data[i];
    const bool valid = value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    AppendUtf8(out, valid ? value : kReplacement);
  }
  // One to three leftover bytes together become one U+FFFD.
  if (i < size) AppendUtf8(out, kReplacement);
  return out;
}

bool StartsWith(const Bytes& bytes, std::initializer_list<unsigned char> mark) {
  if (bytes.size() < mark.size()) return false;
  std::size_t i = 0;
  for (unsigned char b : mark) {
    if (bytes[i++] != b) return false;
  }
  return true;
}

// Decodes the plain-text bytes, letting a leading byte-order mark choose the encoding.
std::string DecodeText(const Bytes& bytes) {
  const unsigned char* data = bytes.data();
  const std::size_t size = bytes.size();
  // Must come before the UTF-16 test: FF FE 00 00 also starts with the little-endian UTF-16 mark
  // FF FE.
  if (StartsWith(bytes, {0xFF, 0xFE, 0x00, 0x00})) return DecodeUtf32(data + 4, size - 4, false);
  if (StartsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) return DecodeUtf32(data + 4, size - 4, true);
  if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) return SanitiseUtf8(data + 3, size - 3);
  if (StartsWith(bytes, {0xFF, 0xFE})) return DecodeUtf16(data + 2, size - 2, false);
  if (StartsWith(bytes, {0xFE, 0xFF})) return DecodeUtf16(data + 2, size - 2, true);
  return SanitiseUtf8(data, size);
}

}  // namespace

// Empty text still gets a full block of padding, so the result is 24 letters, never an empty
// string.
std::string EncryptString(std::string_view key, std::string_view plainText) {
  return Base64Encode(Transform(key, AsBytes(plainText), plainText.size(), true));
}

std::string DecryptString(std::string_view key, std::string_view cipherText) {
  CipherForKey(key);  // an invalid key is reported before anything else
  const Bytes cipherBytes = Base64Decode(cipherText);
  // Empty input is refused too, since padding makes every cipher text at least one block long.
  if (cipherBytes.empty() || cipherBytes.size() % kBlockSize != 0) {
    throw CipherError(CipherError::Kind::Decryption, "cipher text of " + std::to_string(cipherBytes.size()) +
                                                         " bytes is not a whole number of blocks");
  }
  return DecodeText(Transform(key, cipherBytes.data(), cipherBytes.size(), false));
}

}  // namespace wire
