// discover: the devices on the local network, found by DNS-SD as the connection screen finds them
// (the same filter, the same id from the announced name).

#include "commands.h"

#include "common/clock.h"
#include "connection/connection_screen_state.h"
#include "platform/services.h"
#include "services/avahi_browser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace vesk::cli {

namespace {

QCoro::Task<int> runDiscover(Session& session, const QCommandLineParser& parser) {
    const double seconds = parser.isSet(QStringLiteral("timeout"))
                               ? secondsOption(parser, QStringLiteral("timeout"))
                               : 3.0;
    if (!(seconds > 0))
        throw UsageError(QStringLiteral("--timeout takes a time above 0"));
    platform::Registry::instance().setServiceBrowser(std::make_unique<host::AvahiServiceBrowser>());
    ConnectionScreenState discovery(session.context());
    discovery.open();
    session.progress(QStringLiteral("looking for devices for %1 s").arg(seconds));
    // Looked at in short steps: without a daemon the answer is known at once, and waiting out
    // the whole time before saying so only slows a script down.
    int waitedMs = 0;
    const int lookMs = ConnectionScreenState::discoveryDelayMs + static_cast<int>(seconds * 1000);
    while (waitedMs < lookMs && !discovery.discoveryProblem()) {
        const int stepMs = std::min(100, lookMs - waitedMs);
        co_await Scheduler::current().delay(stepMs, nullptr);
        waitedMs += stepMs;
    }
    if (const auto& problem = discovery.discoveryProblem())
        throw Failure(*problem);
    const auto found = discovery.sortedDiscoveredServices();
    discovery.close();
    QJsonArray list;
    QString text;
    for (const DiscoveredDevice& device : found) {
        const QString address =
            device.addresses.value(0) + (device.port != 80 && device.port > 0
                                             ? QStringLiteral(":%1").arg(device.port)
                                             : QString());
        const auto id = ConnectionScreenState::deviceIdOf(device);
        list.append(QJsonObject{{"id", id ? QJsonValue(*id) : QJsonValue(QJsonValue::Null)},
                                {"address", address},
                                {"name", device.instanceName},
                                {"host", device.hostName}});
        text += QStringLiteral("%1\t%2\t%3\n")
                    .arg(id.value_or(QStringLiteral("-")), address, device.instanceName);
    }
    session.print(session.json() ? QJsonDocument(list).toJson(QJsonDocument::Compact) + '\n'
                                 : text.toUtf8());
    co_return exitDone;
}

} // namespace

Command discoverCommand() {
    return {QStringLiteral("discover"),
            QStringLiteral("[--timeout S]"),
            QStringLiteral("the devices found on the local network by DNS-SD\n"
                           "One line a device: its id (from the announced name), the address to\n"
                           "give --device, and the announced name. Needs the avahi-daemon."),
            [] {
                return QList<QCommandLineOption>{
                    {QStringLiteral("timeout"),
                     QStringLiteral("how long to look, in seconds (default 3)"),
                     QStringLiteral("S")},
                };
            },
            runDiscover,
            false};
}

} // namespace vesk::cli
