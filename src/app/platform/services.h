#pragma once

// The services the application needs from the platform it runs on. The desktop host implements them
// and fills the Registry before the entry point runs; tests register fakes of the same interfaces.
// Nothing in here may depend on Qt Widgets.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vesk::platform {

// Persistent key-value store. Reads return none when the key is missing or holds a value that does
// not read back as the requested type. Writes are applied in call order and report success; a
// write that could not be stored (a read-only or full settings folder) also reaches the store
// failure listener, so that the user can be told once instead of each caller telling it.
class Preferences {
public:
    virtual ~Preferences() = default;
    // Hears why a write could not be stored (the value lasts only until the program closes). A
    // failure before a listener is set is told to it when it is set: start-up writes happen before
    // there is a window to say it in. An empty function stops listening.
    void setStoreFailureListener(std::function<void(const QString& reason)> listener);

    virtual std::optional<std::int64_t> getInt(const QString& key) const = 0;
    virtual std::optional<double> getDouble(const QString& key) const = 0;
    virtual std::optional<bool> getBool(const QString& key) const = 0;
    virtual std::optional<QString> getString(const QString& key) const = 0;
    virtual bool setInt(const QString& key, std::int64_t value) = 0;
    virtual bool setDouble(const QString& key, double value) = 0;
    virtual bool setBool(const QString& key, bool value) = 0;
    virtual bool setString(const QString& key, const QString& value) = 0;
    virtual bool contains(const QString& key) const = 0;
    virtual bool remove(const QString& key) = 0;

protected:
    // Called by an implementation whenever a write did not reach the store.
    void reportStoreFailure(const QString& reason);

private:
    std::function<void(const QString& reason)> storeFailureListener_;
    std::optional<QString> unheardFailure_;
};

// Plays a local sound file. One player per process; starting a new file replaces the current one.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    // Plays the file from its start, or keeps it sounding when it already plays; a player may
    // repeat the sound until stop() so that a clip restarted in time sounds without a gap.
    virtual void play(const QString& filePath, double volume) = 0;
    // Loads the file and opens the sound output ahead of a play() that has to sound at once; the
    // player keeps them until release(). A player with nothing to get ready ignores it.
    virtual void prepare(const QString& filePath) { (void)filePath; }
    // Changes the volume of what is playing (0 to 1) without restarting it.
    virtual void setVolume(double volume) = 0;
    virtual void stop() = 0;
    // Stops and lets go of the loaded sound; the next play() loads the file afresh (it may have
    // been rewritten under the same name).
    virtual void release() = 0;
    virtual bool isPlaying() const = 0;
    // Hears the player's states ("loading", "ready", "playing", "stopped", "error") and
    // "completed" when a sound played to its end.
    virtual void setStateListener(std::function<void(const QString& state)> listener) = 0;
};

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void vibrate() = 0;
};

struct OpenedFile {
    QString path;
    QByteArray bytes;
};

// File dialogs. Each resolves to none when the user cancels (or the file cannot be read).
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // extensions without the dot, e.g. {"csv", "txt"}; empty means any file. At most
    // maxBytes + 1 bytes are read, so a caller sees that a file is over its limit without the
    // whole of a huge file in memory.
    virtual QCoro::Task<std::optional<OpenedFile>>
    openFile(const QString& title, const QStringList& extensions, qint64 maxBytes) = 0;
    virtual QCoro::Task<std::optional<QString>> saveFileLocation(const QString& title,
                                                                 const QString& suggestedName,
                                                                 const QStringList& extensions) = 0;
    // The path of an existing file the user picks, unread: for callers that tell the user why a
    // file cannot be read.
    virtual QCoro::Task<std::optional<QString>> openFileLocation(const QString& title,
                                                                 const QStringList& extensions) = 0;
};

struct DiscoveredService {
    QString instanceName;
    QString hostName;
    QStringList addresses; // IPv4 addresses in dotted form
    int port = 0;
};

// DNS-SD browsing with resolution. start() answers a handle, or an error text when browsing cannot
// start (for example when no daemon runs); callbacks arrive on the UI thread until stop(handle).
class ServiceBrowser {
public:
    struct Listener {
        std::function<void(const DiscoveredService&)> found;
        std::function<void(const DiscoveredService&)> lost;
        std::function<void(const QString& error)> failed;
    };
    struct StartResult {
        std::optional<int> handle;
        QString error;
    };
    virtual ~ServiceBrowser() = default;
    virtual StartResult start(const QString& serviceType, Listener listener) = 0;
    virtual void stop(int handle) = 0;
};

class VersionInfo {
public:
    virtual ~VersionInfo() = default;
    virtual QString versionText() const = 0;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool openUrl(const QUrl& url) = 0;
};

class Directories {
public:
    virtual ~Directories() = default;
    virtual QString documentsDir() const = 0;
    // A directory only this user can read (mode 0700), created on demand; empty when that fails.
    virtual QString privateTempDir() const = 0;
    // Where the program keeps its own files between runs, created on demand; empty when that
    // fails.
    virtual QString appDataDir() const = 0;
};

// The process-wide set of platform services. The host fills it once before the entry point runs.
class Registry {
public:
    static Registry& instance();

    void setPreferences(std::unique_ptr<Preferences> s) { preferences_ = std::move(s); }
    void setAudioPlayer(std::unique_ptr<AudioPlayer> s) { audioPlayer_ = std::move(s); }
    void setHaptics(std::unique_ptr<Haptics> s) { haptics_ = std::move(s); }
    void setFileDialogs(std::unique_ptr<FileDialogs> s) { fileDialogs_ = std::move(s); }
    void setServiceBrowser(std::unique_ptr<ServiceBrowser> s) { serviceBrowser_ = std::move(s); }
    void setVersionInfo(std::unique_ptr<VersionInfo> s) { versionInfo_ = std::move(s); }
    void setUrlOpener(std::unique_ptr<UrlOpener> s) { urlOpener_ = std::move(s); }
    void setDirectories(std::unique_ptr<Directories> s) { directories_ = std::move(s); }

    // Each accessor throws std::logic_error when the service was never registered: that is a
    // wiring mistake of the host or of a test, never a run-time condition.
    Preferences& preferences() const;
    AudioPlayer& audioPlayer() const;
    Haptics& haptics() const;
    FileDialogs& fileDialogs() const;
    ServiceBrowser& serviceBrowser() const;
    VersionInfo& versionInfo() const;
    UrlOpener& urlOpener() const;
    Directories& directories() const;

    void clear();

private:
    std::unique_ptr<Preferences> preferences_;
    std::unique_ptr<AudioPlayer> audioPlayer_;
    std::unique_ptr<Haptics> haptics_;
    std::unique_ptr<FileDialogs> fileDialogs_;
    std::unique_ptr<ServiceBrowser> serviceBrowser_;
    std::unique_ptr<VersionInfo> versionInfo_;
    std::unique_ptr<UrlOpener> urlOpener_;
    std::unique_ptr<Directories> directories_;
};

} // namespace vesk::platform
