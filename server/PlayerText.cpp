/*
 * Reads the player record and the winner form, which arrive as JSON text inside a JSON string. A
 * SAX reader notes the kind and value of a few named top-level fields while the parser runs over
 * the text; the checks afterwards turn these into the result or throw HubError with a message for
 * the player. The names are given to the reader in a fixed order, and the parse functions fetch
 * the fields by that same index.
 */
#include "server/PlayerText.h"

#include <array>
#include <cmath>
#include <initializer_list>

#include <nlohmann/json.hpp>

#include "server/HubError.h"

namespace server {
namespace {

using nlohmann::json;

// One field of a record as found: its kind, and its value where it is text or a number.
struct Field {
  // Missing means the key never came, Null that it came as null; Other covers booleans, objects
  // and arrays.
  enum class Kind { Missing, Null, String, Number, Other } kind = Kind::Missing;
  std::string text;
  double number = 0.0;
};

// The record's fields, read in one pass over its text (nlohmann's SAX interface) with no
// document built. Of a field given twice the last one counts, as in a parsed document.
class RecordReader {
 public:
  // Keeps the pointers, not copies, so the names must outlive the reader, as string literals do.
  // The list may hold at most kMaxFields names.
  explicit RecordReader(std::initializer_list<const char*> names) {
    for (const char* name : names) names_[count_++] = name;
  }

  // Set when the outermost value is an array or a plain value; Read checks it once the parse has
  // succeeded.
  bool notAnObject = false;
  const Field& operator[](std::size_t i) const { return fields_[i]; }

  bool null() { return Value(Field::Kind::Null); }
  bool boolean(bool) { return Value(Field::Kind::Other); }
  bool number_integer(json::number_integer_t v) { return Number(static_cast<double>(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return Number(static_cast<double>(v)); }
  bool number_float(json::number_float_t v, const json::string_t&) { return Number(v); }
  // The text is moved out of the parser's buffer, which the SAX interface allows, and only for a
  // wanted field.
  bool string(json::string_t& v) {
    if (Field* f = Current()) {
      f->kind = Field::Kind::String;
      f->text = std::move(v);
    }
    return Value(Field::Kind::String);
  }
  bool binary(json::binary_t&) { return Value(Field::Kind::Other); }
  bool start_object(std::size_t) { return Open(); }
  bool start_array(std::size_t) {
    if (depth_ == 0) notAnObject = true;
    return Open();
  }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  // Keys of nested objects are ignored, so in {"Name":{"guid":"x"}} the inner guid does not count
  // as the record's. An unknown key sets current_ to count_, which makes Current return null for
  // its value.
  bool key(json::string_t& name) {
    if (depth_ != 1) return true;
    current_ = count_;
    for (std::size_t i = 0; i < count_; ++i)
      if (name == names_[i]) current_ = i;
    return true;
  }
  // Returning false stops the parse and makes sax_parse return false, so Read can answer with its
  // own message.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  // The wanted field that the next value belongs to, or null outside the top level of the record
  // and after an unknown key.
  Field* Current() { return depth_ == 1 && current_ < count_ ? &fields_[current_] : nullptr; }

  bool Number(double v) {
    if (Field* f = Current()) f->number = v;
    return Value(Field::Kind::Number);
  }
  // Only the kind is overwritten, so after "Name":"a","Name":null the old text is still there;
  // callers must check the kind before using text or number.
  bool Value(Field::Kind kind) {
    if (depth_ == 0) notAnObject = true;
    if (Field* f = Current()) f->kind = kind;
    return true;
  }
  // The kind is set before the depth grows: the container itself is the field's value, and what
  // lies inside must not touch the field.
  bool Open() {
    if (Field* f = Current()) f->kind = Field::Kind::Other;
    ++depth_;
    return true;
  }
  bool Close() {
    --depth_;
    return true;
  }

  static constexpr std::size_t kMaxFields = 5;
  std::array<const char*, kMaxFields> names_{};
  std::array<Field, kMaxFields> fields_{};
  std::size_t count_ = 0;
  std::size_t current_ = 0;
  int depth_ = 0;
};

// Fills the reader or throws. An argument that is a JSON object rather than a string holding one
// is refused as well.
void Read(const json& argument, const char* what, RecordReader& reader) {
  if (!argument.is_string()) throw HubError(std::string("The ") + what + " must be passed as JSON text.");
  const auto& text = argument.get_ref<const std::string&>();
  // Bad syntax, or a number beyond a double's range.
  if (!json::sax_parse(text.begin(), text.end(), &reader))
    throw HubError(std::string("The ") + what + " is not valid JSON.");
  if (reader.notAnObject) throw HubError(std::string("The ") + what + " is not a JSON object.");
}

std::string Guid(const Field& field, const char* what) {
  if (field.kind == Field::Kind::Missing || field.kind == Field::Kind::Null)
    throw HubError(std::string("The ") + what + " has no guid.");
  if (field.kind != Field::Kind::String)
    throw HubError(std::string("The ") + what + "'s guid must be a string.");
  const auto& guid = field.text;
  if (guid.empty()) throw HubError(std::string("The ") + what + "'s guid is empty.");
  // The length is counted in bytes, not characters.
  if (guid.size() > MaxGuidLength) throw HubError(std::string("The ") + what + "'s guid is too long.");
  // The byte is taken as unsigned because a signed char would make UTF-8 bytes from 0x80 up
  // negative, and the test below 0x20 would refuse them.
  for (const unsigned char c : guid)
    if (c < 0x20 || c == 0x7f) throw HubError(std::string("The ") + what + "'s guid has control characters.");
  return guid;
}

// Missing and null both give nullopt, while an empty string is a value and is returned as such.
std::optional<std::string> OptionalString(const Field& field, const char* key, const char* what) {
  if (field.kind == Field::Kind::Missing || field.kind == Field::Kind::Null) return std::nullopt;
  if (field.kind != Field::Kind::String)
    throw HubError(std::string("The ") + what + "'s " + key + " must be a string or null.");
  return field.text;
}

}  // namespace

PlayerText ParsePlayerText(const json& argument) {
  constexpr const char* what = "player record";
  // The order here fixes the indexes used below: reader[4] is Score.
  RecordReader reader({"guid", "Name", "City", "Number", "Score"});
  Read(argument, what, reader);
  PlayerText player;
  player.guid = Guid(reader[0], what);
  player.name = OptionalString(reader[1], "Name", what);
  player.city = OptionalString(reader[2], "City", what);
  player.number = OptionalString(reader[3], "Number", what);
  // A missing or null score stays 0. The number is taken as sent, so fractions and negative values
  // pass through to the caller.
  if (const Field& score = reader[4]; score.kind != Field::Kind::Missing && score.kind != Field::Kind::Null) {
    if (score.kind != Field::Kind::Number) throw HubError("The player record's Score must be a number.");
    player.score = score.number;
  }
  return player;
}

WinnerText ParseWinnerText(const json& argument) {
  constexpr const char* what = "winner form";
  RecordReader reader({"guid", "Name", "City", "Number"});
  Read(argument, what, reader);
  WinnerText winner;
  winner.guid = Guid(reader[0], what);
  // Refuses a field that is missing or null; an empty string is let through.
  auto required = [&](std::size_t i, const char* key) {
    auto value = OptionalString(reader[i], key, what);
    if (!value) throw HubError(std::string("The winner form has no ") + key + ".");
    return *value;
  };
  winner.name = required(1, "Name");
  winner.city = required(2, "City");
  winner.number = required(3, "Number");
  return winner;
}

}  // namespace server
