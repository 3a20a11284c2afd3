#pragma once

#include <string_view>

namespace server {

// The operator's web console: plain HTML, CSS and JavaScript from server/console/, built into
// the program, so it is served from a fixed table and no path from a request ever reaches the
// file system.
struct ConsoleFile {
  std::string_view path;  // as requested, e.g. "/admin/console.js"
  std::string_view contentType;
  std::string_view body;
};

// nullptr when `path` is none of the console's files.
const ConsoleFile* FindConsoleFile(std::string_view path);

// The Content-Security-Policy of the console's pages: its own scripts, styles and requests only.
inline constexpr const char* kConsolePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "form-action 'self'; base-uri 'none'; frame-ancestors 'none'";

}  // namespace server
