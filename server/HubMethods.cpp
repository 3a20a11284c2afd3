#include "server/HubMethods.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <string_view>

#include "server/HubError.h"
#include "server/Metrics.h"
#include "server/RatingService.h"
#include "server/ServerLog.h"

namespace server {
namespace {

using nlohmann::json;

struct Method {
    const char* name;
    std::size_t argumentCount;
    // Returns the result, or a discarded json for a method without one.
    std::function<json(RatingService&, const json& args)> call;
    bool hasResult;
};

// Every method's argument is text; anything else is a binding error, as the usual hub reports.
struct BindingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const std::string& Text(const json& argument) {
    if (!argument.is_string())
        throw BindingError("Error binding arguments. Make sure that the types of the provided values match the "
                           "types of the hub method being invoked.");
    return argument.get_ref<const std::string&>();
}

PlayerText User(const json& args) {
    Text(args[0]);
    return ParsePlayerText(args[0]);
}

template <class F>
Method Returning(const char* name, std::size_t count, F f) {
    return Method{name, count, [f](RatingService& r, const json& a) { return json(f(r, a)); }, true};
}

template <class F>
Method Void(const char* name, std::size_t count, F f) {
    return Method{name, count, [f](RatingService& r, const json& a) { f(r, a); return json(); }, false};
}

const std::vector<Method>& Methods() {
    static const std::vector<Method> methods = {
        Returning("CheckUser", 1, [](RatingService& r, const json& a) { return r.CheckUser(User(a)); }),
        Void("Registration", 1, [](RatingService& r, const json& a) { r.Registration(User(a)); }),
        Returning("GetRating", 1, [](RatingService& r, const json& a) { return r.GetRating(User(a)); }),
        Returning("CountUsers", 0, [](RatingService& r, const json&) { return r.CountUsers(); }),
        Returning("TOPScore", 0, [](RatingService& r, const json&) { return r.TOPScore(); }),
        Returning("GetTop10Scores", 0, [](RatingService& r, const json&) { return r.GetTop10Scores(); }),
        Returning("GetScore", 1, [](RatingService& r, const json& a) { return r.GetScore(User(a)); }),
        Returning("GetAttemps", 1, [](RatingService& r, const json& a) { return r.GetAttemps(User(a)); }),
        Returning("GetTimeForAttempts", 1,
                  [](RatingService& r, const json& a) { return r.GetTimeForAttempts(User(a)); }),
        Returning("GetTime", 0, [](RatingService& r, const json&) { return r.GetTime(); }),
        Returning("CheckWinner", 1, [](RatingService& r, const json& a) { return r.CheckWinner(User(a)); }),
        Returning("GetAccess", 0, [](RatingService& r, const json&) { return r.GetAccess(); }),
        Returning("GetChampionshipStatus", 0, [](RatingService& r, const json&) { return r.GetChampionshipStatus(); }),
        Returning("GetAdsAttemps", 1, [](RatingService& r, const json& a) { return r.GetAdsAttemps(User(a)); }),
        Returning("GetMaxAddsAttempts", 0, [](RatingService& r, const json&) { return r.GetMaxAddsAttempts(); }),
        Void("ReduceAdsAttempt", 1, [](RatingService& r, const json& a) { r.ReduceAdsAttempt(User(a)); }),
        Void("AugmentAttempt", 1, [](RatingService& r, const json& a) { r.AugmentAttempt(User(a)); }),
        Void("ReduceAttempt", 1, [](RatingService& r, const json& a) { r.ReduceAttempt(User(a)); }),
        Void("SetScore", 2, [](RatingService& r, const json& a) {
            const PlayerText user = User(a);
            r.SetScore(user, Text(a[1]));
        }),
        Void("CheckRating", 1, [](RatingService& r, const json& a) { r.CheckRating(User(a)); }),
        Void("SetWinner", 1, [](RatingService& r, const json& a) {
            Text(a[0]);
            r.SetWinner(ParseWinnerText(a[0]));
        }),
    };
    return methods;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

InvocationOutcome Failure(std::string text) {
    InvocationOutcome outcome;
    outcome.ok = false;
    outcome.error = std::move(text);
    return outcome;
}

}  // namespace

std::vector<std::string> HubMethods::Names() {
    std::vector<std::string> names;
    for (const auto& m : Methods()) names.emplace_back(m.name);
    return names;
}

InvocationOutcome HubMethods::Invoke(const std::string& target, const json& arguments) const {
    if (!metrics_) {
        std::size_t index = 0;
        return Run(target, arguments, index);
    }
    const auto start = std::chrono::steady_clock::now();
    std::size_t index = Methods().size();  // "unknown" until found
    InvocationOutcome outcome = Run(target, arguments, index);
    metrics_->RecordCall(index, outcome.ok,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return outcome;
}

InvocationOutcome HubMethods::Run(const std::string& target, const json& arguments, std::size_t& index) const {
    const auto& methods = Methods();
    const auto method = std::find_if(methods.begin(), methods.end(),
                                     [&](const Method& m) { return SameName(m.name, target); });
    if (method == methods.end()) return Failure("Unknown hub method '" + target + "'");
    index = static_cast<std::size_t>(method - methods.begin());
    const std::string name = method->name;
    if (!arguments.is_array() || arguments.size() != method->argumentCount)
        return Failure("Failed to invoke '" + name + "' due to an error on the server. InvalidDataException: "
                       "Invocation provides " + std::to_string(arguments.is_array() ? arguments.size() : 0) +
                       " argument(s) but target expects " + std::to_string(method->argumentCount) + ".");
    try {
        InvocationOutcome outcome;
        outcome.result = method->call(rating_, arguments);
        outcome.hasResult = method->hasResult;
        return outcome;
    } catch (const BindingError& e) {
        return Failure("Failed to invoke '" + name + "' due to an error on the server. InvalidDataException: " +
                       e.what());
    } catch (const HubError& e) {
        return Failure("An unexpected error occurred invoking '" + name + "' on the server. HubException: " +
                       e.what());
    } catch (const std::exception& e) {
        // Details of our own faults stay in the log.
        ServerLog::Error("invoking " + name + " failed: " + e.what());
        return Failure("An unexpected error occurred invoking '" + name + "' on the server.");
    }
}

}  // namespace server
