// Audio sources and the global listener pause. The audio system tracks what
// the game can observe (what plays, for how long, whether it is paused); an
// AudioOutput backend makes it heard. Headless, nothing is.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/services.h"

namespace engine {

class AudioSource final : public Behaviour {
    CARSIM_COMPONENT(AudioSource, Behaviour)

public:
    static void declare(Class<AudioSource>& c);
    AudioSource() = default;
    AudioSource(const AudioSource&) = default;

    AudioClip* clip = nullptr;
    float volume = 1.0f;
    bool mute = false;
    bool loop = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(AudioClip* c, float volumeScale = 1.0f);
    // Playing (and not paused by Pause()); stays true under the global pause.
    bool isPlaying() const;
    float time() const { return time_; }
    int playCount() const { return playCount_; }  // times Play or PlayOneShot started something

    void advance(float dt);

protected:
    void becameLive() override;
    void becameDead() override;

private:
    Fresh<bool> playing_;
    Fresh<bool> paused_;
    Fresh<float> time_;
    Fresh<int> playCount_;
    Fresh<std::vector<float>> oneShots_;  // seconds left of each one-shot
};

class Engine;

// Where sound goes. Told what starts, stops and pauses; playing a clip to
// its end (or looping it) is the output's own business. The source is passed
// for the call only: an output that keeps it holds a Ref.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void play(AudioSource& source, const AudioClip& clip, float volume, bool oneShot) = 0;
    virtual void stop(AudioSource& source) = 0;                 // every sound of the source
    virtual void setPaused(AudioSource& source, bool paused) = 0;  // the source's own pause
    virtual void setListenerPaused(bool paused) = 0;            // the global pause
};

// Headless: no sound device.
class SilentAudioOutput final : public AudioOutput {
public:
    void play(AudioSource&, const AudioClip&, float, bool) override {}
    void stop(AudioSource&) override {}
    void setPaused(AudioSource&, bool) override {}
    void setListenerPaused(bool) override {}
};

template <>
struct DefaultBackend<AudioOutput> {
    static std::shared_ptr<AudioOutput> create(Engine& e);
};

class AudioSystem {
public:
    explicit AudioSystem(Engine& e) : engine_(e) {}
    // The listener's pause: every source stops advancing.
    bool pause() const { return paused_; }
    void setPause(bool p);
    // The listener's volume, 0..1, over every source (a fade-out lowers it).
    // An output hears it in the volume of each sound started from then on.
    float volume() const { return volume_; }
    void setVolume(float v) { volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : volume_; }
    AudioOutput& output();
    void add(AudioSource* s) { sources_.push_back(s); }
    void remove(AudioSource* s);
    void update();

private:
    Engine& engine_;
    std::vector<AudioSource*> sources_;
    bool paused_ = false;
    float volume_ = 1.0f;
};

}  // namespace engine
