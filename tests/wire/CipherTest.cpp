/*
 * Runs wire's string cipher over short texts and checks it against fixed answers and against the
 * openssl command line. The expected values show AES in CBC mode with a zero IV, the result
 * written as Base64 on one line. Round trips, lengths and known answers cover the good path. The
 * refusal tests then sort each failure into one of three kinds: a key of the wrong length, text
 * that isn't Base64, or Base64 that doesn't decrypt. Most tests share one 32-byte key, so a cipher
 * text fixed in one of them can serve in another.
 */
#include "wire/PayloadCipher.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "tests/support/Skip.h"

namespace {

using wire::CipherError;
using wire::DecryptString;
using wire::EncryptString;

// A test key only; the game's key comes from its settings.
constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";

// A decryption that throws nothing is recorded as a failure here, so the InvalidKey returned at
// the end is only a filler: a caller that expects InvalidKey still fails.
CipherError::Kind DecryptErrorKind(std::string_view key, std::string_view text) {
  try {
    (void)DecryptString(key, text);
  } catch (const CipherError& error) {
    return error.kind;
  }
  ADD_FAILURE() << "no error for '" << text << "'";
  return CipherError::Kind::InvalidKey;
}

// Padding fills up to the next multiple of 16 and adds a whole block when the text already ends on
// one. So 15 bytes give 16 and 24 characters of Base64, 16 bytes give 32 and 44, and 32 bytes give
// 48 and 64.
TEST(PayloadCipher, CipherTextLengthsFollowTheBlocks) {
  struct Case {
    std::string plain;
    std::size_t base64Length;
  };
  const Case cases[] = {{"", 24},
                        {std::string(15, 'a'), 24},
                        {std::string(16, 'a'), 44},
                        {std::string(31, 'z'), 44},
                        {std::string(32, 'z'), 64},
                        {"Привет", 24} /* 12 UTF-8 bytes */,
                        {"ПриветМир", 44} /* 18 bytes */};
  for (const Case& c : cases) {
    const std::string cipherText = EncryptString(kKey, c.plain);
    EXPECT_EQ(cipherText.size(), c.base64Length) << c.plain;
    EXPECT_EQ(cipherText.find_first_of("\r\n"), std::string::npos);
  }
  // An empty text still makes one block: 16 bytes are five groups of three plus one byte, hence 22
  // characters and then two padding signs.
  const std::string empty = EncryptString(kKey, "");
  EXPECT_EQ(empty.substr(22), "==");
}

TEST(PayloadCipher, RoundTripsAnyText) {
  // The text with a zero byte needs its explicit length, or the literal would end at "with".
  const std::string texts[] = {"",
                               "0",
                               "1234567",
                               std::string(16, 'x'),
                               "Поздравляю, вы ответили на все вопросы",
                               "[{\"TextQuestion\":\"Столица?\",\"Answer\":[\"Москва\"],\"Weight\":0}]",
                               std::string("with\0nul", 8),
                               std::string(5000, 'q') + "ё"};
  // 16, 24 and 32 bytes, the three AES key sizes.
  const std::string_view keys[] = {"0123456789abcdef", "0123456789abcdef01234567", kKey};
  for (std::string_view key : keys) {
    for (const std::string& text : texts) {
      EXPECT_EQ(DecryptString(key, EncryptString(key, text)), text) << key.size() << " " << text;
    }
  }
}

// No random salt or IV goes into the result; the fixed texts in the tests below depend on that.
TEST(PayloadCipher, SameInputGivesSameOutput) {
  EXPECT_EQ(EncryptString(kKey, "350"), EncryptString(kKey, "350"));
  EXPECT_NE(EncryptString(kKey, "350"), EncryptString(kKey, "351"));
}

TEST(PayloadCipher, KnownAnswers) {
  // Produced with: openssl enc -aes-256-cbc -K <hex of the key> -iv 0 -base64 -A
  EXPECT_EQ(EncryptString(kKey, "1234"), "LyZu9u0Trqjupx09zgxYnA==");
  EXPECT_EQ(EncryptString(kKey, ""), "iqNiQf3o3wVNwyXGxpW4ng==");
  EXPECT_EQ(DecryptString(kKey, "LyZu9u0Trqjupx09zgxYnA=="), "1234");
}

// The loop variable is unsigned because a byte such as 0xD0 in a signed char would shift to a
// negative index. The character '0' (0x30) becomes "30", so the 32-byte key gives the 64 digits
// openssl wants for AES-256.
std::string HexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0xF];
  }
  return hex;
}

TEST(PayloadCipher, AgreesWithTheOpensslCommandLine) {
  ZUMI_SKIP_IF(testsupport::MissingProgram("openssl"));
  // The process id keeps test programs running at the same time from writing each other's input.
  const auto input =
      std::filesystem::temp_directory_path() / ("zumi-cipher-" + std::to_string(::getpid()) + ".txt");
  const std::string texts[] = {"", "4821", std::string(16, '7'), "Хочу пиццу \"Зуми\"\n"};
  for (const std::string& text : texts) {
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before openssl opens the file. Binary mode keeps the line break in the last text as it is.
    std::ofstream(input, std::ios::binary) << text;
    const std::string command = "openssl enc -aes-256-cbc -K " + HexOf(kKey) +
                                " -iv 00000000000000000000000000000000 -base64 -A -in '" + input.string() +
                                "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
    // pclose gives the command's exit status; without this check a failing openssl would show up
    // only as a puzzling difference in the output.
    ASSERT_EQ(::pclose(pipe), 0) << command;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    EXPECT_EQ(EncryptString(kKey, text), output) << text;
    EXPECT_EQ(DecryptString(kKey, output), text);
  }
  std::filesystem::remove(input);
}

TEST(PayloadCipher, RejectsKeysOfTheWrongLength) {
  // Lengths 0, 5, 17, 31 and 33: besides the plainly short ones, these sit right next to the valid
  // 16 and 32.
  for (std::string_view key :
       {std::string_view{}, std::string_view{"short"}, std::string_view{"0123456789abcdef0"},
        kKey.substr(0, 31), std::string_view{"0123456789abcdef0123456789abcdef0"}}) {
    try {
      (void)EncryptString(key, "x");
      ADD_FAILURE() << "accepted a key of " << key.size() << " bytes";
    } catch (const CipherError& error) {
      EXPECT_EQ(error.kind, CipherError::Kind::InvalidKey);
    }
    // This cipher text decrypts under the test key, so the key alone can be the cause of the
    // error.
    EXPECT_EQ(DecryptErrorKind(key, "LyZu9u0Trqjupx09zgxYnA=="), CipherError::Kind::InvalidKey);
  }
}

TEST(PayloadCipher, RejectsBadBase64AsAFormatError) {
  // Strict Base64: nothing is skipped or repaired, not even a line break at the end, and each
  // entry must be reported as Format rather than Decryption.
  const std::string_view bad[] = {
      "LyZu9u0Trqjupx09zgxYnA=",     // length not a multiple of 4
      "LyZu9u0Trqjupx09zgxYn!==",    // outside the alphabet
      "LyZu9u0Trqjupx09zgxY-_==",    // URL-safe letters are not standard Base64
      "LyZu9u0Trqjupx09zgxYnA==\n",  // a line break
      "LyZu9u0T qjupx09zgxYnA==",    // a space
      "LyZu9u0Trqjupx09zgxY=A==",    // padding in the middle
      "LyZu9u0Trqjupx09zgxY====",    // too much padding
      "Ly=u9u0Trqjupx09zgxYnA==",
      "LyZu9u0Trqjupx09zgxYnAéé",  // non-ASCII bytes
  };
  for (std::string_view text : bad) {
    EXPECT_EQ(DecryptErrorKind(kKey, text), CipherError::Kind::Format) << text;
  }
}

TEST(PayloadCipher, RejectsDamagedOrForeignCipherText) {
  // 29 bytes, padded to two blocks. A wrong key is noticed by the padding it leaves behind, which
  // can look valid by chance for some keys; with fixed key and text the outcome is the same on
  // each run.
  const std::string cipherText = EncryptString(kKey, "the accumulated score is 1000");
  EXPECT_EQ(DecryptErrorKind("fedcba9876543210fedcba9876543210", cipherText), CipherError::Kind::Decryption);
  // Empty text passes as Base64 of zero bytes, so it fails one step later, as Decryption and not
  // as Format.
  EXPECT_EQ(DecryptErrorKind(kKey, ""), CipherError::Kind::Decryption);
  EXPECT_EQ(DecryptErrorKind(kKey, "QUJD"), CipherError::Kind::Decryption);  // 3 bytes
  // A whole block whose padding byte is out of range.
  EXPECT_EQ(DecryptErrorKind(kKey, "AAAAAAAAAAAAAAAAAAAAAA=="), CipherError::Kind::Decryption);
}

TEST(PayloadCipher, AByteOrderMarkChoosesTheEncodingAndIsDropped) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // The explicit lengths keep the zero bytes inside the literals. The UTF-32 LE mark begins with
  // the two bytes of the UTF-16 LE mark, so the longer one has to be recognised first. Without a
  // mark the bytes are read as UTF-8.
  const Case cases[] = {
      {"\xEF\xBB\xBF[1]", "[1]"},
      {std::string("\xFF\xFE[\0\x16\x04]\0", 8), "[Ж]"},                 // UTF-16 LE
      {std::string("\xFE\xFF\0[\x04\x16\0]", 8), "[Ж]"},                 // UTF-16 BE
      {std::string("\xFF\xFE\0\0\0\xF6\x01\0", 8), "\xF0\x9F\x98\x80"},  // UTF-32 LE, U+1F600
      {"plain \xD0\x96", "plain Ж"},
      {"bad \xC3(", "bad \xEF\xBF\xBD("},  // malformed UTF-8 becomes U+FFFD
  };
  // Build the cipher text by encrypting raw bytes (EncryptString does not add a mark).
  for (const Case& c : cases) {
    EXPECT_EQ(DecryptString(kKey, EncryptString(kKey, c.bytes)), c.text);
  }
}

}  // namespace
