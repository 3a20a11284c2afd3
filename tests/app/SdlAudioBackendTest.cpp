/*
 * Drives the SDL audio backend with SDL's dummy and disk drivers, so no sound card is needed, and
 * checks clip lengths, channel counts, the warning for a missing clip, silent running and the
 * samples put out. Each test picks its driver through Install, which sets the environment before
 * it builds the backend and hands ownership to the global AudioBackend, keeping only a reference.
 * The sources play through that global, so Install has to come before the first Play. TearDown
 * resets the engine while the backend is still installed, then replaces it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/Clips.h"
#include "engine/AudioBackend.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/sdl/SdlAudioBackend.h"

namespace {

namespace fs = std::filesystem;
using engine::sdl::SdlAudioBackend;

class SdlAudioBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::Log::Clear();
  }
  void TearDown() override {
    engine::Engine::Reset();
    engine::AudioBackend::UseNull();  // closes the device
    // The environment belongs to the whole process, so a driver left set here would carry over
    // into the next test.
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
  }

  SdlAudioBackend& Install(const char* driver) {
    // SDL reads the variable when it opens the audio device, so it must be set before the backend
    // is constructed.
    setenv("SDL_AUDIODRIVER", driver, 1);
    auto owned = std::make_unique<SdlAudioBackend>();
    // Taken before the move, which empties `owned`. The object itself stays where it is, so the
    // reference holds until another backend is installed.
    SdlAudioBackend& backend = *owned;
    engine::AudioBackend::Use(std::move(owned));
    return backend;
  }

  static engine::AudioSource& Source(const char* name, std::string_view clip, bool loop) {
    auto& source = engine::GameObject::Create(name).AddComponent<engine::AudioSource>();
    source.clip = audio::clips::Clip(clip);
    source.loop = loop;
    return source;
  }
};

TEST_F(SdlAudioBackendTest, FindsEveryGeneratedClipWithItsLength) {
  SdlAudioBackend& backend = Install("dummy");
  ASSERT_TRUE(backend.isOpen());
  struct Expected {
    std::string_view clip;
    float seconds;
  };
  // The tolerance of 0.05 s is tighter than the shortest clip: a click reported as 0 s would miss
  // 0.09 and fail.
  const Expected clips[] = {
      {audio::clips::Menu, 21.8f},         {audio::clips::Game1, 13.7f},
      {audio::clips::Game2, 12.8f},        {audio::clips::Game3, 15.0f},
      {audio::clips::CorrectAnswer, 0.7f}, {audio::clips::IncorrectAnswer, 0.65f},
      {audio::clips::Crash, 1.3f},         {audio::clips::Applause, 3.5f},
      {audio::clips::Click, 0.09f},        {audio::clips::RewardVideo, audio::clips::RewardVideoSeconds},
  };
  for (const Expected& clip : clips) {
    EXPECT_NEAR(backend.ClipLength(std::string(clip.clip)), clip.seconds, 0.05f) << clip.clip;
  }
  EXPECT_FALSE(engine::Log::Contains("no sound file"));
}

TEST_F(SdlAudioBackendTest, StopEndsASourcesClipAndItsOneShots) {
  SdlAudioBackend& backend = Install("dummy");
  ASSERT_TRUE(backend.isOpen());
  auto& music = Source("FORMENU", audio::clips::Menu, true);
  auto& effects = Source("APPLODISMENTI", "", false);
  music.Play();
  EXPECT_EQ(backend.SoundingChannels(music), 1);
  music.Play();  // a restart replaces the clip's channel
  EXPECT_EQ(backend.SoundingChannels(music), 1);
  // One-shots add up instead of replacing each other: the same clip twice takes two channels,
  // where the second Play above still left one.
  effects.PlayOneShot(audio::clips::Clip(audio::clips::Applause), 0.5f);
  effects.PlayOneShot(audio::clips::Clip(audio::clips::Applause), 0.5f);
  EXPECT_EQ(backend.SoundingChannels(effects), 2);
  EXPECT_EQ(backend.SoundingChannels(music), 1);
  backend.Stop(effects);
  EXPECT_EQ(backend.SoundingChannels(effects), 0);
  EXPECT_EQ(backend.SoundingChannels(music), 1);
  music.Stop();
  EXPECT_EQ(backend.SoundingChannels(music), 0);
}

TEST_F(SdlAudioBackendTest, AMissingClipIsWarnedOnceAndPlaysNothing) {
  SdlAudioBackend& backend = Install("dummy");
  ASSERT_TRUE(backend.isOpen());
  auto& source = Source("Nothing", "Sounds/NoSuchClip", false);
  // Play and the first PlayOneShot ask for the same missing name and must share one warning. The
  // last name does not match the filter below, so only the channel count covers it.
  source.Play();
  source.PlayOneShot(audio::clips::Clip("Sounds/NoSuchClip"));
  source.PlayOneShot(audio::clips::Clip("../../etc/passwd"));
  EXPECT_EQ(backend.SoundingChannels(source), 0);
  const auto lines = engine::Log::Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("NoSuchClip") != std::string::npos; }),
            1);
}

TEST_F(SdlAudioBackendTest, WithoutADeviceTheGameRunsSilent) {
  SdlAudioBackend& backend = Install("no-such-driver");
  EXPECT_FALSE(backend.isOpen());
  EXPECT_TRUE(engine::Log::Contains("runs silent"));
  auto& source = Source("FORMENU", audio::clips::Menu, true);
  EXPECT_NO_FATAL_FAILURE({
    source.Play();
    source.PlayOneShot(audio::clips::Clip(audio::clips::Click));
    engine::Engine::Tick(0.016f);
    source.Stop();
  });
  EXPECT_EQ(backend.ClipLength(std::string(audio::clips::Menu)), 0.0f);
}

// The disk driver writes what the mixer outputs to a file: the click must come out loud.
TEST_F(SdlAudioBackendTest, AOneShotReachesTheOutput) {
  const fs::path out = fs::temp_directory_path() / ("zumi-audio-" + std::to_string(::getpid()) + ".raw");
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  // The disk driver's pause between buffers in milliseconds; a short one lets the clip run through
  // quickly.
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  SdlAudioBackend& backend = Install("disk");
  ASSERT_TRUE(backend.isOpen());
  auto& source = Source("INTERFACESOUND", "", false);
  // The clip lasts about 0.7 s, and the wait below gives up after 400 turns of 10 ms, or 4 s.
  source.PlayOneShot(audio::clips::Clip(audio::clips::CorrectAnswer), 1.0f);
  // Wait (bounded) until the clip has played out.
  for (int i = 0; i < 400 && backend.SoundingChannels(source) > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  engine::AudioBackend::UseNull();  // closes the device, flushing the file
  std::ifstream file(out, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  fs::remove(out);
  int loudest = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Joins two bytes, low one first, into a signed sample: 0x10 0x27 gives 10000, which passes
    // the bar of 8000. Going through unsigned char keeps a low byte of 0x80 or more from spreading
    // its sign over the high byte. An empty file leaves `loudest` at 0 and fails.
    const int sample = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
    loudest = std::max(loudest, std::abs(sample));
  }
  EXPECT_GT(loudest, 8000) << bytes.size() << " bytes written";
}

}  // namespace
