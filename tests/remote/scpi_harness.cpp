// The command server as `vesk_cli scpi` runs it, for the benchmark:
// vesk_scpi_harness [--device ADDRESS] [--listen HOST:PORT]. The device is the demo unless told.

#include "device/device.h"
#include "platform/services.h"
#include "remote/scpi_program.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// No data folder: the sweeps here are never corrected by a calibration someone kept.
class NoDirectories final : public vesk::platform::Directories {
public:
    QString documentsDir() const override { return {}; }
    QString privateTempDir() const override { return {}; }
    QString appDataDir() const override { return {}; }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(VESK_PROJECT_VERSION));
    QString address = vesk::demoDeviceAddress();
    QString listen;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype k = 1; k < arguments.size(); ++k) {
        if (arguments[k] == QLatin1String("--device") && k + 1 < arguments.size()) {
            address = arguments[++k];
        } else if (arguments[k] == QLatin1String("--listen") && k + 1 < arguments.size()) {
            listen = arguments[++k];
        } else {
            std::fprintf(stderr,
                         "usage: vesk_scpi_harness [--device ADDRESS] [--listen HOST:PORT]\n");
            return 2;
        }
    }
    vesk::platform::Registry::instance().setDirectories(std::make_unique<NoDirectories>());
    vesk::DeviceDirectory devices;
    return vesk::scpi::runScpiServer(devices.deviceFor(address), listen);
}
