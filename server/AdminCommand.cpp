#include "server/AdminCommand.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "server/Overrides.h"
#include "server/PeriodHistory.h"
#include "server/QuestionList.h"
#include "server/SqliteStore.h"

namespace server {
namespace {

using nlohmann::json;

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void PrintStatus(Store& store, const Settings& settings, std::ostream& out) {
    const LiveRules rules = LiveRules::Load(store, settings);
    const auto questions = store.LatestQuestions();
    out << "tournament start: " << FormatUtcTime(rules.tournamentStartMs) << "\n"
        << "tournament end:   " << (rules.tournamentEndMs ? FormatUtcTime(*rules.tournamentEndMs) : "none") << "\n"
        << "rating:           " << (rules.ratingOpen ? "open" : "closed") << "\n"
        << "app version:      " << rules.versionOfApp << "\n"
        << "question list:    version " << (questions ? questions->version : 0) << "\n"
        << "players:          " << store.LoadPlayers().size() << "\n";
    const ScoreRefusals refused = LoadRefusals(store);
    out << "refused scores:   " << refused.implausible << " implausible, " << refused.checkValue
        << " with a wrong check value, " << refused.closed << " while closed, " << refused.other << " other\n";
}

}  // namespace

std::string AdminUsage() {
    return "zumi-server admin [--db FILE] [--settings FILE] COMMAND\n"
           "  status                        the rules in force, versions and players\n"
           "  tournament START END|none     set the tournament window (YYYY-MM-DDTHH:MM:SSZ)\n"
           "  rating open|close             open or close the rating\n"
           "  publish-questions FILE        validate a plain JSON question list and publish it\n"
           "  app-version N                 set the newest app version\n"
           "  claims                        list the winners and their claims\n"
           "  history                       the finished periods: their top ten and winner\n";
}

int RunAdminCommand(const std::vector<std::string>& args, const Settings& settings, std::ostream& out,
                    std::ostream& err) {
    if (args.empty()) {
        err << AdminUsage();
        return 2;
    }
    const std::string& command = args[0];
    auto expect = [&](std::size_t count) {
        if (args.size() == count + 1) return true;
        err << "admin " << command << ": expected " << count << " argument(s)\n" << AdminUsage();
        return false;
    };
    try {
        SqliteStore store(settings.databasePath);
        if (command == "status") {
            if (!expect(0)) return 2;
            PrintStatus(store, settings, out);
        } else if (command == "tournament") {
            if (!expect(2)) return 2;
            const int64_t start = ParseUtcTime(args[1]);
            std::optional<int64_t> end;
            if (args[2] != "none") end = ParseUtcTime(args[2]);
            StoreTournamentWindow(store, start, end);
            PrintStatus(store, settings, out);
        } else if (command == "rating") {
            if (!expect(1)) return 2;
            if (args[1] != "open" && args[1] != "close") {
                err << "admin rating: say open or close\n";
                return 2;
            }
            StoreRatingOpen(store, args[1] == "open");
            out << "rating " << (args[1] == "open" ? "open" : "closed") << "\n";
        } else if (command == "publish-questions") {
            if (!expect(1)) return 2;
            std::ifstream in(args[1], std::ios::binary);
            if (!in) {
                err << "admin publish-questions: cannot read " << args[1] << "\n";
                return 1;
            }
            std::ostringstream text;
            text << in.rdbuf();
            const int version = PublishQuestionList(store, text.str(), NowMs());
            out << "published question list version " << version << "\n";
        } else if (command == "app-version") {
            if (!expect(1)) return 2;
            int version = -1;
            const auto& t = args[1];
            const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), version);
            if (ec != std::errc() || end != t.data() + t.size() || version < 0) {
                err << "admin app-version: expected a whole number of 0 or more\n";
                return 2;
            }
            StoreVersionOfApp(store, version);
            out << "app version " << version << "\n";
        } else if (command == "claims") {
            if (!expect(0)) return 2;
            const json list = ClaimsJson(store.Winners());
            out << list.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
        } else if (command == "history") {
            if (!expect(0)) return 2;
            PrintPeriods(store.Periods(), store.Winners(), out);
        } else {
            err << "admin: unknown command " << command << "\n" << AdminUsage();
            return 2;
        }
    } catch (const QuestionListError& e) {
        err << "question list refused: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "admin " << command << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace server
