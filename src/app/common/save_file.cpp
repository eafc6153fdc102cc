#include "common/save_file.h"

#include "platform/services.h"

#include <QSaveFile>

namespace vesk {

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return std::nullopt;
    return file.errorString();
}

QCoro::Task<SaveOutcome> saveThroughDialog(QString title, QString suggestedName, QString extension,
                                           QByteArray bytes) {
    auto dialog = platform::Registry::instance().fileDialogs().saveFileLocation(
        title, suggestedName, QStringList{extension});
    const std::optional<QString> path = co_await std::move(dialog);
    if (!path)
        co_return SaveOutcome{};
    if (const std::optional<QString> error = writeFileAtomically(*path, bytes))
        co_return SaveOutcome{SaveOutcome::Kind::failed, *path, *error};
    co_return SaveOutcome{SaveOutcome::Kind::saved, *path, {}};
}

} // namespace vesk
