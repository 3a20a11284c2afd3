// The rating server bounds a run's points by the game's own rules; it keeps its own copy of
// them (the server does not depend on the game), so this holds the copy to the game's code.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/GameManager.h"
#include "quiz/Quiz.h"
#include "quiz/QuizView.h"
#include "runner/NewMoveimentPlatform.h"
#include "scenes/TrackLayout.h"
#include "server/ScorePlausibility.h"
#include "server/Settings.h"

namespace {

using Rule = server::ScorePlausibility;
using Track = scenes::TrackNumbers;

TEST(ScoreRuleMatchesTheGameTest, TheServersCopyOfTheGamesRulesIsTheGamesOwn) {
  EXPECT_EQ(Rule::kQuestionSeconds, quiz::QuizView::QuestionSeconds);
  EXPECT_EQ(Rule::kStartCoefficient, quiz::Quiz::kStartCoefficient);
  EXPECT_EQ(Rule::kTileLength, Track::TileLength);
  EXPECT_EQ(Rule::kFirstQuestionZ, Track::FirstVoprosZ);
  EXPECT_EQ(Rule::kQuestionZ, Track::QuestionZ);
  EXPECT_EQ(Rule::kCheckZ, Track::CheckZ);
  EXPECT_EQ(Rule::kStandardTrackSpeed,
            game::GameManager::kStandardSpeed * runner::NewMoveimentPlatform::SpeedFactor);
  EXPECT_EQ(Rule::kRaisedTrackSpeed,
            game::GameManager::kRaisedSpeed * runner::NewMoveimentPlatform::SpeedFactor);

  // A run has at most as many questions as the game's largest bank, the built-in English one.
  std::ifstream in(
      std::string(ZUMI_ASSETS_DIR) + "/Resources/" + std::string(quiz::Quiz::kEnglishResource) + ".json",
      std::ios::binary);
  ASSERT_TRUE(in);
  std::ostringstream text;
  text << in.rdbuf();
  std::string body = text.str();
  if (body.rfind("\xEF\xBB\xBF", 0) == 0) body.erase(0, 3);
  const auto list = nlohmann::json::parse(body);
  EXPECT_EQ(server::Settings{}.questionsPerRun, static_cast<int>(list.size()));
}

}  // namespace
