#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace server {

class RatingService;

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
    explicit HubMethods(RatingService& rating) : rating_(rating) {}
    InvocationOutcome Invoke(const std::string& target, const nlohmann::json& arguments) const;

private:
    RatingService& rating_;
};

}  // namespace server
