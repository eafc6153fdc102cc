#pragma once

// The beep's player on Qt Multimedia (QSoundEffect). It lives in a module of its own,
// libvesk_audio.so, that the program loads when a sound is first wanted (QtAudioPlayer): otherwise
// every start would load, and hold in memory, Qt Multimedia and the sound system's libraries,
// beep or not.

#include "platform/services.h"

#include <memory>

class QSoundEffect;

namespace vesk::host {

class SoundEffectPlayer final : public platform::AudioPlayer {
public:
    SoundEffectPlayer();
    ~SoundEffectPlayer() override;
    void play(const QString& filePath, double volume) override;
    void prepare(const QString& filePath) override;
    void setVolume(double volume) override;
    void stop() override;
    void release() override;
    void setStateListener(std::function<void(const QString&)> listener) override;
    bool isPlaying() const override;

private:
    void makeEffect();

    std::unique_ptr<QSoundEffect> effect_;
    std::function<void(const QString&)> listener_;
    bool stopping_ = false;
};

} // namespace vesk::host

// What the module exports, looked up by name when it is loaded.
extern "C" vesk::platform::AudioPlayer* vesk_create_audio_player();
