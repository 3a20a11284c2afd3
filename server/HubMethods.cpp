/*
 * Runs a hub call by name: finds the name in a fixed table, checks the arguments, calls
 * RatingService and turns its answer or exception into an InvocationOutcome. Reads and refusals
 * are returned straight away. A change is given a callback, and its outcome is settled between the
 * calling thread and the one that completes the write, through a shared Call whose flag tells each
 * side whether the other was there first. A method's position in the table is also its index in
 * Metrics, so reordering the table changes what Names returns and which slot a call is counted in.
 */
#include "server/HubMethods.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string_view>

#include "server/HubError.h"
#include "server/Metrics.h"
#include "server/Store.h"
#include "server/RatingService.h"
#include "server/ServerLog.h"

namespace server {
namespace {

using nlohmann::json;

using Written = RatingService::Written;

// One row of the table. The callables index args without looking at its size, because Run has
// already compared it with argumentCount; a row with too low a count would read past the array.
struct Method {
  const char* name;
  std::size_t argumentCount;
  // Returns the result, or a discarded json for a method without one. A change passes `done`
  // on to the rules, which call it once its write is on disk.
  std::function<json(RatingService&, const json& args, Written done)> call;
  bool hasResult;
  bool changes;
};

// Every method's argument is text; anything else is a binding error, as the usual hub reports.
struct BindingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The reference points into the argument itself, so it is valid only as long as the json that
// holds it.
const std::string& Text(const json& argument) {
  if (!argument.is_string())
    throw BindingError(
        "Error binding arguments. Make sure that the types of the provided values match the "
        "types of the hub method being invoked.");
  return argument.get_ref<const std::string&>();
}

PlayerText User(const json& args) {
  Text(args[0]);
  return ParsePlayerText(args[0]);
}

// A read is finished when f returns, so the callback is ignored. The JSON type of the result
// follows the C++ type f returns.
template <class F>
Method Returning(const char* name, std::size_t count, F f) {
  return Method{name, count, [f](RatingService& r, const json& a, const Written&) { return json(f(r, a)); },
                true, false};
}

template <class F>
Method Void(const char* name, std::size_t count, F f) {
  return Method{name, count,
                [f](RatingService& r, const json& a, const Written&) {
                  f(r, a);
                  return json();
                },
                false, false};
}

// f passes the callback on. The empty json returned here is dropped by Run, since a change's
// outcome is the one kept in Call.
template <class F>
Method Changing(const char* name, std::size_t count, F f) {
  return Method{name, count,
                [f](RatingService& r, const json& a, Written done) {
                  f(r, a, std::move(done));
                  return json();
                },
                false, true};
}

const std::vector<Method>& Methods() {
  // Built on first use, which the language guards against several threads at once, and constant
  // afterwards, so lookups take no lock.
  static const std::vector<Method> methods = {
      Returning("CheckUser", 1, [](RatingService& r, const json& a) { return r.CheckUser(User(a)); }),
      Changing("Registration", 1,
               [](RatingService& r, const json& a, Written d) { r.Registration(User(a), std::move(d)); }),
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
      Returning("GetChampionshipStatus", 0,
                [](RatingService& r, const json&) { return r.GetChampionshipStatus(); }),
      Returning("GetAdsAttemps", 1, [](RatingService& r, const json& a) { return r.GetAdsAttemps(User(a)); }),
      Returning("GetMaxAddsAttempts", 0,
                [](RatingService& r, const json&) { return r.GetMaxAddsAttempts(); }),
      Changing("ReduceAdsAttempt", 1,
               [](RatingService& r, const json& a, Written d) { r.ReduceAdsAttempt(User(a), std::move(d)); }),
      Changing("AugmentAttempt", 1,
               [](RatingService& r, const json& a, Written d) { r.AugmentAttempt(User(a), std::move(d)); }),
      Changing("ReduceAttempt", 1,
               [](RatingService& r, const json& a, Written d) { r.ReduceAttempt(User(a), std::move(d)); }),
      Changing("SetScore", 2,
               [](RatingService& r, const json& a, Written d) {
                 // A statement of its own, because the order in which function arguments are
                 // evaluated is not fixed: this way the player is checked before the score.
                 const PlayerText user = User(a);
                 r.SetScore(user, Text(a[1]), std::move(d));
               }),
      Void("CheckRating", 1, [](RatingService& r, const json& a) { r.CheckRating(User(a)); }),
      Changing("SetWinner", 1,
               [](RatingService& r, const json& a, Written d) {
                 Text(a[0]);
                 r.SetWinner(ParseWinnerText(a[0]), std::move(d));
               }),
  };
  return methods;
}

// Sizes are compared first because std::equal reads as many characters from b as a has. The cast
// keeps bytes above 127 from reaching tolower as negative values, for which it is not defined.
// "getrating" finds GetRating.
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

// A change that could not be stored: its details stay in the log.
InvocationOutcome StoreFailure(const std::string& name, const std::exception_ptr& error) {
  // Rethrowing is how the type behind an exception_ptr is found out. The pointer must not be null,
  // which the callback in Run checks before calling.
  try {
    std::rethrow_exception(error);
  } catch (const HubError& e) {
    // Refused for the player's sake (another server wrote the player at the same moment).
    return Failure("An unexpected error occurred invoking '" + name +
                   "' on the server. HubException: " + e.what());
  } catch (const std::exception& e) {
    ServerLog::Error("storing " + name + " failed: " + e.what());
  } catch (...) {
    ServerLog::Error("storing " + name + " failed");
  }
  return Failure("An unexpected error occurred invoking '" + name + "' on the server.");
}

}  // namespace

// One invocation on its way: the method, and the handoff between the thread that made the call
// and the writer's thread that completes a change. Whichever of the two comes second delivers.
struct HubMethods::Call {
  explicit Call(Deferred l) : later(std::move(l)) {}
  Deferred later;
  std::size_t index = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  // Starts as a success without a result, which is what a stored change reports; only an error
  // replaces it. It is filled in before `second` is set, so the side that reads it finds it
  // complete.
  InvocationOutcome written;
  // Each side sets it with exchange: the one that gets false came first and leaves, the one that
  // gets true delivers.
  std::atomic<bool> second{false};
};

std::vector<std::string> HubMethods::Names() {
  std::vector<std::string> names;
  for (const auto& m : Methods()) names.emplace_back(m.name);
  return names;
}

std::optional<InvocationOutcome> HubMethods::Invoke(const std::string& target, const json& arguments,
                                                    Deferred later) const {
  auto call = std::make_shared<Call>(std::move(later));
  call->index = Methods().size();  // "unknown" until found
  std::optional<InvocationOutcome> outcome = Run(target, arguments, call);
  // Without an outcome, the callback in Run does the counting once the write completes, so a
  // deferred change is not counted twice.
  if (outcome && metrics_)
    metrics_->RecordCall(
        call->index, outcome->ok,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - call->start).count());
  return outcome;
}

InvocationOutcome HubMethods::Invoke(const std::string& target, const json& arguments) const {
  // std::function needs a copyable callable and a promise can only be moved, hence the shared
  // pointer. Don't call this from the thread that completes the writes: get() would make it wait
  // for itself.
  auto promise = std::make_shared<std::promise<InvocationOutcome>>();
  auto outcome =
      Invoke(target, arguments, [promise](InvocationOutcome o) { promise->set_value(std::move(o)); });
  if (outcome) return std::move(*outcome);
  return promise->get_future().get();
}

std::optional<InvocationOutcome> HubMethods::Run(const std::string& target, const json& arguments,
                                                 const std::shared_ptr<Call>& shared) const {
  const auto& methods = Methods();
  Call& call = *shared;
  const auto method =
      std::find_if(methods.begin(), methods.end(), [&](const Method& m) { return SameName(m.name, target); });
  if (method == methods.end()) return Failure("Unknown hub method '" + target + "'");
  call.index = static_cast<std::size_t>(method - methods.begin());
  const std::string name = method->name;
  if (!arguments.is_array() || arguments.size() != method->argumentCount)
    return Failure("Failed to invoke '" + name +
                   "' due to an error on the server. InvalidDataException: "
                   "Invocation provides " +
                   std::to_string(arguments.is_array() ? arguments.size() : 0) +
                   " argument(s) but target expects " + std::to_string(method->argumentCount) + ".");
  Written done;
  if (method->changes) {
    // Captures neither this object nor the arguments, since it can run after both are gone. The
    // Metrics object must still exist then.
    done = [shared, metrics = metrics_, name](const std::exception_ptr& error) {
      InvocationOutcome& outcome = shared->written;
      if (error) outcome = StoreFailure(name, error);
      // False means Run has not reached its own exchange yet: the outcome stays in `written`, and
      // Run returns it for Invoke to count.
      if (shared->second.exchange(true)) {
        if (metrics)
          metrics->RecordCall(
              shared->index, outcome.ok,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - shared->start).count());
        shared->later(std::move(outcome));
      }
    };
  }
  // Handlers are tried from the top, so std::exception, a base of BindingError and HubError, has
  // to stay behind them. A refusal that is thrown leaves `second` untouched and is returned at
  // once, not sent through `later`.
  try {
    InvocationOutcome outcome;
    outcome.result = method->call(rating_, arguments, std::move(done));
    outcome.hasResult = method->hasResult;
    if (!method->changes) return outcome;
  } catch (const BindingError& e) {
    return Failure("Failed to invoke '" + name +
                   "' due to an error on the server. InvalidDataException: " + e.what());
  } catch (const HubError& e) {
    return Failure("An unexpected error occurred invoking '" + name +
                   "' on the server. HubException: " + e.what());
  } catch (const StoreError& e) {
    // The database is away (restarting, unreachable): say so, so the player knows to try
    // again; what it said stays in the log.
    ServerLog::Error("invoking " + name + " failed: " + e.what());
    return Failure("An unexpected error occurred invoking '" + name +
                   "' on the server. HubException: The rating server cannot reach its database; try again.");
  } catch (const std::exception& e) {
    // Details of our own faults stay in the log.
    ServerLog::Error("invoking " + name + " failed: " + e.what());
    return Failure("An unexpected error occurred invoking '" + name + "' on the server.");
  }
  // The change is queued: its answer comes with the commit, unless the commit was quicker.
  if (!call.second.exchange(true)) return std::nullopt;
  // The write completed before the exchange above, so `later` is not used and the outcome goes
  // back the way a read's does.
  return std::move(call.written);
}

}  // namespace server
