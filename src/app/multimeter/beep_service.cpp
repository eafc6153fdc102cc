#include "multimeter/beep_service.h"

#include "common/clock.h"
#include "common/debug_log.h"
#include "common/save_file.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace vesk {

namespace {

void appendLe(QByteArray& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace

BeepService& BeepService::instance() {
    static auto* service = new BeepService(); // lives as long as the process, like the player
    return *service;
}

BeepService::BeepService() = default;

BeepService::~BeepService() = default;

double BeepService::sinTaylor(double x) {
    constexpr double twoPi = 2 * std::numbers::pi;
    double m = std::fmod(x, twoPi);
    if (m < 0)
        m += twoPi;
    if (m > std::numbers::pi)
        m -= twoPi;
    const double a = m * m;
    return m * (1 + a * (-1.0 / 6 + a * (1.0 / 120 + a * (-1.0 / 5040 + a * (1.0 / 362880)))));
}

std::vector<std::int16_t> BeepService::loopableTone(double pitch) {
    const double cycles = std::max(1.0, std::round(pitch * 0.5));
    const auto n = static_cast<std::size_t>(std::round(cycles / pitch * sampleRate));
    std::vector<std::int16_t> samples(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double value = std::round(
            sinTaylor(2 * std::numbers::pi * pitch * static_cast<double>(i) / sampleRate) * 0.95 *
            32767);
        samples[i] = static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
    }
    return samples;
}

QByteArray BeepService::pcm16ToWav(const std::vector<std::int16_t>& samples) {
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    QByteArray wav;
    wav.reserve(44 + static_cast<qsizetype>(dataSize));
    wav.append("RIFF");
    appendLe(wav, 36 + dataSize, 4);
    wav.append("WAVE");
    wav.append("fmt ");
    appendLe(wav, 16, 4);
    appendLe(wav, 1, 2); // PCM
    appendLe(wav, 1, 2); // mono
    appendLe(wav, sampleRate, 4);
    appendLe(wav, sampleRate * 2, 4);
    appendLe(wav, 2, 2);
    appendLe(wav, 16, 2);
    wav.append("data");
    appendLe(wav, dataSize, 4);
    for (const std::int16_t s : samples)
        appendLe(wav, static_cast<std::uint16_t>(s), 2);
    return wav;
}

QByteArray BeepService::generateLoopableTone() {
    if (!cachedWav_)
        cachedWav_ = pcm16ToWav(loopableTone(lastPitch_));
    return *cachedWav_;
}

int BeepService::removeStaleTemporaries() {
    return vesk::removeStaleTemporaries(
        platform::Registry::instance().directories().privateTempDir(),
        [](const QString& name) { return name == QLatin1String(loopFileName); });
}

QString BeepService::getLoopFilePath() {
    // The file is written once per pitch; it is written again when something removed it.
    if (loopFilePath_ && QFile::exists(*loopFilePath_))
        return *loopFilePath_;
    const QString dir = platform::Registry::instance().directories().privateTempDir();
    if (dir.isEmpty() || !QDir().mkpath(dir))
        throw std::runtime_error("no private temporary directory");
    const QString path = dir + QLatin1Char('/') + QLatin1String(loopFileName);
    const QByteArray bytes = generateLoopableTone();
    // Written aside and renamed: a player never reads half a file.
    if (const std::optional<QString> error = writeFileAtomically(path, bytes))
        throw std::runtime_error(("cannot write " + path + ": " + *error).toStdString());
    loopFilePath_ = path;
    return path;
}

void BeepService::ensureAudioContext() {
    if (audioContextConfigured_)
        return;
    // Tried once per process; on the desktop the tone simply mixes with other sounds.
    audioContextConfigured_ = true;
}

void BeepService::listenToPlayer() {
    if (listening_)
        return;
    listening_ = true;
    platform::Registry::instance().audioPlayer().setStateListener([](const QString& state) {
        if (state == QLatin1String("completed"))
            debugLog(QStringLiteral("[BeepService] onPlayerComplete fired"));
        else
            debugLog(QStringLiteral("[BeepService] player state changed: ") + state);
    });
}

QCoro::Task<> BeepService::startContinuousBeep(bool haptic, double pitch, double volume) {
    QPointer<BeepService> self(this);
    hapticEnabled_ = haptic;
    const bool pitchChanged = std::fabs(pitch - lastPitch_) > pitchTolerance;
    if (pitchChanged)
        lastPitch_ = pitch;
    if (isPlaying_) {
        if (!pitchChanged) {
            volume_ = volume;
            try {
                platform::Registry::instance().audioPlayer().setVolume(volume);
            } catch (const std::exception& e) {
                debugLog(QStringLiteral("[BeepService] live setVolume FAILED: ") + errorText(e));
            }
            co_return;
        }
        auto stopping = stopContinuousBeep();
        co_await std::move(stopping);
        if (!self)
            co_return;
    }
    if (pitchChanged) {
        cachedWav_.reset();
        loopFilePath_.reset();
    }
    isPlaying_ = true;
    volume_ = volume;
    debugLog(QStringLiteral("[BeepService] startContinuousBeep() called (pitch=%1 volume=%2)")
                 .arg(pitch)
                 .arg(volume));
    try {
        ensureAudioContext();
        const QString path = getLoopFilePath();
        debugLog(QStringLiteral("[BeepService] loop file path: ") + path);
        auto& player = platform::Registry::instance().audioPlayer();
        listenToPlayer();
        if (pitchChanged)
            player.release(); // the file was rewritten under the same name
        player.play(path, volume);
        debugLog(QStringLiteral("[BeepService] play() returned normally"));
        if (hapticEnabled_)
            platform::Registry::instance().haptics().vibrate();
        restartTimer_ = Scheduler::current().createTimer();
        connect(restartTimer_.get(), &Timer::timeout, this,
                [this, path] { forceRestartClip(path); });
        restartTimer_->start(restartMs);
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("[BeepService] startContinuousBeep FAILED: ") + errorText(e));
        debugLog(QStringLiteral("[BeepService] Stack: startContinuousBeep"));
        isPlaying_ = false;
    }
}

void BeepService::warmUp(double pitch) {
    if (isPlaying_)
        return;
    try {
        auto& player = platform::Registry::instance().audioPlayer();
        if (std::fabs(pitch - lastPitch_) > pitchTolerance) {
            lastPitch_ = pitch;
            cachedWav_.reset();
            loopFilePath_.reset();
            player.release(); // the file is rewritten under the same name
        }
        const QString path = getLoopFilePath();
        listenToPlayer();
        player.prepare(path);
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("[BeepService] warmUp FAILED: ") + errorText(e));
    }
}

QCoro::Task<> BeepService::stopContinuousBeep() {
    if (!isPlaying_)
        co_return;
    isPlaying_ = false;
    restartTimer_.reset();
    try {
        platform::Registry::instance().audioPlayer().stop();
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("[BeepService] stopContinuousBeep FAILED: ") + errorText(e));
    }
}

void BeepService::forceRestartClip(const QString& path) {
    if (!isPlaying_)
        return;
    try {
        // play() starts the clip from its beginning whether or not it still sounds; a stop
        // first would leave a gap (and some players do not start again right after a stop).
        platform::Registry::instance().audioPlayer().play(path, volume_);
        if (hapticEnabled_)
            platform::Registry::instance().haptics().vibrate();
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("[BeepService] forced restart FAILED: ") + errorText(e));
    }
}

void BeepService::dispose() {
    isPlaying_ = false;
    restartTimer_.reset();
    try {
        platform::Registry::instance().audioPlayer().release();
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("[BeepService] dispose FAILED: ") + errorText(e));
    }
}

} // namespace vesk
