/*
 * Keeps the playback state of each source and tells the output backend when sounds start, stop or
 * pause. A source joins the system's list on becoming live and leaves it on becoming dead, and
 * update() advances the listed ones. Nothing comes back from the output: the end of a clip is
 * worked out here from its length, so isPlaying() answers the same with the silent backend.
 */
#include "platform/engine/audio.h"

#include <algorithm>

#include "platform/engine/engine.h"

namespace engine {

CARSIM_REGISTER(AudioSource)

void AudioSource::declare(Class<AudioSource>& c) {
    c.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("mute", &AudioSource::mute)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .op("Play", &AudioSource::Play)
        .op("Stop", &AudioSource::Stop)
        .op("Pause", &AudioSource::Pause)
        .op("UnPause", &AudioSource::UnPause);
}

void AudioSource::Play() {
    if (!isLive()) return;  // an inactive source cannot play
    playing_ = clip != nullptr;
    paused_ = false;
    time_ = 0;
    if (!playing_) return;
    ++playCount_;
    // A muted source starts at volume 0 instead of being skipped, so its time and play count run
    // as usual. Volume 0.5 under a listener volume of 0.4 gives 0.2.
    engine().audio().output().play(*this, *clip, mute ? 0.0f : volume * engine().audio().volume(), false);
}

void AudioSource::Stop() {
    // Read before the state is cleared, so that a source with nothing sounding sends no stop.
    bool sounding = playing_ || !oneShots_.empty();
    playing_ = false;
    paused_ = false;
    time_ = 0;
    oneShots_.clear();
    if (sounding && gameObject()) engine().audio().output().stop(*this);
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    engine().audio().output().setPaused(*this, true);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    engine().audio().output().setPaused(*this, false);
}

void AudioSource::PlayOneShot(AudioClip* c, float volumeScale) {
    if (!isLive() || !c) return;
    // Kept only as seconds left, so one-shots can overlap and leave playing_ and time_ alone.
    oneShots_.push_back(c->length);
    ++playCount_;
    engine().audio().output().play(*this, *c, mute ? 0.0f : volume * volumeScale * engine().audio().volume(), true);
}

bool AudioSource::isPlaying() const { return (playing_ && !paused_) || !oneShots_.empty(); }

void AudioSource::advance(float dt) {
    if (playing_ && !paused_ && clip) {
        time_ += dt;
        if (time_ >= clip->length) {
            // Looping keeps the remainder: with length 2, time 1.9 and dt 0.3 give 2.2, which
            // wraps to 0.2. A clip of length 0 would wrap forever, so it ends instead.
            if (loop && clip->length > 0) {
                while (time_ >= clip->length) time_ -= clip->length;
            } else {
                playing_ = false;
                time_ = 0;
            }
        }
    }
    for (float& left : oneShots_) left -= dt;
    std::erase_if(oneShots_, [](float left) { return left <= 0; });
}

void AudioSource::becameLive() {
    engine().audio().add(this);
    Behaviour::becameLive();
    // Runs each time the source becomes live, not just the first.
    if (playOnAwake) Play();
}

void AudioSource::becameDead() {
    Stop();
    engine().audio().remove(this);
    Behaviour::becameDead();
}

std::shared_ptr<AudioOutput> DefaultBackend<AudioOutput>::create(Engine&) {
    return std::make_shared<SilentAudioOutput>();
}

AudioOutput& AudioSystem::output() { return engine_.service<AudioOutput>(); }

void AudioSystem::setPause(bool p) {
    if (p == paused_) return;
    paused_ = p;
    output().setListenerPaused(p);
}

void AudioSystem::remove(AudioSource* s) {
    auto it = std::find(sources_.begin(), sources_.end(), s);
    if (it != sources_.end()) sources_.erase(it);
}

void AudioSystem::update() {
    if (paused_) return;
    // Sounds play on in real time, whatever the time scale.
    float dt = engine_.time().unscaledDeltaTime();
    // advance() calls no game code, so sources_ cannot change during this loop.
    for (AudioSource* s : sources_) s->advance(dt);
}

}  // namespace engine
