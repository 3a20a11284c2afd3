/*
 * Orders players by score, matches them by guid and exact type, and leaves the JSON to the wire
 * record's writer.
 */
#include "datamodel/User.h"

#include <typeinfo>

#include "wire/PlayerRecord.h"

namespace ZumiDataModel {

int User::CompareTo(const User& other) const {
  if (other.Score < Score) return 1;
  if (Score < other.Score) return -1;
  return 0;
}

bool User::Equals(const User* obj) const {
  // The null test must come first: typeid on a dereferenced null pointer throws.
  return obj != nullptr && typeid(*obj) == typeid(User) && obj->guid == guid;
}

std::string User::ToJson() const { return wire::PlayerRecordJson({guid, Name, Score, City, Number}); }

}  // namespace ZumiDataModel
