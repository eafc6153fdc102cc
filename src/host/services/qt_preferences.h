#pragma once

#include "platform/services.h"

#include <QSettings>

namespace vesk::host {

// The preferences store on top of QSettings (INI file in the user's configuration directory).
// Every write is synced to disk at once, in call order, and checked to have reached it. A value
// that does not read back as the requested type answers none, so that the caller keeps its default.
class QtPreferences final : public platform::Preferences {
public:
    // The per-user store of the program.
    QtPreferences();
    // A store in the given INI file (tests).
    explicit QtPreferences(const QString& iniPath);

    std::optional<std::int64_t> getInt(const QString& key) const override;
    std::optional<double> getDouble(const QString& key) const override;
    std::optional<bool> getBool(const QString& key) const override;
    std::optional<QString> getString(const QString& key) const override;
    bool setInt(const QString& key, std::int64_t value) override;
    bool setDouble(const QString& key, double value) override;
    bool setBool(const QString& key, bool value) override;
    bool setString(const QString& key, const QString& value) override;
    bool contains(const QString& key) const override;
    bool remove(const QString& key) override;

    QString fileName() const { return settings_.fileName(); }

private:
    void reportOpenStatus();
    bool write(const QString& key, const QVariant& value);
    // Syncs to the file; false (and the failure reported) when the file did not take it.
    bool stored();
    bool fileIsWhole() const;
    QString failureReason() const;

    mutable QSettings settings_;
};

} // namespace vesk::host
