#pragma once

// The remote-control command set: each command of a line is looked up in one table of forms and
// carried out through the same typed commands the window uses (the oscilloscope's state, the
// generator's controller, the device's DC record), with the same limits. What goes wrong ends up
// in the client's error queue; a query always answers unless its header or its parameters were
// wrong.

#include "remote/scpi_instrument.h"
#include "remote/scpi_session.h"
#include "remote/scpi_syntax.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace vesk::scpi {

class Interpreter : public QObject {
    Q_OBJECT
public:
    // `programVersion` is the last part of the identity's firmware field.
    Interpreter(Instrument& instrument, QString programVersion, QObject* parent = nullptr);
    ~Interpreter() override;

    // Carries out the commands of one line, in order, for the session; the answers of its queries
    // joined by ';' and ended by LF, or nothing when it asked nothing.
    QCoro::Task<QByteArray> execute(std::shared_ptr<Session> session, QByteArray line);

private:
    using Answer = std::optional<QByteArray>;
    struct Call;
    using Handler = QCoro::Task<Answer> (Interpreter::*)(Call&);
    struct Entry;

    Entry& add(const char* form, bool query, int maxArguments, Handler handler, int tag = 0);

    QCoro::Task<Answer> identify(Call& call);
    QCoro::Task<Answer> reset(Call& call);
    QCoro::Task<Answer> clearStatus(Call& call);
    QCoro::Task<Answer> operationComplete(Call& call);
    QCoro::Task<Answer> wait(Call& call);
    QCoro::Task<Answer> nextError(Call& call);
    QCoro::Task<Answer> setFetching(Call& call);
    QCoro::Task<Answer> singleShot(Call& call);
    QCoro::Task<Answer> autoscale(Call& call);
    QCoro::Task<Answer> setTimebase(Call& call);
    QCoro::Task<Answer> timebase(Call& call);
    QCoro::Task<Answer> setChannelScale(Call& call);
    QCoro::Task<Answer> channelScale(Call& call);
    QCoro::Task<Answer> setChannelDisplay(Call& call);
    QCoro::Task<Answer> channelDisplay(Call& call);
    QCoro::Task<Answer> setTriggerSource(Call& call);
    QCoro::Task<Answer> triggerSource(Call& call);
    QCoro::Task<Answer> setTriggerLevel(Call& call);
    QCoro::Task<Answer> triggerLevel(Call& call);
    QCoro::Task<Answer> setTriggerSlope(Call& call);
    QCoro::Task<Answer> triggerSlope(Call& call);
    QCoro::Task<Answer> measure(Call& call);
    QCoro::Task<Answer> dcReading(Call& call);
    QCoro::Task<Answer> setWaveformSource(Call& call);
    QCoro::Task<Answer> waveformSource(Call& call);
    QCoro::Task<Answer> setWaveformFormat(Call& call);
    QCoro::Task<Answer> waveformFormat(Call& call);
    QCoro::Task<Answer> sampleInterval(Call& call);
    QCoro::Task<Answer> waveformData(Call& call);
    QCoro::Task<Answer> setFunction(Call& call);
    QCoro::Task<Answer> function(Call& call);
    QCoro::Task<Answer> setGeneratorValue(Call& call);
    QCoro::Task<Answer> frequency(Call& call);
    QCoro::Task<Answer> dcLevel(Call& call);
    QCoro::Task<Answer> setSweepValue(Call& call);
    QCoro::Task<Answer> sweepValue(Call& call);
    QCoro::Task<Answer> startSweep(Call& call);
    QCoro::Task<Answer> abortSweep(Call& call);
    QCoro::Task<Answer> sweepData(Call& call);
    QCoro::Task<Answer> startCalibration(Call& call);
    QCoro::Task<Answer> calibrationInUse(Call& call);
    QCoro::Task<Answer> clearCalibration(Call& call);
    // Runs the sweep to its end; a device failure is an error of the client that started it.
    QCoro::Task<> sweepFor(std::weak_ptr<Session> client,
                           std::optional<ThroughCalibration> correction);
    // Runs the calibration sweep and keeps what it gives under the serial number; what goes
    // wrong is an error of the client that started it.
    QCoro::Task<> calibrateFor(std::weak_ptr<Session> client, QString serial);
    // The device's serial number; none (an error of the call's client) when it cannot be read.
    QCoro::Task<std::optional<QString>> serialFor(Call& call);

    Instrument& instrument_;
    QString programVersion_;
    std::vector<Entry> table_;
};

} // namespace vesk::scpi
