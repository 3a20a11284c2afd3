#pragma once
// The payload cipher shared with the game's servers: AES-CBC with an all-zero
// initialisation vector and PKCS #7 padding, the cipher text carried as standard
// Base64 without line breaks. The same key and plain text always give the same
// cipher text. Both transforms are pure and safe to call from any thread.

#include <stdexcept>
#include <string>
#include <string_view>

namespace wire {

struct CipherError : std::runtime_error {
  enum class Kind {
    InvalidKey,  // the key's UTF-8 form is not 16, 24 or 32 bytes long
    Format,      // the cipher text is not valid Base64
    Decryption,  // not a whole number of blocks, or bad padding (wrong key or damaged data)
  };

  CipherError(Kind errorKind, const std::string& message) : std::runtime_error(message), kind(errorKind) {}

  Kind kind;
};

// Encrypts the UTF-8 bytes of plainText under the UTF-8 bytes of key
// (16/24/32 bytes: AES-128/192/256) and returns the Base64 text.
// Throws CipherError (InvalidKey).
std::string EncryptString(std::string_view key, std::string_view plainText);

// Reverses EncryptString. A byte-order mark at the start of the decrypted bytes
// selects their encoding (UTF-8, UTF-16 or UTF-32) and is dropped; the result is
// always UTF-8, with malformed sequences replaced by U+FFFD.
// Throws CipherError (InvalidKey, Format or Decryption).
std::string DecryptString(std::string_view key, std::string_view cipherText);

}  // namespace wire
