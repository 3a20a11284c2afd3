// The menu's analytics reports: one event a control, sent at once.

#include "analytics/MobileAnalytics.h"
#include "screens/UIController.h"

namespace screens {

// The event name is the whole report: no sender passes a value or touches a member of the
// controller, so they can be called in any order, before the panels are assigned too. A renamed
// literal reports as a different event.
void UIController::SendEventRavadevo() { analytics::ReportAndSend("Ravadevo"); }
void UIController::SendEventARRavadevo() { analytics::ReportAndSend("ARRavadevo"); }
void UIController::SendEventZumiRating() { analytics::ReportAndSend("ZumiRating"); }
// Shares its event name with SendEventZumiRating, so the reports count both controls as one.
void UIController::SendEventRefreshZumiRating() { analytics::ReportAndSend("ZumiRating"); }
void UIController::SendEventRules() { analytics::ReportAndSend("Rules"); }
void UIController::SendEventInfo() { analytics::ReportAndSend("Info"); }
// On and off are two separate events, since a report has no value to tell them apart.
void UIController::SendEventSoundOn() { analytics::ReportAndSend("SoundOn"); }
void UIController::SendEventSoundOff() { analytics::ReportAndSend("SoundOff"); }
void UIController::SendEventStartTheGame() { analytics::ReportAndSend("StartTheGame"); }
void UIController::SendEventRestartTheGame() { analytics::ReportAndSend("RestartTheGame"); }
void UIController::SendEventUpdateApp() { analytics::ReportAndSend("UpdateApp"); }
void UIController::SendEventReconnect() { analytics::ReportAndSend("Reconnect"); }
void UIController::SendEventTouchedBlockCanvas() { analytics::ReportAndSend("TouchedBlockCanvas"); }

}  // namespace screens
