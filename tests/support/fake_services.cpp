#include "fake_services.h"

#include <QDir>

namespace vesk::test {

std::optional<std::int64_t> FakePreferences::getInt(const QString& key) const {
    const QVariant v = values.value(key);
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    return std::nullopt;
}
std::optional<double> FakePreferences::getDouble(const QString& key) const {
    const QVariant v = values.value(key);
    if (v.typeId() == QMetaType::Double)
        return v.toDouble();
    return std::nullopt;
}
std::optional<bool> FakePreferences::getBool(const QString& key) const {
    const QVariant v = values.value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return std::nullopt;
}
std::optional<QString> FakePreferences::getString(const QString& key) const {
    const QVariant v = values.value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

#define VESK_FAKE_WRITE(expr)                                                                      \
    writes.push_back(key);                                                                         \
    if (failWrites) {                                                                              \
        reportStoreFailure(failReason);                                                            \
        return false;                                                                              \
    }                                                                                              \
    values.insert(key, expr);                                                                      \
    return true;

bool FakePreferences::setInt(const QString& key, std::int64_t value) {
    VESK_FAKE_WRITE(QVariant::fromValue<qlonglong>(value))
}
bool FakePreferences::setDouble(const QString& key, double value) {
    VESK_FAKE_WRITE(value)
}
bool FakePreferences::setBool(const QString& key, bool value) {
    VESK_FAKE_WRITE(value)
}
bool FakePreferences::setString(const QString& key, const QString& value){VESK_FAKE_WRITE(value)}
#undef VESK_FAKE_WRITE

QCoro::Task<std::optional<platform::OpenedFile>> FakeFileDialogs::openFile(
    const QString&, const QStringList& extensions, qint64 maxBytes) {
    requestedExtensions.push_back(extensions);
    if (openAnswers.empty())
        co_return std::nullopt;
    auto answer = openAnswers.front();
    openAnswers.pop_front();
    // Like the desktop dialog, a file over the limit arrives cut just past it.
    if (answer && answer->bytes.size() > maxBytes + 1)
        answer->bytes.truncate(maxBytes + 1);
    co_return answer;
}

QCoro::Task<std::optional<QString>>
FakeFileDialogs::saveFileLocation(const QString& title, const QString& suggestedName,
                                  const QStringList& extensions) {
    saveTitles.append(title);
    suggestedNames.append(suggestedName);
    requestedExtensions.push_back(extensions);
    if (saveAnswers.empty())
        co_return std::nullopt;
    auto answer = saveAnswers.front();
    saveAnswers.pop_front();
    co_return answer;
}

QCoro::Task<std::optional<QString>>
FakeFileDialogs::openFileLocation(const QString&, const QStringList& extensions) {
    requestedExtensions.push_back(extensions);
    if (openLocationAnswers.empty())
        co_return std::nullopt;
    auto answer = openLocationAnswers.front();
    openLocationAnswers.pop_front();
    co_return answer;
}

platform::ServiceBrowser::StartResult FakeServiceBrowser::start(const QString& serviceType,
                                                                Listener listener) {
    startedTypes.append(serviceType);
    if (!startError.isEmpty())
        return {std::nullopt, startError};
    listeners.push_back(std::move(listener));
    return {static_cast<int>(listeners.size()), {}};
}

namespace {
template <class Fake, class Base>
Fake& install(void (platform::Registry::*set)(std::unique_ptr<Base>)) {
    auto service = std::make_unique<Fake>();
    Fake& ref = *service;
    (platform::Registry::instance().*set)(std::move(service));
    return ref;
}
} // namespace

FakeServices::FakeServices()
    : preferences(install<FakePreferences>(&platform::Registry::setPreferences)),
      audio(install<FakeAudioPlayer>(&platform::Registry::setAudioPlayer)),
      haptics(install<FakeHaptics>(&platform::Registry::setHaptics)),
      fileDialogs(install<FakeFileDialogs>(&platform::Registry::setFileDialogs)),
      browser(install<FakeServiceBrowser>(&platform::Registry::setServiceBrowser)),
      version(install<FakeVersionInfo>(&platform::Registry::setVersionInfo)),
      urls(install<FakeUrlOpener>(&platform::Registry::setUrlOpener)),
      directories(install<FakeDirectories>(&platform::Registry::setDirectories)) {
    QDir().mkpath(directories.documentsDir());
    QDir().mkpath(directories.privateTempDir());
    QDir().mkpath(directories.appDataDir());
}

FakeServices::~FakeServices() {
    platform::Registry::instance().clear();
}

} // namespace vesk::test
