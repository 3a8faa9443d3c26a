// Audio sources and the global listener pause. Nothing is heard headless;
// what is tracked is what the game can observe: what plays, for how long,
// and whether it is paused.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/behaviour.h"

namespace engine {

class AudioSource final : public Behaviour {
    CARSIM_COMPONENT(AudioSource, Behaviour)

public:
    static void declare(Class<AudioSource>& c);
    AudioSource() = default;
    AudioSource(const AudioSource& o)
        : Behaviour(o), clip(o.clip), volume(o.volume), mute(o.mute), loop(o.loop), playOnAwake(o.playOnAwake) {}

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
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    int playCount_ = 0;
    std::vector<float> oneShots_;  // seconds left of each one-shot
};

class Engine;

class AudioSystem {
public:
    explicit AudioSystem(Engine& e) : engine_(e) {}
    // The listener's pause: every source stops advancing.
    bool pause() const { return paused_; }
    void setPause(bool p) { paused_ = p; }
    // The listener's volume, 0..1, over every source (a fade-out lowers it).
    float volume() const { return volume_; }
    void setVolume(float v) { volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : volume_; }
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
