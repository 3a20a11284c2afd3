/*
 * Turns sequences of explorer steps into text and back, and draws random ones from a seed. Both
 * directions of the text form read the same table, kOps, so a word and its count of numbers are
 * set in one place. Generate leaves at zero the numbers that an op does not print, so what it
 * draws survives ToText and FromText unchanged. Nothing here runs a step.
 */
#include "tests/explorer/Sequence.h"

#include <array>
#include <charconv>
#include <random>
#include <sstream>

namespace explorer {
namespace {

struct OpInfo {
  Op op;
  const char* word;
  int numbers;  // how many numbers follow the word
};

// Rows are found by op or by word, so their order is free, except that the first is InfoOf's
// fallback. A new Op needs a row here, or ToText would print it as "tap" with two numbers.
constexpr std::array kOps = {
    OpInfo{Op::Tap, "tap", 2},
    OpInfo{Op::Control, "control", 1},
    OpInfo{Op::Double, "double", 1},
    OpInfo{Op::Answer, "answer", 1},
    OpInfo{Op::Wait, "wait", 1},
    OpInfo{Op::Fps, "fps", 1},
    OpInfo{Op::Long, "long", 1},
    OpInfo{Op::Pause, "pause", 1},
    OpInfo{Op::Lang, "lang", 1},
    OpInfo{Op::Video, "video", 0},
    OpInfo{Op::RestartHome, "restart-home", 1},
    OpInfo{Op::Relaunch, "relaunch", 0},
    OpInfo{Op::Slow, "slow", 2},
    OpInfo{Op::Refuse, "refuse", 1},
    OpInfo{Op::Lose, "lose", 0},
    OpInfo{Op::Drop, "drop", 0},
    OpInfo{Op::Gone, "gone", 1},
    OpInfo{Op::PeriodEnd, "period-end", 0},
    OpInfo{Op::TournamentEnd, "tournament-end", 0},
    OpInfo{Op::Jump, "jump", 1},
    OpInfo{Op::Skew, "skew", 1},
};

const OpInfo& InfoOf(Op op) {
  for (const auto& info : kOps) {
    if (info.op == op) return info;
  }
  return kOps[0];
}

// Text of nothing but blanks gives an empty string, which FromText takes as a part to skip.
std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

// Prints only as many numbers as the table gives the op: Slow with a = 2 and b = 1500 becomes ";
// slow 2 1500", while a value left in a Drop step is lost.
std::string ToText(const Sequence& sequence) {
  std::ostringstream out;
  out << (sequence.firstLaunch ? "first" : "later");
  for (const Step& step : sequence.steps) {
    const OpInfo& info = InfoOf(step.op);
    out << "; " << info.word;
    if (info.numbers >= 1) out << ' ' << step.a;
    if (info.numbers >= 2) out << ' ' << step.b;
  }
  return out.str();
}

// Cuts the text at semicolons and stops at the first bad part, so a caller gets the whole sequence
// or none. Empty parts are skipped: "later;; wait 5;" has one step.
std::optional<Sequence> FromText(std::string_view text, std::string* error) {
  auto fail = [error](std::string why) -> std::optional<Sequence> {
    if (error != nullptr) *error = std::move(why);
    return std::nullopt;
  };
  Sequence sequence;
  bool first = true;
  std::size_t start = 0;
  // A start equal to the size is let in for empty text and for text ending in a semicolon; both
  // then give an empty last part and break.
  while (start <= text.size()) {
    // find gives npos, the largest value, when no semicolon is left, and min turns that into the
    // end of the text.
    const std::size_t end = std::min(text.find(';', start), text.size());
    const std::string part = Trim(text.substr(start, end - start));
    start = end + 1;
    if (part.empty()) {
      if (end == text.size()) break;
      continue;
    }
    std::istringstream words(part);
    std::string word;
    words >> word;
    if (first) {
      first = false;
      if (word != "first" && word != "later") return fail("a sequence starts with \"first\" or \"later\"");
      sequence.firstLaunch = word == "first";
      continue;
    }
    const OpInfo* info = nullptr;
    for (const auto& candidate : kOps) {
      if (word == candidate.word) info = &candidate;
    }
    if (info == nullptr) return fail("unknown step \"" + word + "\"");
    Step step{info->op};
    // Two slots bound the table: a row with more than two numbers would write past them.
    int* slots[] = {&step.a, &step.b};
    for (int i = 0; i < info->numbers; ++i) {
      std::string number;
      if (!(words >> number))
        return fail("\"" + word + "\" needs " + std::to_string(info->numbers) + " numbers");
      const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), *slots[i]);
      // from_chars takes a minus sign, which skew needs, and stops at the first character that
      // does not fit. Checking ptr refuses "12x", and ec refuses a value too large for int.
      if (ec != std::errc() || ptr != number.data() + number.size()) return fail("not a number: " + number);
    }
    std::string extra;
    if (words >> extra) return fail("too much after \"" + word + "\"");
    sequence.steps.push_back(step);
    if (end == text.size()) break;
  }
  // Still true only when no part held a word; "later" alone passes as a sequence without steps.
  if (first) return fail("empty sequence");
  return sequence;
}

// Every draw comes from one engine in a fixed order, so adding, removing or moving a draw changes
// what existing seeds give. The standard leaves the distributions' algorithms to the library, so
// another standard library may give another sequence for the same seed; the text form does not
// depend on that.
Sequence Generate(std::uint64_t seed) {
  std::mt19937_64 random(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull);
  auto uniform = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  auto chance = [&random](double p) { return std::bernoulli_distribution(p)(random); };

  // Weights of the steps, in per mille.
  struct Weighted {
    Op op;
    int weight;
  };
  // Skew has no weight because it is drawn at most once, before the other steps.
  static constexpr std::array kWeights = {
      Weighted{Op::Control, 260},     Weighted{Op::Wait, 200},       Weighted{Op::Answer, 120},
      Weighted{Op::Tap, 55},          Weighted{Op::Double, 50},      Weighted{Op::Fps, 35},
      Weighted{Op::Long, 25},         Weighted{Op::Pause, 30},       Weighted{Op::Lang, 20},
      Weighted{Op::Video, 20},        Weighted{Op::RestartHome, 30}, Weighted{Op::Relaunch, 15},
      Weighted{Op::Slow, 30},         Weighted{Op::Refuse, 20},      Weighted{Op::Lose, 15},
      Weighted{Op::Drop, 20},         Weighted{Op::Gone, 15},        Weighted{Op::PeriodEnd, 15},
      Weighted{Op::TournamentEnd, 5}, Weighted{Op::Jump, 10},
  };
  // Picks are drawn below the real sum, 990 here, so a weight can change without balancing the
  // others.
  int total = 0;
  for (const auto& w : kWeights) total += w.weight;

  Sequence sequence;
  sequence.firstLaunch = chance(0.3);
  // One phone in ten has its clock set off, for the whole session.
  if (chance(0.1)) sequence.steps.push_back({Op::Skew, (chance(0.5) ? -1 : 1) * uniform(1, 120) * 60'000});
  const int length = uniform(6, 36);
  for (int i = 0; i < length; ++i) {
    // Walks the weights, taking off the ones passed: a pick of 300 is past Control's 260, leaves
    // 40, and falls within Wait's 200. The pick is below the total, so the walk always ends on a
    // row.
    int pick = uniform(0, total - 1);
    Op op = kWeights[0].op;
    for (const auto& w : kWeights) {
      if (pick < w.weight) {
        op = w.op;
        break;
      }
      pick -= w.weight;
    }
    Step step{op};
    switch (op) {
      case Op::Tap:
        step.a = uniform(0, 1079), step.b = uniform(0, 1919);
        break;
      case Op::Control:
      case Op::Double:
        step.a = uniform(0, 63);
        break;
      case Op::Answer:
        step.a = chance(0.8) ? 1 : 0;
        break;
      case Op::Wait:
        step.a = chance(0.5) ? uniform(20, 600) : uniform(600, 4000);
        break;
      case Op::Fps: {
        // 60 stands twice to double its odds among the listed rates.
        static constexpr std::array kRates = {20, 30, 45, 60, 60, 90, 120, 144};
        step.a =
            chance(0.8) ? kRates[static_cast<std::size_t>(uniform(0, kRates.size() - 1))] : uniform(20, 144);
        break;
      }
      case Op::Long:
        step.a = uniform(100, 1500);
        break;
      case Op::Pause:
        step.a = uniform(50, 5000);
        break;
      case Op::Lang:
        step.a = chance(0.5) ? 1 : 0;
        break;
      case Op::RestartHome:
        step.a = uniform(0, 40);
        break;
      case Op::Slow:
        step.a = uniform(1, 6), step.b = chance(0.6) ? uniform(100, 1500) : uniform(1500, 8000);
        break;
      case Op::Refuse:
        step.a = uniform(1, 3);
        break;
      case Op::Gone:
        step.a = uniform(500, 15000);
        break;
      case Op::Jump:
        // Whole minutes, up to 90. As World's periods last an hour, one jump can pass two ends:
        // from minute 40 it lands on minute 130.
        step.a = uniform(1, 90) * 60'000;
        break;
      default:
        break;
    }
    sequence.steps.push_back(step);
  }
  return sequence;
}

}  // namespace explorer
