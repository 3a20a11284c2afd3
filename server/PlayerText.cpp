#include "server/PlayerText.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "server/HubError.h"

namespace server {
namespace {

using nlohmann::json;

json ParseObject(const json& argument, const char* what) {
    if (!argument.is_string()) throw HubError(std::string("The ") + what + " must be passed as JSON text.");
    json object;
    try {
        object = json::parse(argument.get_ref<const std::string&>());
    } catch (const json::exception&) {  // bad syntax, or a number beyond a double's range
        throw HubError(std::string("The ") + what + " is not valid JSON.");
    }
    if (!object.is_object()) throw HubError(std::string("The ") + what + " is not a JSON object.");
    return object;
}

std::string Guid(const json& object, const char* what) {
    const auto it = object.find("guid");
    if (it == object.end() || it->is_null()) throw HubError(std::string("The ") + what + " has no guid.");
    if (!it->is_string()) throw HubError(std::string("The ") + what + "'s guid must be a string.");
    const auto& guid = it->get_ref<const std::string&>();
    if (guid.empty()) throw HubError(std::string("The ") + what + "'s guid is empty.");
    if (guid.size() > MaxGuidLength) throw HubError(std::string("The ") + what + "'s guid is too long.");
    for (const unsigned char c : guid)
        if (c < 0x20 || c == 0x7f) throw HubError(std::string("The ") + what + "'s guid has control characters.");
    return guid;
}

std::optional<std::string> OptionalString(const json& object, const char* key, const char* what) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw HubError(std::string("The ") + what + "'s " + key + " must be a string or null.");
    return it->get<std::string>();
}

}  // namespace

PlayerText ParsePlayerText(const json& argument) {
    const json object = ParseObject(argument, "player record");
    PlayerText player;
    player.guid = Guid(object, "player record");
    player.name = OptionalString(object, "Name", "player record");
    player.city = OptionalString(object, "City", "player record");
    player.number = OptionalString(object, "Number", "player record");
    if (const auto it = object.find("Score"); it != object.end() && !it->is_null()) {
        if (!it->is_number()) throw HubError("The player record's Score must be a number.");
        player.score = it->get<double>();
    }
    return player;
}

WinnerText ParseWinnerText(const json& argument) {
    const json object = ParseObject(argument, "winner form");
    WinnerText winner;
    winner.guid = Guid(object, "winner form");
    auto required = [&](const char* key) {
        auto value = OptionalString(object, key, "winner form");
        if (!value) throw HubError(std::string("The winner form has no ") + key + ".");
        return *value;
    };
    winner.name = required("Name");
    winner.city = required("City");
    winner.number = required("Number");
    return winner;
}

}  // namespace server
