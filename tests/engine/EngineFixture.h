#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace enginetest {

// Every engine test starts from a fresh launch and leaves one behind.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::Log::Clear();
  }
  void TearDown() override { engine::Engine::Reset(); }

  // Outlives the objects of a test: their OnDestroy at TearDown still writes here.
  std::vector<std::string> journal;

  static void Frames(int count, float dt = 0.1f) {
    for (int i = 0; i < count; ++i) {
      engine::Engine::Tick(dt);
    }
  }
};

// Writes every hook it receives into a shared journal as "name:Hook".
class Recorder : public engine::Component {
 public:
  Recorder(std::vector<std::string>& journal, std::string label)
      : journal_(journal), label_(std::move(label)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update(float) override { Note("Update"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }

 private:
  void Note(const char* hook) { journal_.push_back(label_ + ":" + hook); }
  std::vector<std::string>& journal_;
  std::string label_;
};

}  // namespace enginetest
