#pragma once

// The small desktop services: version text, URL opening, haptics, the audio player, and the file
// dialogs (the directories are in desktop_directories.h).

#include "platform/services.h"
#include "services/desktop_directories.h"

#include <QPointer>

class QWidget;

namespace vesk::host {

class DesktopVersionInfo final : public platform::VersionInfo {
public:
    QString versionText() const override;
};

class DesktopUrlOpener final : public platform::UrlOpener {
public:
    bool openUrl(const QUrl& url) override;
};

// Desktops have no vibration motor.
class NoHaptics final : public platform::Haptics {
public:
    void vibrate() override {}
};

// The beep's player: the real one (on Qt Multimedia) is the module libvesk_audio.so, loaded when a
// sound is first prepared or played. Until then stopping, the volume
// and the state are those of a player that has played nothing.
class QtAudioPlayer final : public platform::AudioPlayer {
public:
    QtAudioPlayer();
    ~QtAudioPlayer() override;
    void play(const QString& filePath, double volume) override;
    void prepare(const QString& filePath) override;
    void setVolume(double volume) override;
    void stop() override;
    void release() override;
    void setStateListener(std::function<void(const QString&)> listener) override;
    bool isPlaying() const override;

private:
    // The loaded player, or null when the module could not be loaded (said once in the log and to
    // the state listener as "error").
    platform::AudioPlayer* player();

    std::unique_ptr<platform::AudioPlayer> player_;
    std::function<void(const QString&)> listener_;
    bool loadFailed_ = false;
};

// File dialogs modal to the window returned by the given function (the main window).
class QtFileDialogs final : public platform::FileDialogs {
public:
    explicit QtFileDialogs(std::function<QWidget*()> parent);
    QCoro::Task<std::optional<platform::OpenedFile>>
    openFile(const QString& title, const QStringList& extensions, qint64 maxBytes) override;
    QCoro::Task<std::optional<QString>> saveFileLocation(const QString& title,
                                                         const QString& suggestedName,
                                                         const QStringList& extensions) override;
    QCoro::Task<std::optional<QString>> openFileLocation(const QString& title,
                                                         const QStringList& extensions) override;

private:
    std::function<QWidget*()> parent_;
};

} // namespace vesk::host
