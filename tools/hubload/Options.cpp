/*
 * Turns the command line into a checked Options value, or into a request for help.
 * ParseCommandLine walks the arguments once, passes the numeric values through WholeNumber or
 * Seconds, and only afterwards makes the checks that need several options together. The payload
 * key is settled last, because whether one is required depends on the finished mix. Problems found
 * here surface as OptionError with a text meant for the user.
 */
#include "tools/hubload/Options.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "wire/PayloadCipher.h"

namespace hubload {
namespace {

// Checks the characters before converting, so a sign, a space or a unit is refused: "-5" and "10k"
// both throw, while "007" reads as 7. The limit of 12 characters keeps std::stoll from
// overflowing, so only the range is left to test. An option whose ceiling has more than 12 digits
// would need that limit raised.
int64_t WholeNumber(const std::string& option, const std::string& text, int64_t low, int64_t high) {
  const bool digits = !text.empty() && text.size() <= 12 &&
                      std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
  if (!digits) throw OptionError(option + " wants a whole number; got '" + text + "'");
  const int64_t value = std::stoll(text);
  if (value < low || value > high)
    throw OptionError(option + " must be from " + std::to_string(low) + " to " + std::to_string(high));
  return value;
}

// Accepts what std::stod reads, provided it uses up the whole text: "2.5" passes, but "10s" stops
// after 2 of 3 characters and is refused.
double Seconds(const std::string& option, const std::string& text, double low, double high) {
  std::size_t used = 0;
  double value = 0;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
    // Text that is no number, or one too large for a double, ends up in the same message as a
    // value out of range.
    used = 0;
  }
  // The range test is written as a negated "inside" so that NaN, which std::stod accepts as "nan"
  // and which fails both comparisons, is refused too.
  if (used == 0 || used != text.size() || !(value >= low && value <= high)) {
    std::ostringstream message;
    message << option << " wants seconds from " << low << " to " << high << "; got '" << text << "'";
    throw OptionError(message.str());
  }
  return value;
}

std::string KeyFromSettings(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw OptionError("cannot read the settings file " + file);
  nlohmann::json settings;
  try {
    settings = nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception&) {
    throw OptionError("the settings file " + file + " is not valid JSON");
  }
  // On JSON that is not an object, such as a top-level array, find returns end(), so this reports
  // a missing payloadKey instead of failing.
  const auto key = settings.find("payloadKey");
  if (key == settings.end() || !key->is_string())
    throw OptionError("the settings file " + file + " has no payloadKey");
  return key->get<std::string>();
}

}  // namespace

// The defaults and ceilings below are plain text. A change to a default in Options, to the Mix
// constructor or to a kMax constant has to be repeated here by hand.
const char* UsageText() {
  return "usage: hubload [options] http://127.0.0.1:PORT/hello\n"
         "\n"
         "Opens hub connections to a rating server on this machine, registers players, then\n"
         "invokes a mix of the game's methods and prints throughput and latency percentiles.\n"
         "Only loopback targets are accepted (127.0.0.0/8, [::1], localhost).\n"
         "\n"
         "  --connections N  hub connections (default 10, at most 2000)\n"
         "  --players N      players, shared out over the connections (default: one per\n"
         "                   connection; at least --connections, at most 1000000)\n"
         "  --requests N     stop after this many invocations (default 10000, at most 10000000)\n"
         "  --duration S     stop after this many seconds (default 10, at most 3600)\n"
         "  --mix LIST       method weights (default GetRating=30,GetAttemps=20,CountUsers=10,\n"
         "                   TOPScore=10,GetTop10Scores=10,SetScore=20)\n"
         "  --pipeline N     invocations in flight on each connection (default 1, at most 64)\n"
         "  --threads N      client I/O threads (default 2, at most 64)\n"
         "  --timeout S      give up when nothing arrives for this long (default 10)\n"
         "  --settings FILE  read the payload key from the server's settings file\n"
         "                   (ZUMI_PAYLOAD_KEY in the environment takes precedence)\n"
         "  --player-seed N  names the players; the same seed plays the same players again\n"
         "                   (default: new players every run)\n"
         "  --seed N         seed of the request mix (default 1)\n"
         "  --json           print the report as one JSON object\n"
         "  --help           this text\n"
         "\n"
         "Exit status: 0 when every invocation got a well-formed completion without error,\n"
         "1 when not, 2 for a bad command line.\n";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             std::optional<std::string> environmentKey) {
  CommandLine line;
  Options options;
  std::optional<std::string> url;
  std::optional<std::string> settingsFile;
  bool playerSeedGiven = false;

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Takes the next argument and moves the loop past it, whatever it looks like: "--settings
    // --json" names a file called "--json". `argument` is a reference to the option's own element,
    // so messages still name the option after `i` has moved.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw OptionError(argument + " needs a value");
      return arguments[++i];
    };
    if (argument == "--help" || argument == "-h") {
      // Returns with `options` unset and the rest of the line unread. A mistake before --help
      // still throws, one after it goes unnoticed.
      line.help = true;
      return line;
    } else if (argument == "--connections") {
      options.connections = static_cast<int>(WholeNumber(argument, value(), 1, kMaxConnections));
    } else if (argument == "--players") {
      options.players = WholeNumber(argument, value(), 1, kMaxPlayers);
    } else if (argument == "--requests") {
      options.maxRequests = WholeNumber(argument, value(), 1, kMaxRequests);
    } else if (argument == "--duration") {
      options.durationSeconds = Seconds(argument, value(), 0.01, kMaxDurationSeconds);
    } else if (argument == "--mix") {
      options.mix = Mix::Parse(value());
    } else if (argument == "--pipeline") {
      options.pipeline = static_cast<int>(WholeNumber(argument, value(), 1, kMaxPipeline));
    } else if (argument == "--threads") {
      options.threads = static_cast<int>(WholeNumber(argument, value(), 1, kMaxThreads));
    } else if (argument == "--timeout") {
      options.timeoutSeconds = Seconds(argument, value(), 0.1, 600);
    } else if (argument == "--settings") {
      settingsFile = value();
    } else if (argument == "--player-seed") {
      options.playerTag = static_cast<uint32_t>(WholeNumber(argument, value(), 0, 0xffffffffLL));
      // A flag of its own, because 0 is a valid seed and could not also mean "not given".
      playerSeedGiven = true;
    } else if (argument == "--seed") {
      // The ceiling is the largest number of 12 digits, the longest text WholeNumber takes.
      options.seed = static_cast<uint64_t>(WholeNumber(argument, value(), 0, 999999999999LL));
    } else if (argument == "--json") {
      options.json = true;
    } else if (argument.rfind('-', 0) == 0) {
      throw OptionError("unknown option " + argument);
    } else if (url) {
      throw OptionError("give one target URL; got '" + *url + "' and '" + argument + "'");
    } else {
      url = argument;
    }
  }
  if (!url) throw OptionError("no target: give the hub URL, like http://127.0.0.1:5000/hello");
  options.target = ParseLoopbackTarget(*url);
  // Checked after the loop since the two options may come in either order. Zero players means the
  // option was absent, as --players itself starts at 1: "--connections 20" alone gives 20 players,
  // while "--connections 20 --players 5" is refused.
  if (options.players > 0 && options.players < options.connections)
    throw OptionError("--players must be at least --connections: every connection plays players of its own");
  if (!playerSeedGiven) options.playerTag = static_cast<uint32_t>(std::random_device{}());

  // An empty environment variable counts as unset. When the variable does hold a key, the settings
  // file is not even opened, so a wrong path goes unreported.
  if (environmentKey && !environmentKey->empty())
    options.payloadKey = *environmentKey;
  else if (settingsFile)
    options.payloadKey = KeyFromSettings(*settingsFile);
  // The default mix gives SetScore a weight of 20, so a run without --mix needs a key; "--mix
  // GetRating=1" does not.
  if (options.mix.Uses(Method::SetScore) && options.payloadKey.empty())
    throw OptionError(
        "SetScore needs the server's payload key: set ZUMI_PAYLOAD_KEY or give --settings FILE");
  if (!options.payloadKey.empty()) {
    // A trial encryption whose result is dropped: a key the cipher rejects is reported as a
    // command line error before any load starts. It runs for a mix without SetScore as well.
    try {
      (void)wire::EncryptString(options.payloadKey, "");
    } catch (const wire::CipherError&) {
      throw OptionError("the payload key is not a valid key (32 characters for the game's AES-256)");
    }
  }
  // Set only once all checks have passed, so a caller that finds `options` filled may run it as it
  // is.
  line.options = options;
  return line;
}

}  // namespace hubload
