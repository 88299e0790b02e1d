/*
 * Plays small scenes in a test world, hands the world to an AudioMix after every step, and
 * measures the stereo samples that result by their root-mean-square level. The fixture writes one
 * tone file to a temporary folder that serves as content folder for both the world and the mix.
 * Each test then steps its world through a stretch of scene time and compares windows of the mix
 * with the level worked out from the tone's amplitude, the source's volume and the mixer's gain. A
 * step must be followed by its own afterStep, since the mix follows the sources frame by frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <sndfile.h>

#include "AudioMix.h"
#include "host/AudioSource.h"
#include "settings/Settings.h"
#include "support/TestWorld.h"

namespace ll {
namespace {

namespace fs = std::filesystem;

// A content folder with a half-second 441 Hz tone of amplitude 0.5, mono at 22050 Hz (so the mix
// resamples it).
class AudioMixTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running at the same time from deleting
        // each other's folder.
        dir = fs::temp_directory_path() / ("ll-mix-" + std::to_string(::getpid()));
        fs::create_directories(dir / "audio");
        SF_INFO info{};
        info.samplerate = 22050;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        // 11025 samples at 22050 Hz make the half second. It holds 220.5 periods of the tone, so
        // the wave is back near zero where a loop wraps.
        std::vector<float> tone(11025);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 441.0 * static_cast<double>(i) / 22050.0));
        SNDFILE* f = sf_open((dir / "audio/tone.wav").string().c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        sf_writef_float(f, tone.data(), static_cast<sf_count_t>(tone.size()));
        // Closing completes the file, which has to happen before a mix opens it.
        sf_close(f);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs a scene with the tone (looping or not, at a volume) and two silent clips for `seconds`.
    AudioMix run(bool loop, float volume, double seconds) {
        test::TestWorld t({}, dir);
        t.addScene("S", R"({"scene": "S", "clips": {"tone": {"file": "audio/tone.wav"}, "hush": {"length": 0.3},
            "still": {"length": 2.0}}, "objects": [
          {"name": "Tone", "components": [{"type": "AudioSource", "clip": "tone", "enabled": true, "volume": )" +
                            std::to_string(volume) + R"(, "loop": )" + (loop ? "true" : "false") + R"(}]},
          {"name": "Hush", "components": [{"type": "AudioSource", "clip": "hush", "enabled": true}]},
          {"name": "Still", "components": [{"type": "AudioSource", "clip": "still", "enabled": true, "loop": true}]}]})");
        AudioMix mix(dir);
        t.world.loadSceneNow("S");
        // Runs only frames whose whole step fits within `seconds`, so the mix ends there and not
        // one step later; 1e-9 absorbs rounding in the summed frame times.
        while (t.world.nextFrameTime() <= seconds - t.world.options().step + 1e-9) {
            t.world.step();
            mix.afterStep(t.world);
        }
        EXPECT_TRUE(t.errors.empty()) << t.errors.front();
        EXPECT_TRUE(mix.problems().empty()) << mix.problems().front();
        return mix;
    }
    // Samples are interleaved, left then right, so frame i of a channel is at 2 * i + channel: 0
    // to 0.5 s covers frames 0 to 22049. `to` must be later than `from` and within the mix, as
    // neither is checked.
    static double rms(const AudioMix& mix, double from, double to, int channel) {
        const auto a = static_cast<size_t>(from * mix.sampleRate()), b = static_cast<size_t>(to * mix.sampleRate());
        double sum = 0.0;
        for (size_t i = a; i < b; ++i) sum += mix.samples()[2 * i + channel] * mix.samples()[2 * i + channel];
        return std::sqrt(sum / static_cast<double>(b - a));
    }
    fs::path dir;
};

TEST_F(AudioMixTest, MixesTheRealClipAtItsVolumeForItsLengthAndTheSilentOnesAsSilence) {
    const AudioMix mix = run(false, 0.5f, 1.0);
    EXPECT_EQ(mix.samples().size(), 2u * 44100u) << "the mix is as long as the run";
    // A sine's RMS is its amplitude over the square root of 2: 0.5 in the file times volume 0.5
    // gives 0.25, so about 0.177.
    const double tone = 0.5 * 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(rms(mix, 0.0, 0.49, 0), tone, 0.005);
    EXPECT_NEAR(rms(mix, 0.0, 0.49, 1), tone, 0.005) << "a mono clip sounds on both sides";
    EXPECT_NEAR(rms(mix, 0.45, 0.4999, 0), tone, 0.01) << "the clip's last frame is not cut off";
    EXPECT_EQ(rms(mix, 0.501, 1.0, 0), 0.0) << "nothing after the clip ends";
    float peak = 0.0f;
    for (float v : mix.samples()) peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 0.25f, 0.01f);
}

TEST_F(AudioMixTest, ALoopingClipWrapsWithoutAGapAndTheWavHoldsTheMix) {
    const AudioMix mix = run(true, 1.0f, 1.5);
    const double tone = 0.5 / std::sqrt(2.0);
    // The windows from 0.4 and 0.9 straddle the wraps at 0.5 s and 1 s. A silence of some 11 ms in
    // one would already push the level out of tolerance.
    for (double from : {0.0, 0.4, 0.9, 1.3}) EXPECT_NEAR(rms(mix, from, from + 0.2, 0), tone, 0.01) << from;

    const fs::path wav = dir / "mix.wav";
    std::string error;
    ASSERT_TRUE(mix.writeWav(wav, error)) << error;
    SF_INFO info{};
    SNDFILE* f = sf_open(wav.string().c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    sf_close(f);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, static_cast<sf_count_t>(1.5 * 44100));
    EXPECT_FALSE(mix.writeWav("/nonexistent-folder/mix.wav", error));
}

TEST_F(AudioMixTest, FollowsVolumeChangesAndStopsWhenTheSourceIsDisabled) {
    test::TestWorld t({}, dir);
    t.addScene("S", R"({"scene": "S", "clips": {"tone": {"file": "audio/tone.wav"}}, "objects": [
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "tone", "enabled": true, "loop": true}]}]})");
    AudioMix mix(dir);
    t.world.loadSceneNow("S");
    // Takes absolute scene time and carries on from the last frame run, so calls must go forward
    // in time.
    auto until = [&](double seconds) {
        while (t.world.nextFrameTime() <= seconds - t.world.options().step + 1e-9) {
            t.world.step();
            mix.afterStep(t.world);
        }
    };
    until(0.5);
    t.component<AudioSource>("Music").setVolume(0.1f);
    until(1.0);
    t.component<AudioSource>("Music").setEnabled(false);
    until(1.5);
    const double tone = 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(rms(mix, 0.0, 0.5, 0), tone, 0.01);
    // The window opens 20 ms after the change, so the switch itself is not measured.
    EXPECT_NEAR(rms(mix, 0.52, 1.0, 0), 0.1 * tone, 0.002);
    EXPECT_EQ(rms(mix, 1.02, 1.5, 0), 0.0);
}

// The parents' volumes are the mixer's gains: the music holder's source takes the music gain (none
// with the music off), every other source the voices' gain, on top of the core's own volume.
struct GainCase {
    // Becomes the test's name suffix, so it must be unique and made of letters and digits.
    const char* name;
    bool musicHolder;
    Settings settings;
    double expected;  // times the tone's level
};

class AudioMixGains : public AudioMixTest, public ::testing::WithParamInterface<GainCase> {};

TEST_P(AudioMixGains, ScaleMusicAndVoicesApart) {
    test::TestWorld t({}, dir);
    // The trailing comma belongs to the optional component, so the JSON array is valid with or
    // without it.
    const std::string holder = GetParam().musicHolder ? R"({"type": "BGAudio"}, )" : "";
    t.addScene("S", R"({"scene": "S", "clips": {"tone": {"file": "audio/tone.wav"}}, "objects": [
      {"name": "Sound", "components": [)" +
                        holder +
                        R"({"type": "AudioSource", "clip": "tone", "enabled": true, "loop": true, "volume": 0.5}]}]})");
    AudioMix mix(dir);
    // Set before the first step, so the whole window is mixed at these gains.
    mix.setGains(mixerGain(GetParam().settings, true), mixerGain(GetParam().settings, false));
    t.world.loadSceneNow("S");
    // Runs one frame more than the other loops, the one starting at 0.5 s, so the measured window
    // is fully covered.
    while (t.world.nextFrameTime() <= 0.5 + 1e-9) {
        t.world.step();
        mix.afterStep(t.world);
    }
    // Tone amplitude, gain, source volume: VoiceQuarter expects 0.5 * 0.25 * 0.5 / sqrt(2), about
    // 0.044.
    EXPECT_NEAR(rms(mix, 0.0, 0.5, 0), 0.5 * GetParam().expected * 0.5 / std::sqrt(2.0), 0.002);
}

Settings volumes(bool music, double musicVolume, double voiceVolume) {
    Settings s;
    s.music = music;
    s.musicVolume = musicVolume;
    s.voiceVolume = voiceVolume;
    return s;
}

// The music and voice gains differ in every case but the defaults, so taking the wrong one fails:
// MusicOff would sound at 1.0, and VoiceQuarter would be silent.
INSTANTIATE_TEST_SUITE_P(Settings, AudioMixGains,
                         ::testing::Values(GainCase{"MusicDefaults", true, Settings{}, 1.0},
                                           GainCase{"MusicHalf", true, volumes(true, 0.5, 0.2), 0.5},
                                           GainCase{"MusicOff", true, volumes(false, 1.0, 1.0), 0.0},
                                           GainCase{"VoiceQuarter", false, volumes(false, 0.5, 0.25), 0.25}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ll
