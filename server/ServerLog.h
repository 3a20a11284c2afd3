#pragma once

#include <string_view>

namespace server {

// The server's log: one line per event on standard error, with the UTC time. Player contact
// data never goes here.
class ServerLog {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    // Tests that run the server in-process keep their output clean.
    static void SetQuiet(bool quiet);
};

}  // namespace server
