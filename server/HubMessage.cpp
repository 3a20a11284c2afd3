/*
 * Turns the text of one hub message into a HubMessage while the JSON parser walks over it,
 * building json values only for the arguments. ParseHubMessage hands the text to a reader whose
 * callbacks share the nesting depth and the last key seen at the message's own level. A value at
 * depth 1 is a field and is recorded by Top; a deeper one goes to Nested, after being stored if it
 * is a direct element of the arguments.
 */
#include "server/HubMessage.h"

namespace server {
namespace {

using nlohmann::json;
using Kind = HubMessage::Kind;

// nlohmann's SAX interface: called once per token, depth first.
class HubMessageReader {
 public:
  explicit HubMessageReader(HubMessage& message) : m_(message) {}

  bool notAnObject = false;

  bool null() {
    return Value(Kind::Null, [] { return json(); });
  }
  bool boolean(bool v) {
    return Value(Kind::Other, [v] { return json(v); });
  }
  bool number_integer(json::number_integer_t v) {
    return Value(
        Kind::Integer, [v] { return json(v); }, v);
  }
  bool number_unsigned(json::number_unsigned_t v) {
    // As a signed 64-bit value, as the document's get<int64_t>() would give it.
    return Value(
        Kind::Integer, [v] { return json(v); }, static_cast<int64_t>(v));
  }
  bool number_float(json::number_float_t v, const json::string_t&) {
    return Value(Kind::Other, [v] { return json(v); });
  }
  bool string(json::string_t& v) {
    if (depth_ == 0) return NotAnObject();
    if (depth_ == 1) {
      if (key_ == Key::InvocationId)
        m_.invocationId = std::move(v);
      else if (key_ == Key::Target)
        m_.target = std::move(v);
      return Top(Kind::String);
    }
    if (InArguments()) m_.arguments.push_back(std::move(v));
    return Nested();
  }
  bool binary(json::binary_t&) {
    return Value(Kind::Other, [] { return json(); });
  }

  bool start_object(std::size_t) { return Open(false); }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(true); }
  bool end_array() { return Close(); }

  bool key(json::string_t& name) {
    // Keys of nested objects are ignored, so key_ still names the outer field while its contents
    // are read.
    if (depth_ != 1) return true;
    if (name == "type")
      key_ = Key::Type;
    else if (name == "invocationId")
      key_ = Key::InvocationId;
    else if (name == "target")
      key_ = Key::Target;
    else if (name == "arguments")
      key_ = Key::Arguments;
    else if (name == "streamIds")
      key_ = Key::StreamIds;
    else
      key_ = Key::Other;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  enum class Key { Type, InvocationId, Target, Arguments, StreamIds, Other };

  // Relies on Open calling Top before it raises depth_, so the kind is already set when the first
  // element arrives. For the arguments ["a",[1,2]], "a" and the inner array are met at depth 2 and
  // kept, while 1 and 2 are met at depth 3 and are not: the result is ["a",[]].
  bool InArguments() const {
    return depth_ == 2 && key_ == Key::Arguments && m_.argumentsKind == Kind::Array;
  }

  // Takes a callable instead of a json, so that a value is built only when it is an argument.
  template <class Make>
  bool Value(Kind kind, Make make, int64_t integer = 0) {
    if (depth_ == 0) return NotAnObject();
    if (depth_ == 1) {
      if (key_ == Key::Type) m_.type = integer;
      return Top(kind);
    }
    if (InArguments()) m_.arguments.push_back(make());
    return Nested();
  }

  // A value of the message itself, under key_.
  bool Top(Kind kind) {
    switch (key_) {
      case Key::Type:
        m_.typeKind = kind;
        break;
      case Key::InvocationId:
        m_.idKind = kind;
        break;
      case Key::Target:
        m_.targetKind = kind;
        break;
      case Key::Arguments:
        m_.argumentsKind = kind;
        break;
      case Key::StreamIds:
        // A repeated streamIds starts over. Only an element met afterwards, in Nested, sets the
        // flag, so an empty array leaves it false.
        m_.hasStreamIds = false;
        break;
      case Key::Other:
        break;
    }
    return true;
  }

  bool Nested() {
    if (depth_ == 2 && key_ == Key::StreamIds && streamIdsIsArray_) m_.hasStreamIds = true;
    return true;
  }

  bool Open(bool array) {
    if (depth_ == 0 && array) NotAnObject();
    if (depth_ == 1) {
      // A field whose value is an object or an array.
      if (key_ == Key::Arguments) m_.arguments = json::array();
      if (key_ == Key::StreamIds) streamIdsIsArray_ = array;
      Top(array ? Kind::Array : Kind::Other);
    } else if (depth_ >= 2) {
      if (InArguments()) m_.arguments.push_back(array ? json::array() : json::object());
      Nested();
    }
    ++depth_;
    return true;
  }

  bool Close() {
    --depth_;
    return true;
  }

  // Valid JSON that is no object: read on, since broken JSON later on says more.
  bool NotAnObject() {
    notAnObject = true;
    return true;
  }

  HubMessage& m_;
  // Containers open at the moment: 0 outside the root, 1 among the message's fields, 2 directly
  // inside a field's value.
  int depth_ = 0;
  Key key_ = Key::Other;
  bool streamIdsIsArray_ = false;
};

}  // namespace

HubMessageParse ParseHubMessage(std::string_view record, HubMessage& message) {
  HubMessageReader reader(message);
  // Broken text wins over a wrong root: "[1," sets notAnObject but then fails to parse, and the
  // answer is NotJson. The message may be partly filled by then.
  if (!json::sax_parse(record.begin(), record.end(), &reader)) return HubMessageParse::NotJson;
  return reader.notAnObject ? HubMessageParse::NotAnObject : HubMessageParse::Ok;
}

}  // namespace server
