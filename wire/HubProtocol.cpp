/*
 * Wraps outgoing JSON in the hub's framing and cuts received text back into records, the caller's
 * buffer carrying an unfinished one between reads.
 */
#include "wire/HubProtocol.h"

namespace wire {

std::vector<std::string> SplitRecords(std::string& buffer) {
  std::vector<std::string> records;
  std::size_t start = 0;
  for (std::size_t end = buffer.find(RecordSeparator); end != std::string::npos;
       end = buffer.find(RecordSeparator, start)) {
    records.emplace_back(buffer, start, end - start);
    start = end + 1;
  }
  // With "ab", a separator and "c" buffered, start is 3 and "c" stays.
  buffer.erase(0, start);
  return records;
}

std::string Frame(const nlohmann::json& message) {
  std::string text = message.dump();
  text.push_back(RecordSeparator);
  return text;
}

std::string HandshakeRequest() { return Frame({{"protocol", "json"}, {"version", 1}}); }

}  // namespace wire
