/*
 * Checks what sound and video components do over simulated frames, with a recording backend in
 * place of real sound. Audio sources send plays, volumes and stops to that backend, whose records
 * are then read. The video player keeps its own frame count, moved on by the frames that pass.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/AudioBackend.h"
#include "engine/AudioSource.h"
#include "engine/Time.h"
#include "engine/VideoPlayer.h"

using namespace engine;
using enginetest::EngineTest;

TEST_F(EngineTest, AudioSourcesReachTheBackendWithTheirVolumes) {
  NullAudioBackend& audio = AudioBackend::UseNull();
  GameObject& object = GameObject::Create("FORMENU");
  auto& music = object.AddComponent<AudioSource>();
  music.clip = {"menu", 0};
  music.loop = true;
  music.volume = 0.5f;
  music.Play();
  ASSERT_NE(audio.LastPlayed(), nullptr);
  EXPECT_EQ(audio.LastPlayed()->clip, "menu");
  EXPECT_FLOAT_EQ(audio.LastPlayed()->volume, 0.5f);
  EXPECT_TRUE(music.isPlaying());

  music.volume = 0;  // the field alone is enough: sent within the frame
  Frames(1);
  EXPECT_EQ(audio.records().back().kind, NullAudioBackend::Record::Kind::Volume);
  EXPECT_FLOAT_EQ(audio.records().back().volume, 0.0f);

  auto& effects = GameObject::Create("CORRECTANSWER").AddComponent<AudioSource>();
  effects.volume = 0.8f;
  effects.PlayOneShot({"correctanswer", 1.5f}, 0.5f);
  // The source's volume times the scale of the shot: 0.8 * 0.5 = 0.4.
  EXPECT_FLOAT_EQ(audio.LastPlayed()->volume, 0.4f);
  effects.mute = true;
  effects.PlayOneShot({"correctanswer", 1.5f}, 0.5f);
  EXPECT_FLOAT_EQ(audio.LastPlayed()->volume, 0.0f);
  // A muted shot is still sent to the backend, at volume 0, and so counts as a play.
  EXPECT_EQ(audio.PlayCount("correctanswer"), 2);

  auto& once = GameObject::Create("CRASH2").AddComponent<AudioSource>();
  once.clip = {"crash2", 0.25f};
  once.Play();
  // Three frames are 0.3 s, just past the clip's 0.25 s.
  Frames(3);
  EXPECT_FALSE(once.isPlaying());  // a clip of known length ends by itself
  EXPECT_TRUE(music.isPlaying());

  object.SetActive(false);  // deactivating a source stops it
  EXPECT_FALSE(music.isPlaying());
  EXPECT_EQ(audio.records().back().kind, NullAudioBackend::Record::Kind::Stop);
  music.Play();  // and an inactive source does not play
  EXPECT_FALSE(music.isPlaying());
  AudioBackend::UseNull();
}

TEST_F(EngineTest, VideoPlaysFromAGivenFrameAndReportsItsEnd) {
  auto& video = GameObject::Create("VideoPlayer").AddComponent<VideoPlayer>();
  video.clip = "reward";
  video.frameRate = 10;
  video.frameCount = 20;
  int ends = 0;
  video.loopPointReached += [&] { ++ends; };
  video.frame = 1;
  video.Play();
  Frames(1);  // 0.1 s at 10 frames a second
  EXPECT_EQ(video.frame, 2);
  Time::SetTimeScale(0);  // a paused game does not pause the video
  Frames(10);
  EXPECT_EQ(video.frame, 12);
  Frames(10);
  // Ten more frames from 12 would reach 22, but the video stops at its 20 and reports the end
  // once.
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(video.isPlaying());
  EXPECT_EQ(video.frame, 20);
  video.isLooping = true;
  video.Play();
  // Played again from its start, 25 frames pass the end at 20 once, so the count goes from 1 to 2
  // and the video runs on.
  Frames(25);
  EXPECT_TRUE(video.isPlaying());
  EXPECT_EQ(ends, 2);
  video.Stop();
  // `Stop` also winds back to frame 0, whereas running out leaves the video at its last frame.
  EXPECT_EQ(video.frame, 0);
}
