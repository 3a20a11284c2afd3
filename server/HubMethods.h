#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace server {

class RatingService;
class Metrics;

// The outcome of one invocation: a result (null for a method without one) or an error text.
struct InvocationOutcome {
  bool ok = true;
  bool hasResult = false;
  nlohmann::json result;
  std::string error;
};

// The hub's 21 methods: checks the argument count and types, calls the rules and turns the
// answer into its JSON type (32-bit int, 32-bit unsigned, float, bool, string, float array).
// Method names match without regard to case, as hub servers usually do.
class HubMethods {
 public:
  // The outcome of a call that completes later; called once, on the rules' writer thread.
  using Deferred = std::function<void(InvocationOutcome)>;

  // `metrics`, when given, counts every call by method and outcome, with its time.
  explicit HubMethods(RatingService& rating, Metrics* metrics = nullptr)
      : rating_(rating), metrics_(metrics) {}
  // A read, and every refusal, completes at once: the outcome is returned. A change completes
  // once its write is on disk: nullopt is returned and `later` gets the outcome (unless the
  // write was stored before this returned: then the outcome is returned and `later` unused).
  std::optional<InvocationOutcome> Invoke(const std::string& target, const nlohmann::json& arguments,
                                          Deferred later) const;
  // The same, waiting for a change's write.
  InvocationOutcome Invoke(const std::string& target, const nlohmann::json& arguments) const;

  // The methods' names, in the order Metrics counts them.
  static std::vector<std::string> Names();

 private:
  struct Call;
  std::optional<InvocationOutcome> Run(const std::string& target, const nlohmann::json& arguments,
                                       const std::shared_ptr<Call>& call) const;

  RatingService& rating_;
  Metrics* metrics_;
};

}  // namespace server
