#pragma once

#include "qt_printers.h"

#include "platform/services.h"

#include <QMap>
#include <QTemporaryDir>
#include <QVariant>

#include <deque>
#include <vector>

namespace vesk::test {

// In-memory preferences with strict types: a read of another type than the stored one answers none.
class FakePreferences final : public platform::Preferences {
public:
    std::optional<std::int64_t> getInt(const QString& key) const override;
    std::optional<double> getDouble(const QString& key) const override;
    std::optional<bool> getBool(const QString& key) const override;
    std::optional<QString> getString(const QString& key) const override;
    bool setInt(const QString& key, std::int64_t value) override;
    bool setDouble(const QString& key, double value) override;
    bool setBool(const QString& key, bool value) override;
    bool setString(const QString& key, const QString& value) override;
    bool contains(const QString& key) const override { return values.contains(key); }
    bool remove(const QString& key) override { return values.remove(key) > 0; }

    QMap<QString, QVariant> values;
    std::vector<QString> writes; // keys in write order
    bool failWrites = false;     // every set fails and tells the store failure listener why
    QString failReason = QStringLiteral("the disk is full");
};

class FakeAudioPlayer final : public platform::AudioPlayer {
public:
    void play(const QString& filePath, double volume) override {
        plays.push_back({filePath, volume});
        playing = true;
    }
    void prepare(const QString& filePath) override { prepared.push_back(filePath); }
    void setVolume(double volume) override { volumes.push_back(volume); }
    void stop() override {
        ++stops;
        playing = false;
    }
    void release() override {
        ++releases;
        playing = false;
    }
    bool isPlaying() const override { return playing; }
    void setStateListener(std::function<void(const QString&)> l) override {
        listener = std::move(l);
    }

    struct Play {
        QString path;
        double volume;
    };
    std::vector<Play> plays;
    std::vector<QString> prepared;
    std::vector<double> volumes;
    int stops = 0;
    int releases = 0;
    std::function<void(const QString&)> listener;
    bool playing = false;
};

class FakeHaptics final : public platform::Haptics {
public:
    void vibrate() override { ++count; }
    int count = 0;
};

// Answers from scripts; an empty script answers "cancelled".
class FakeFileDialogs final : public platform::FileDialogs {
public:
    QCoro::Task<std::optional<platform::OpenedFile>>
    openFile(const QString& title, const QStringList& extensions, qint64 maxBytes) override;
    QCoro::Task<std::optional<QString>> saveFileLocation(const QString& title,
                                                         const QString& suggestedName,
                                                         const QStringList& extensions) override;
    QCoro::Task<std::optional<QString>> openFileLocation(const QString& title,
                                                         const QStringList& extensions) override;

    std::deque<std::optional<platform::OpenedFile>> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    std::deque<std::optional<QString>> openLocationAnswers;
    QStringList saveTitles;
    QStringList suggestedNames;
    std::vector<QStringList> requestedExtensions;
};

class FakeServiceBrowser final : public platform::ServiceBrowser {
public:
    StartResult start(const QString& serviceType, Listener listener) override;
    void stop(int handle) override { stopped.push_back(handle); }

    QString startError; // non-empty: start fails with it
    QStringList startedTypes;
    std::vector<Listener> listeners;
    std::vector<int> stopped;
};

class FakeVersionInfo final : public platform::VersionInfo {
public:
    QString versionText() const override { return version; }
    QString version = QStringLiteral("1.2.3");
};

class FakeUrlOpener final : public platform::UrlOpener {
public:
    bool openUrl(const QUrl& url) override {
        opened.push_back(url);
        return succeeds;
    }
    std::vector<QUrl> opened;
    bool succeeds = true;
};

class FakeDirectories final : public platform::Directories {
public:
    QString documentsDir() const override { return root.path() + QStringLiteral("/Documents"); }
    QString privateTempDir() const override { return root.path() + QStringLiteral("/tmp"); }
    QString appDataDir() const override { return root.path() + QStringLiteral("/data"); }
    QTemporaryDir root;
};

// Registers a fresh fake of every service for the lifetime of a test, then clears the registry.
class FakeServices {
public:
    FakeServices();
    ~FakeServices();
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    FakePreferences& preferences;
    FakeAudioPlayer& audio;
    FakeHaptics& haptics;
    FakeFileDialogs& fileDialogs;
    FakeServiceBrowser& browser;
    FakeVersionInfo& version;
    FakeUrlOpener& urls;
    FakeDirectories& directories;
};

} // namespace vesk::test
