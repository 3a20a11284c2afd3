#pragma once
// Hands a web address to the desktop (xdg-open), as one argument, without a shell.

#include <string>

namespace app {

// Only http and https addresses are opened; others are refused (false). Returns at
// once: the browser is started in the background.
bool OpenInBrowser(const std::string& url);
bool IsWebAddress(const std::string& url);

}  // namespace app
