#pragma once
// The player record sent to the rating server as JSON text.

#include <optional>
#include <string>

namespace ZumiDataModel {

class User {
 public:
  User() = default;
  User(const User&) = default;
  User& operator=(const User&) = default;
  User(User&&) = default;
  User& operator=(User&&) = default;
  virtual ~User() = default;  // polymorphic, so Equals can tell a derived record apart

  std::optional<std::string> guid;
  std::optional<std::string> Name;
  float Score = 0.0f;
  std::optional<std::string> City;
  std::optional<std::string> Number;

  // By score, ascending: 1 when other's score is lower, -1 when it is higher,
  // 0 otherwise (equal scores, or a NaN on either side).
  int CompareTo(const User& other) const;

  // True when obj is a User itself (not a derived type) with the same guid,
  // compared exactly; two absent identifiers are equal. A null obj is not equal.
  bool Equals(const User* obj) const;
  bool Equals(const User& obj) const { return Equals(&obj); }
  friend bool operator==(const User& a, const User& b) { return a.Equals(b); }

  // {"guid":...,"Name":...,"Score":...,"City":...,"Number":...} with no whitespace;
  // absent strings are null, Score always has a decimal point or an exponent (120.0).
  // Written by wire::PlayerRecordJson, the one writer of the record.
  std::string ToJson() const;

 private:
  // Carried by the record for the server's side; this client never sets or reads them.
  [[maybe_unused]] int Rating = 0;
  [[maybe_unused]] int time = 0;
  [[maybe_unused]] int Attempts = 0;
};

}  // namespace ZumiDataModel
