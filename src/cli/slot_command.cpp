// slot read N FILE / slot write N FILE: the arbitrary-waveform slots 1 to 4, in the editor's
// waveform file formats, behind the same firmware gate as the editor.

#include "commands.h"
#include "terminal_presenter.h"

#include "common/save_file.h"
#include "firmware/firmware_gates.h"
#include "generator/waveform_file.h"

#include <QFile>

#include <cstdio>

namespace vesk::cli {

namespace {

QCoro::Task<int> runSlot(Session& session, const QCommandLineParser& parser) {
    const QStringList words = parser.positionalArguments();
    if (words.size() != 3 ||
        (words[0] != QLatin1String("read") && words[0] != QLatin1String("write")))
        throw UsageError(QStringLiteral("slot takes read or write, a slot number and a file"));
    const bool reading = words[0] == QLatin1String("read");
    bool ok = false;
    const int number = words[1].toInt(&ok);
    if (!ok || number < 1 || number > arbitrarySlotCount)
        throw UsageError(QStringLiteral("the slots are numbered 1 to %1, not '%2'")
                             .arg(arbitrarySlotCount)
                             .arg(words[1]));
    const int slot = number - 1;
    const QString path = words[2];
    const bool stdio = path == QLatin1String("-");

    QByteArray samples;
    if (!reading) {
        QFile file;
        const bool opened = stdio ? file.open(stdin, QIODevice::ReadOnly)
                                  : (file.setFileName(path), file.open(QIODevice::ReadOnly));
        if (!opened)
            throw Failure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        const QByteArray text = file.read(waveformFileMaxBytes + 1);
        if (text.size() > waveformFileMaxBytes)
            throw Failure(QStringLiteral("%1 is too large for a waveform").arg(path));
        const WaveformImport import = parseWaveformFile(text);
        if (import.samples.empty())
            throw Failure(QStringLiteral("%1 holds no numbers").arg(path));
        session.progress(waveformImportNotice(import.count));
        for (const int value : import.samples)
            samples.append(static_cast<char>(value));
    }

    const auto device = session.device();
    auto& presenter = static_cast<TerminalPresenter&>(session.presenter());
    auto gate = checkArbSupported(GateContext{device, presenter, [] { return true; }});
    if (!co_await std::move(gate))
        throw Failure(presenter.said().value(presenter.said().size() - 1));

    if (reading) {
        auto asking = device->readArbitrarySlot(slot);
        const DeviceResult<QByteArray> read = co_await std::move(asking);
        if (!read)
            session.fail(read.failure());
        std::vector<int> values;
        for (const char byte : *read)
            values.push_back(static_cast<unsigned char>(byte));
        writeOutput(session, path, waveformBackupText(values));
        co_return exitDone;
    }
    auto writing = device->writeArbitrarySlot(slot, samples);
    const DeviceResult<Done> written = co_await std::move(writing);
    if (!written)
        session.fail(written.failure());
    co_return exitDone;
}

} // namespace

Command slotCommand() {
    return {QStringLiteral("slot"), QStringLiteral("read|write N FILE"),
            QStringLiteral(
                "reads or writes arbitrary-waveform slot N (1 to 4)\n"
                "read writes the slot's 256 samples (0 to 255) as one line of comma-separated\n"
                "values; write takes any text of numbers, as the editor's import does (fewer than\n"
                "256 are padded with the last, more are cut). FILE - is standard output or input.\n"
                "Needs firmware 2.1.0 or later."),
            [] { return QList<QCommandLineOption>{}; }, runSlot};
}

} // namespace vesk::cli
