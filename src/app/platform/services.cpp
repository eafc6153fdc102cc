#include "platform/services.h"

#include <stdexcept>
#include <utility>

namespace vesk::platform {

namespace {
template <class T> T& require(const std::unique_ptr<T>& service, const char* name) {
    if (!service)
        throw std::logic_error(std::string("platform service not registered: ") + name);
    return *service;
}
} // namespace

void Preferences::setStoreFailureListener(std::function<void(const QString& reason)> listener) {
    storeFailureListener_ = std::move(listener);
    if (storeFailureListener_ && unheardFailure_)
        storeFailureListener_(*std::exchange(unheardFailure_, std::nullopt));
}

void Preferences::reportStoreFailure(const QString& reason) {
    if (storeFailureListener_)
        storeFailureListener_(reason);
    else
        unheardFailure_ = reason;
}

Registry& Registry::instance() {
    static Registry registry;
    return registry;
}

Preferences& Registry::preferences() const {
    return require(preferences_, "preferences");
}
AudioPlayer& Registry::audioPlayer() const {
    return require(audioPlayer_, "audio player");
}
Haptics& Registry::haptics() const {
    return require(haptics_, "haptics");
}
FileDialogs& Registry::fileDialogs() const {
    return require(fileDialogs_, "file dialogs");
}
ServiceBrowser& Registry::serviceBrowser() const {
    return require(serviceBrowser_, "service browser");
}
VersionInfo& Registry::versionInfo() const {
    return require(versionInfo_, "version info");
}
UrlOpener& Registry::urlOpener() const {
    return require(urlOpener_, "URL opener");
}
Directories& Registry::directories() const {
    return require(directories_, "directories");
}

void Registry::clear() {
    preferences_.reset();
    audioPlayer_.reset();
    haptics_.reset();
    fileDialogs_.reset();
    serviceBrowser_.reset();
    versionInfo_.reset();
    urlOpener_.reset();
    directories_.reset();
}

} // namespace vesk::platform
