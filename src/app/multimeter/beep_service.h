#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vesk {

class Timer;

// The continuity beep: a half-second clip of a pure tone, written once per pitch as a WAV file in
// the program's private temporary directory, played through the platform's audio player and
// restarted every 400 ms so that it sounds without a gap for as long as continuity holds. Every
// failure is logged and leaves the service silent; none reaches the caller.
class BeepService : public QObject {
    Q_OBJECT
public:
    static constexpr int sampleRate = 44100;
    static constexpr int restartMs = 400;
    static constexpr double defaultPitch = 2500.0;
    // A pitch this close to the current one is the same tone.
    static constexpr double pitchTolerance = 0.5;
    static constexpr const char* loopFileName = "vesk_scope_continuity_loop.wav";

    // The process's service, created at first use. Tests make their own.
    static BeepService& instance();
    BeepService();
    ~BeepService() override;

    QCoro::Task<> startContinuousBeep(bool haptic, double pitch, double volume);
    QCoro::Task<> stopContinuousBeep();
    // Gets the tone of this pitch ready before it is first needed: the loop file is written and
    // the player loads it, so that the first beep sounds at once instead of after the sound
    // system has started. Failures are logged; the beep then starts as it would without.
    void warmUp(double pitch);
    // Stops the tone and lets go of the player; a later start plays again.
    void dispose();
    // Removes the temporary copies of the loop file an interrupted write left; answers how many.
    static int removeStaleTemporaries();
    bool isPlaying() const { return isPlaying_; }
    double lastPitch() const { return lastPitch_; }

    // sin(x) by its Taylor series up to x^9 around the nearest multiple of 2 pi.
    static double sinTaylor(double x);
    // A whole number of periods in about half a second, at 95 % of full scale.
    static std::vector<std::int16_t> loopableTone(double pitch);
    // A canonical 44-byte RIFF/WAVE header (mono, 16 bit, 44.1 kHz) and the samples.
    static QByteArray pcm16ToWav(const std::vector<std::int16_t>& samples);

private:
    QByteArray generateLoopableTone();
    // Writes the loop file for the current pitch (once) and answers its path; throws on failure.
    QString getLoopFilePath();
    void ensureAudioContext();
    void forceRestartClip(const QString& path);
    void listenToPlayer();

    bool audioContextConfigured_ = false;
    bool listening_ = false;
    bool isPlaying_ = false;
    std::unique_ptr<Timer> restartTimer_;
    double lastPitch_ = defaultPitch;
    double volume_ = 1.0;
    bool hapticEnabled_ = false;
    std::optional<QByteArray> cachedWav_;
    std::optional<QString> loopFilePath_;
};

} // namespace vesk
