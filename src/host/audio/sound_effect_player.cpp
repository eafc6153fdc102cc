#include "audio/sound_effect_player.h"

#include <QSoundEffect>
#include <QUrl>

#include <algorithm>

namespace vesk::host {

SoundEffectPlayer::SoundEffectPlayer() = default;
SoundEffectPlayer::~SoundEffectPlayer() = default;

void SoundEffectPlayer::makeEffect() {
    effect_ = std::make_unique<QSoundEffect>();
    auto* effect = effect_.get();
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [this, effect] {
        if (!listener_)
            return;
        switch (effect->status()) {
        case QSoundEffect::Loading:
            listener_(QStringLiteral("loading"));
            break;
        case QSoundEffect::Ready:
            listener_(QStringLiteral("ready"));
            break;
        case QSoundEffect::Error:
            listener_(QStringLiteral("error"));
            break;
        case QSoundEffect::Null:
            break;
        }
    });
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [this, effect] {
        if (!listener_)
            return;
        const bool playing = effect->isPlaying();
        listener_(playing ? QStringLiteral("playing") : QStringLiteral("stopped"));
        if (!playing && !stopping_)
            listener_(QStringLiteral("completed"));
    });
}

void SoundEffectPlayer::setStateListener(std::function<void(const QString&)> listener) {
    listener_ = std::move(listener);
}

void SoundEffectPlayer::play(const QString& filePath, double volume) {
    if (!effect_)
        makeEffect();
    const QUrl source = QUrl::fromLocalFile(filePath);
    // QSoundEffect cannot restart a sound that is still playing (its output stops and it
    // reports the sound as finished), so the clip loops until stop() instead: a call for the
    // sound that is already playing keeps it going without a gap.
    if (effect_->source() == source && effect_->isPlaying()) {
        setVolume(volume);
        return;
    }
    if (effect_->source() != source)
        effect_->setSource(source);
    setVolume(volume);
    effect_->setLoopCount(QSoundEffect::Infinite);
    effect_->play();
}

void SoundEffectPlayer::prepare(const QString& filePath) {
    // Making the effect starts the sound system (the media backend and the default output), the
    // slow part of a first play(); setting the source loads and decodes the clip.
    if (!effect_)
        makeEffect();
    const QUrl source = QUrl::fromLocalFile(filePath);
    if (effect_->source() != source)
        effect_->setSource(source);
}

void SoundEffectPlayer::setVolume(double volume) {
    if (effect_)
        effect_->setVolume(static_cast<float>(std::clamp(volume, 0.0, 1.0)));
}

void SoundEffectPlayer::stop() {
    stopping_ = true;
    if (effect_)
        effect_->stop();
    stopping_ = false;
}

void SoundEffectPlayer::release() {
    stop();
    effect_.reset();
}

bool SoundEffectPlayer::isPlaying() const {
    return effect_ && effect_->isPlaying();
}

} // namespace vesk::host

extern "C" Q_DECL_EXPORT vesk::platform::AudioPlayer* vesk_create_audio_player() {
    return new vesk::host::SoundEffectPlayer();
}
