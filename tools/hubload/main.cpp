// hubload: a load tool for the rating hub on this machine. See `hubload --help`.
#include <cstdlib>
#include <iostream>

#include <nlohmann/json.hpp>

#include "tools/hubload/LoadRun.h"
#include "tools/hubload/Options.h"

// Exit status 2 is kept for a refused command line, so scripts can tell it from a failed run,
// which gives 1.
int main(int argc, char** argv) {
  hubload::CommandLine line;
  try {
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    const char* key = std::getenv("ZUMI_PAYLOAD_KEY");
    line = hubload::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                     key ? std::optional<std::string>(key) : std::nullopt);
  } catch (const hubload::OptionError& e) {
    std::cerr << "hubload: " << e.what() << "\n\n" << hubload::UsageText();
    return 2;
  }
  // Must come before the load: with help asked for, `options` is empty and may not be
  // dereferenced.
  if (line.help) {
    std::cout << hubload::UsageText();
    return 0;
  }
  try {
    const hubload::Report report = hubload::RunLoad(*line.options, &std::cerr);
    if (line.options->json)
      std::cout << hubload::ReportJson(report).dump(2) << "\n";
    else
      hubload::PrintReport(std::cout, report);
    return report.AllWellFormed() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "hubload: " << e.what() << "\n";
    return 1;
  }
}
