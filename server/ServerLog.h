#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

// Named values of one log event: {"player", "..."}; never a claim's contact data.
using LogFields = std::vector<std::pair<std::string, std::string>>;

// The server's log: one line per event on standard error, with the UTC time. Plain text by
// default ("TIME LEVEL MESSAGE key=value ..."); as JSON, one object a line with "time",
// "level", "message" and "fields". Player contact data never goes here.
class ServerLog {
 public:
  enum class Format { Text, Json };

  static void Info(std::string_view message, const LogFields& fields = {});
  static void Warning(std::string_view message, const LogFields& fields = {});
  static void Error(std::string_view message, const LogFields& fields = {});
  static void SetFormat(Format format);
  // "text" or "json"; false for anything else.
  static bool SetFormat(std::string_view name);
  // Tests that run the server in-process keep their output clean.
  static void SetQuiet(bool quiet);
  // The line an event is written as (for the tests of the format).
  static std::string Line(std::string_view level, std::string_view message, const LogFields& fields,
                          int64_t unixMs);
};

}  // namespace server
