#include "common/save_file.h"

#include "platform/services.h"

#include <QSaveFile>

namespace vesk {

QCoro::Task<SaveOutcome> saveThroughDialog(QString title, QString suggestedName,
                                           QString extension, QByteArray bytes) {
    auto dialog = platform::Registry::instance().fileDialogs().saveFileLocation(
        title, suggestedName, QStringList{extension});
    const std::optional<QString> path = co_await std::move(dialog);
    if (!path)
        co_return SaveOutcome{};
    QSaveFile file(*path);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written)
        co_return SaveOutcome{SaveOutcome::Kind::failed, *path, file.errorString()};
    co_return SaveOutcome{SaveOutcome::Kind::saved, *path, {}};
}

} // namespace vesk
