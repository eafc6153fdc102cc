#include "services/desktop_services.h"

#include "common/debug_log.h"
#include "common/module_loader.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <QCoro/QCoroSignal>

namespace vesk::host {

QString DesktopVersionInfo::versionText() const {
    return QStringLiteral(VESK_PROJECT_VERSION);
}

bool DesktopUrlOpener::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

// The sound effect (and with it the media framework) is made at the first play, not at start-up.
QtAudioPlayer::QtAudioPlayer() = default;
QtAudioPlayer::~QtAudioPlayer() = default;

platform::AudioPlayer* QtAudioPlayer::player() {
    if (player_ || loadFailed_)
        return player_.get();
    using Create = platform::AudioPlayer* (*)();
    const auto create = reinterpret_cast<Create>(
        resolveModuleFunction(QStringLiteral("libvesk_audio.so"), "vesk_create_audio_player"));
    if (!create) {
        // Said once (the loader logs why); the beep stays silent for the rest of the run.
        loadFailed_ = true;
        if (listener_)
            listener_(QStringLiteral("error"));
        return nullptr;
    }
    player_.reset(create());
    if (listener_)
        player_->setStateListener(listener_);
    return player_.get();
}

void QtAudioPlayer::setStateListener(std::function<void(const QString&)> listener) {
    listener_ = std::move(listener);
    if (player_)
        player_->setStateListener(listener_);
}

void QtAudioPlayer::play(const QString& filePath, double volume) {
    if (auto* p = player())
        p->play(filePath, volume);
}

void QtAudioPlayer::prepare(const QString& filePath) {
    if (auto* p = player())
        p->prepare(filePath);
}

void QtAudioPlayer::setVolume(double volume) {
    if (player_)
        player_->setVolume(volume);
}

void QtAudioPlayer::stop() {
    if (player_)
        player_->stop();
}

void QtAudioPlayer::release() {
    if (player_)
        player_->release();
}

bool QtAudioPlayer::isPlaying() const {
    return player_ && player_->isPlaying();
}

namespace {
QString nameFilter(const QStringList& extensions) {
    if (extensions.isEmpty())
        return QCoreApplication::translate("FileDialogs", "All files (*)");
    QStringList patterns;
    for (const auto& ext : extensions)
        patterns << QStringLiteral("*.") + ext;
    return QCoreApplication::translate("FileDialogs", "%1 files (%2)")
        .arg(extensions.join(QLatin1Char('/')).toUpper(), patterns.join(QLatin1Char(' ')));
}
} // namespace

QtFileDialogs::QtFileDialogs(std::function<QWidget*()> parent) : parent_(std::move(parent)) {}

QCoro::Task<std::optional<platform::OpenedFile>>
QtFileDialogs::openFile(const QString& title, const QStringList& extensions, qint64 maxBytes) {
    auto choosing = openFileLocation(title, extensions);
    const std::optional<QString> path = co_await std::move(choosing);
    if (!path)
        co_return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        debugLog(QStringLiteral("FileDialogs: cannot read %1: %2")
                     .arg(file.fileName(), file.errorString()));
        co_return std::nullopt;
    }
    co_return platform::OpenedFile{file.fileName(), file.read(maxBytes + 1)};
}

QCoro::Task<std::optional<QString>> QtFileDialogs::openFileLocation(const QString& title,
                                                                    const QStringList& extensions) {
    QPointer<QFileDialog> dialog = new QFileDialog(parent_ ? parent_() : nullptr, title);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(nameFilter(extensions));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->open();
    auto finished = qCoro(dialog.data(), &QDialog::finished);
    const int result = co_await finished;
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

QCoro::Task<std::optional<QString>> QtFileDialogs::saveFileLocation(const QString& title,
                                                                    const QString& suggestedName,
                                                                    const QStringList& extensions) {
    QPointer<QFileDialog> dialog = new QFileDialog(parent_ ? parent_() : nullptr, title);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(nameFilter(extensions));
    if (!extensions.isEmpty())
        dialog->setDefaultSuffix(extensions.first());
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->selectFile(suggestedName);
    dialog->open();
    auto finished = qCoro(dialog.data(), &QDialog::finished);
    const int result = co_await finished;
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

} // namespace vesk::host
