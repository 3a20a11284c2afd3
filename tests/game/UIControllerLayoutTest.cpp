// The interface layout fills every reference of the screen controller with an
// object of the field's name (tests and the scene's binder find them by name).

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "UIControllerFixture.h"
#include "engine/Button.h"
#include "engine/Graphic.h"
#include "engine/InputField.h"
#include "engine/Toggle.h"
#include "engine/VideoPlayer.h"

namespace screenstest {
namespace {

// Pairs an expected object name with a field seen through the component base class, so animators,
// cameras, buttons and input fields can share one table. The checks need nothing beyond the base,
// since they read just the owning object's name.
struct Named {
  const char* name;
  const engine::Component* component;
};

TEST_F(UIControllerTest, EveryFieldTheLayoutOwnsIsAnObjectOfItsName) {
  // The key is the object's name in the scene, which is not always the field's spelling. Two
  // fields differ only in the case of their first letter: VideoPlayer sits on the object
  // "VideoPlayer", while videoPlayer sits on "RewardVideo". A field that the layout left unset
  // enters the table as null and is caught in the loop.
  const Named fields[] = {
      {"StartBack", ui->StartBack},
      {"NewStartPanel", ui->NewStartPanel},
      {"PrivetFirst", ui->PrivetFirst},
      {"LanguagePanel", ui->LanguagePanel},
      {"InfoPanel", ui->InfoPanel},
      {"Rules", ui->Rules},
      {"Top10Sheet", ui->Top10Sheet},
      {"Attempts", ui->Attempts},
      {"VideoPlayer", ui->VideoPlayer},
      {"WrongVersionApp", ui->WrongVersionApp},
      {"ServerIsOff", ui->ServerIsOff},
      {"BlockCanvas", ui->BlockCanvas},
      {"VictorineZone", ui->VictorineZone},
      {"Timer", ui->Timer},
      {"ScoreZone", ui->ScoreZone},
      {"Result", ui->Result},
      {"ResultRecord", ui->ResultRecord},
      {"ResultRecordTop10", ui->ResultRecordTop10},
      {"Ocenka", ui->Ocenka},
      {"SendPobeda", ui->SendPobeda},
      {"SendPobedaSecond", ui->SendPobedaSecond},
      {"MainCamera", ui->MainCamera},
      {"CanvasStartBack", ui->CanvasStartBack},
      {"CanvasScoreZone", ui->CanvasScoreZone},
      {"CanvasVictorineZone", ui->CanvasVictorineZone},
      {"FirstAnswerButton", ui->FirstAnswerButton},
      {"SecondAnswerButton", ui->SecondAnswerButton},
      {"ThirdAnswerButton", ui->ThirdAnswerButton},
      {"RewardVideo", ui->videoPlayer},
      {"ReconnectButton", ui->ReconnectButton},
      {"WatchAdd", ui->WatchAdd},
      {"Pobeda", ui->Pobeda},
      {"NameOfWinnerField", ui->NameOfWinnerField},
      {"TownOfWinnerField", ui->TownOfWinnerField},
      {"NumberOfWinnerField", ui->NumberOfWinnerField},
      {"Politic", ui->Politic},
      {"Left", ui->Left},
      {"Right", ui->Right},
  };
  for (const Named& f : fields) {
    // This has to be fatal, because the next line goes through the pointer. The name is printed so
    // that the failing row can be told from the others.
    ASSERT_NE(f.component, nullptr) << f.name;
    // A wrong name does not stop the loop, so one run reports every misnamed object.
    EXPECT_EQ(f.component->gameObject().name, f.name);
  }
  // These fields hold game objects and not components, so they cannot go into the table above, and
  // their name is read directly.
  const std::pair<const char*, engine::GameObject*> objects[] = {
      {"LoadServer", ui->LoadServer},
      {"Oshibka", ui->Oshibka},
      {"BedaSinternetom", ui->BedaSinternetom},
      {"BedaSinternetom2", ui->BedaSinternetom2},
      {"ButtonOfCLoseAdd", ui->ButtonOfCLoseAdd},
      {"AttemtsOfAddObject", ui->AttemtsOfAddObject},
      {"AttemtsOfAddObject2", ui->AttemtsOfAddObject2},
  };
  for (const auto& [name, object] : objects) {
    ASSERT_NE(object, nullptr) << name;
    EXPECT_EQ(object->name, name);
  }
  // The display texts of the menu, results and top ten.
  for (engine::Text* text : {ui->RatingInMenu,
                             ui->RatingInRestartMenu,
                             ui->Temp,
                             ui->PositionCountResult,
                             ui->YourPlace,
                             ui->BestRatingInMenu,
                             ui->BestRatingInRestartMenuResult,
                             ui->BestRatingInRestartMenuResultRecord,
                             ui->ScoreRecordCount,
                             ui->RecordInTOP10,
                             ui->CurrentRatingInGame,
                             ui->CurrentRatingInRestartMenuResult,
                             ui->DoHalyavnoyPizzaCountInMenu,
                             ui->DoHalyavnoyPizzaCountResult,
                             ui->DoHalyavnoyPizzaCountResultRecord,
                             ui->DoHalyavnoyPizzaCountInGame,
                             ui->AtemmptsInMenu,
                             ui->TimerToDayZ,
                             ui->TimerToDayZInTopTen,
                             ui->timetoattemption,
                             ui->BlaBlaBla,
                             ui->AttemtsOfAddCount,
                             ui->AttemtsOfAddCount2,
                             ui->FirstPlaceScores,
                             ui->TenthPlaceScores,
                             ui->PlaceInVictorineZOne,
                             ui->VictorineScoreTablerText,
                             ui->NameOfWinner,
                             ui->TownOfWinner,
                             ui->NumberOfWinner,
                             ui->Rules1,
                             ui->Rules2,
                             ui->RulesCount,
                             ui->GoodButton}) {
    // For the labels it is enough that each one is set; their object names are not compared here.
    // The first null label ends the test, and no label is printed with it.
    ASSERT_NE(text, nullptr);
  }
  // The table has already checked the camera object's name. The tag is a separate property that
  // happens to hold the same word, so it needs its own check.
  EXPECT_EQ(ui->MainCamera->gameObject().tag, "MainCamera");
}

TEST_F(UIControllerTest, ThirteenDistinctCanvasesForTheClickLock) {
  // A set of pointers drops repeats, so its size counts different canvas groups and not list
  // entries. If the layout put one group into the list twice in place of another, 13 entries would
  // give only 12 here.
  std::set<const engine::CanvasGroup*> groups;
  for (const engine::CanvasGroup* group : layout.LockedCanvases) {
    // A null entry must end the test here, since the next check reads the group's object.
    ASSERT_NE(group, nullptr);
    // Each locked group must share its object with a Canvas, so the click lock works on whole
    // canvases and not on some group deeper in a panel.
    EXPECT_NE(group->gameObject().GetComponent<engine::Canvas>(), nullptr) << group->gameObject().name;
    groups.insert(group);
  }
  EXPECT_EQ(groups.size(), 13u);
  // On a set, count gives 0 or 1, so the sum reaches 3 only if each of the three groups that the
  // controller also holds by field is in the locked list. One left out would give 2.
  EXPECT_EQ(groups.count(ui->CanvasStartBack) + groups.count(ui->CanvasScoreZone) +
                groups.count(ui->CanvasVictorineZone),
            3u);
}

TEST_F(UIControllerTest, PanelsStartHiddenExceptTheMenuBackdrop) {
  for (const engine::Animator* panel :
       {ui->NewStartPanel, ui->PrivetFirst, ui->Top10Sheet, ui->Attempts, ui->ScoreZone, ui->Result,
        ui->SendPobeda, ui->VideoPlayer, ui->BlockCanvas}) {
    // The state is read before any frame has been stepped, so it is the state the layout itself
    // leaves behind.
    EXPECT_TRUE(panel->IsInState("Hidden")) << panel->gameObject().name;
  }
  EXPECT_TRUE(ui->StartBack->IsInState("Shown"));
  // Play enters the named state at once, which the next line sees without a frame in between. The
  // "on" state is only a passage: after 0.3 seconds of frames the panel has moved on to "Shown" by
  // itself, so code that waits for an open panel must look for "Shown".
  ui->NewStartPanel->Play("on");  // how the game controller opens the start panel
  EXPECT_TRUE(ui->NewStartPanel->IsInState("on"));
  RunFor(0.3f);
  EXPECT_TRUE(ui->NewStartPanel->IsInState("Shown"));
}

}  // namespace
}  // namespace screenstest
