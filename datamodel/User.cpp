#include "datamodel/User.h"

#include "datamodel/JsonText.h"

#include <typeinfo>

namespace ZumiDataModel {
namespace {

void AppendKey(std::string& out, std::string_view key) {
  AppendJsonString(out, key);
  out += ':';
}

void AppendOptional(std::string& out, const std::optional<std::string>& value) {
  if (value) {
    AppendJsonString(out, *value);
  } else {
    out += "null";
  }
}

}  // namespace

int User::CompareTo(const User& other) const {
  if (other.Score < Score) return 1;
  if (Score < other.Score) return -1;
  return 0;
}

bool User::Equals(const User* obj) const {
  return obj != nullptr && typeid(*obj) == typeid(User) && obj->guid == guid;
}

std::string User::ToJson() const {
  std::string out = "{";
  AppendKey(out, "guid");
  AppendOptional(out, guid);
  out += ',';
  AppendKey(out, "Name");
  AppendOptional(out, Name);
  out += ',';
  AppendKey(out, "Score");
  AppendJsonFloat(out, Score);
  out += ',';
  AppendKey(out, "City");
  AppendOptional(out, City);
  out += ',';
  AppendKey(out, "Number");
  AppendOptional(out, Number);
  out += '}';
  return out;
}

std::string WinnerJson(std::string_view guid, std::string_view name, std::string_view city,
                       std::string_view number) {
  std::string out = "{";
  AppendKey(out, "guid");
  AppendJsonString(out, guid);
  out += ',';
  AppendKey(out, "Name");
  AppendJsonString(out, name);
  out += ',';
  AppendKey(out, "City");
  AppendJsonString(out, city);
  out += ',';
  AppendKey(out, "Number");
  AppendJsonString(out, number);
  out += '}';
  return out;
}

}  // namespace ZumiDataModel
