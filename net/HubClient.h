#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Future.h"

namespace net {

enum class HubConnectionState { Disconnected, Connected };

// "Disconnected" / "Connected": the texts the game compares and logs.
std::string ToString(HubConnectionState state);

// Texts of the failures every hub client reports the same way.
inline constexpr const char* kConnectionClosedError =
    "Invocation canceled due to the underlying connection being closed.";
inline std::string NotConnectedError(const std::string& method) {
  return "Cannot invoke '" + method + "': the hub connection is not connected.";
}

// A completion whose result does not have the JSON type the caller asked for.
// It fails that one call; the connection stays open.
class ResultTypeMismatch : public std::runtime_error {
 public:
  ResultTypeMismatch(const std::string& method, const std::string& expected, const nlohmann::json& result);
  const std::string& Raw() const { return raw_; }

 private:
  std::string raw_;
};

// Reads a hub result as the C++ type a method is declared with. Throws
// ResultTypeMismatch for a result of another JSON type or out of range.
template <class T>
T ResultAs(const std::string& method, const nlohmann::json& result);

// The rating hub as the game sees it: start, stop, a two-state status and
// invocations that complete on the main thread.
class HubClient {
 public:
  virtual ~HubClient() = default;

  virtual engine::Future<void> Start() = 0;
  virtual engine::Future<void> Stop() = 0;
  virtual HubConnectionState State() const = 0;

  // Sends an invocation; the future completes (on the main thread) with the
  // completion's "result" (null for a void completion) or fails with the
  // completion's "error", or with a transport failure. Fails at once when not
  // connected.
  virtual engine::Future<nlohmann::json> InvokeRaw(std::string method, nlohmann::json arguments) = 0;

  // Typed helper over InvokeRaw: T in int32_t, uint32_t, float, bool,
  // std::string, std::vector<float>, void. A result of the wrong JSON type
  // fails the future. Main thread only.
  template <class T, class... Args>
  engine::Future<T> Invoke(std::string method, Args&&... args);
};

// ---- implementation of the templates ----

namespace detail {

template <class T>
inline constexpr bool kSupportedResult =
    std::is_void_v<T> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t> ||
    std::is_same_v<T, float> || std::is_same_v<T, bool> || std::is_same_v<T, std::string> ||
    std::is_same_v<T, std::vector<float>>;

// A JSON number with no fraction inside [min, max], as a long double; JSON has one
// number type, so 3.0 is as good an integer as 3.
inline bool WholeNumberIn(const nlohmann::json& value, long double min, long double max, long double& out) {
  if (value.is_number_unsigned()) {
    out = static_cast<long double>(value.get<std::uint64_t>());
  } else if (value.is_number_integer()) {
    out = static_cast<long double>(value.get<std::int64_t>());
  } else if (value.is_number_float()) {
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d) {
      return false;
    }
    out = d;
  } else {
    return false;
  }
  return out >= min && out <= max;
}

}  // namespace detail

template <class T>
T ResultAs(const std::string& method, const nlohmann::json& result) {
  static_assert(detail::kSupportedResult<T>, "no conversion from a hub result to this type");
  if constexpr (std::is_void_v<T>) {
    (void)method;
    (void)result;
  } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t>) {
    long double whole = 0;
    if (!detail::WholeNumberIn(result, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), whole)) {
      throw ResultTypeMismatch(method, std::is_signed_v<T> ? "a 32-bit integer" : "a 32-bit unsigned integer",
                               result);
    }
    return static_cast<T>(whole);
  } else if constexpr (std::is_same_v<T, float>) {
    if (!result.is_number()) {
      throw ResultTypeMismatch(method, "a number", result);
    }
    return result.get<float>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!result.is_boolean()) {
      throw ResultTypeMismatch(method, "true or false", result);
    }
    return result.get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!result.is_string()) {
      throw ResultTypeMismatch(method, "a string", result);
    }
    return result.get<std::string>();
  } else {
    if (!result.is_array()) {
      throw ResultTypeMismatch(method, "an array of numbers", result);
    }
    std::vector<float> numbers;
    numbers.reserve(result.size());
    for (const auto& item : result) {
      if (!item.is_number()) {
        throw ResultTypeMismatch(method, "an array of numbers", result);
      }
      numbers.push_back(item.get<float>());
    }
    return numbers;
  }
}

template <class T, class... Args>
engine::Future<T> HubClient::Invoke(std::string method, Args&&... args) {
  static_assert(detail::kSupportedResult<T>, "no conversion from a hub result to this type");
  nlohmann::json arguments = nlohmann::json::array();
  (arguments.push_back(nlohmann::json(std::forward<Args>(args))), ...);

  engine::Future<nlohmann::json> raw = InvokeRaw(method, std::move(arguments));
  engine::Promise<T> typed;
  raw.OnComplete([typed, method = std::move(method)](const engine::Future<nlohmann::json>& done) {
    // Already on the main thread: the typed result resumes its flow in this
    // same dispatch, not one frame after the raw one.
    if (done.HasError()) {
      typed.SetErrorNow(done.Error());
      return;
    }
    if constexpr (std::is_void_v<T>) {
      typed.SetValueNow();
    } else {
      std::optional<T> value;
      std::string mismatch;
      try {
        value.emplace(ResultAs<T>(method, done.Value()));
      } catch (const std::exception& error) {
        mismatch = error.what();
      }
      // Completed outside the try: whatever the resumed flow throws is its own.
      if (value.has_value()) {
        typed.SetValueNow(std::move(*value));
      } else {
        typed.SetErrorNow(std::move(mismatch));
      }
    }
  });
  return typed.GetFuture();
}

}  // namespace net
