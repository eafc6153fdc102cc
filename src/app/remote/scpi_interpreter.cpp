/*
 * Turns a line of SCPI text into calls on the shared instrument and joins the answers into one
 * reply line. The constructor fills a table that ties header forms to handler coroutines;
 * execute() parses a line, finds and checks the entry for each command, and awaits its handler
 * before it starts the next. Handlers reach the scope, the generator and the device through
 * Instrument, while the error queue, the waveform source and the waveform format belong to the
 * client's Session. The interpreter can be destroyed while a handler is suspended, so a QPointer
 * is tested after a wait before members are touched again.
 */
#include "remote/scpi_interpreter.h"

#include "remote/scpi_call.h"

#include "device/instrument_values.h"
#include "generator/generator_controller.h"
#include "scope/cycle_measurement.h"
#include "scope/measurements.h"
#include "scope/scope_screen_state.h"
#include "signal/channel_calibration.h"

#include <QPointer>
#include <QtEndian>

#include <cmath>

namespace vesk::scpi {

// One row of the command table: which header it answers to, how many arguments it takes and which
// member function runs. A setting and its query are two rows with the same form, told apart by
// `query`. add() fills the fields by position, so their order here must match the braces there,
// where the maximum comes before the minimum.
struct Interpreter::Entry {
    HeaderForm form;
    bool query = false;
    int maxArguments = 0;
    int minArguments = 0;
    Handler handler = nullptr;
    // Handed to the handler in Call, so that one handler can serve several headers. Its meaning is
    // the handler's own: a FetchMode, a MeasureType or a plain selector such as 0 and 1.
    int tag = 0;
    // It changes what a running sweep borrows (the generator, the time base, the gains, the
    // channels, acquisition) or the sweep's own settings: refused while a sweep runs.
    bool heldBySweep = false;
};

namespace {

// The index of the table's value nearest on a logarithmic scale.
template <std::size_t N> int nearestOnLogScale(const std::array<double, N>& table, double value) {
    // Distance is measured as a ratio, which suits tables whose steps grow by factors. Between
    // neighbours 1 and 2 the switch comes at about 1.414, so 1.45 gives 2, where a linear distance
    // would give 1. On a tie the lower index stays. The value must be above zero for the
    // logarithm; the callers check it against the table's ends first.
    int best = 0;
    for (int k = 1; k < static_cast<int>(N); ++k)
        if (std::fabs(std::log(table[static_cast<std::size_t>(k)] / value)) <
            std::fabs(std::log(table[static_cast<std::size_t>(best)] / value)))
            best = k;
    return best;
}

// Any channel but 1 reads as CHAN2, so callers pass a number already known to be 1 or 2.
QByteArray channelName(int channel) {
    return channel == 1 ? QByteArrayLiteral("CHAN1") : QByteArrayLiteral("CHAN2");
}

// The handlers use the index readChoice() returns, so the order in these lists carries meaning: 1
// is ON for readBoolean(), 0 is the rising edge for setTriggerSlope() and 0 is ASCII for
// setWaveformFormat(). The capitals mark the short form.
const char* const onOff[] = {"OFF", "ON"};
const char* const slopes[] = {"POSitive", "NEGative"};
const char* const formats[] = {"ASCii", "REAL"};
const char* const shapes[] = {"SINusoid", "TRIangle", "SQUare", "DC"};
// Runs parallel to `shapes`: setFunction() goes from a name's index to the waveform and function()
// goes back the same way. A shape added to one list needs its partner at the same place in the
// other.
const Waveform shapeWaveforms[] = {Waveform::sine, Waveform::triangle, Waveform::square,
                                   Waveform::dc};

} // namespace

// Builds the whole command table once; execute() searches it in this order and takes the first row
// that matches. The numbers after the query flag are argument counts as add() reads them. Rows
// that change what a sweep relies on are marked as held at once, through the reference add()
// returns.
Interpreter::Interpreter(Instrument& instrument, QString programVersion, QObject* parent)
    : QObject(parent), instrument_(instrument), programVersion_(std::move(programVersion)) {
    add("*IDN", true, 0, &Interpreter::identify);
    add("*RST", false, 0, &Interpreter::reset).heldBySweep = true;
    add("*CLS", false, 0, &Interpreter::clearStatus);
    add("*OPC", true, 0, &Interpreter::operationComplete);
    add("*WAI", false, 0, &Interpreter::wait);
    add(":SYSTem:ERRor[:NEXT]", true, 0, &Interpreter::nextError);
    add(":RUN", false, 0, &Interpreter::setFetching, static_cast<int>(FetchMode::play))
        .heldBySweep = true;
    add(":STOP", false, 0, &Interpreter::setFetching, static_cast<int>(FetchMode::pause))
        .heldBySweep = true;
    add(":SINGle", false, 0, &Interpreter::singleShot).heldBySweep = true;
    add(":AUToscale", false, 0, &Interpreter::autoscale).heldBySweep = true;
    add(":TIMebase:SCALe", false, 1, &Interpreter::setTimebase).heldBySweep = true;
    add(":TIMebase:SCALe", true, 0, &Interpreter::timebase);
    add(":CHANnel#:SCALe", false, 1, &Interpreter::setChannelScale).heldBySweep = true;
    add(":CHANnel#:SCALe", true, 0, &Interpreter::channelScale);
    add(":CHANnel#:DISPlay", false, 1, &Interpreter::setChannelDisplay).heldBySweep = true;
    add(":CHANnel#:DISPlay", true, 0, &Interpreter::channelDisplay);
    // The trigger commands are not held by a sweep, so a client can still change them while one
    // runs.
    add(":TRIGger:SOURce", false, 1, &Interpreter::setTriggerSource);
    add(":TRIGger:SOURce", true, 0, &Interpreter::triggerSource);
    add(":TRIGger:LEVel", false, 1, &Interpreter::setTriggerLevel);
    add(":TRIGger:LEVel", true, 0, &Interpreter::triggerLevel);
    add(":TRIGger:SLOPe", false, 1, &Interpreter::setTriggerSlope);
    add(":TRIGger:SLOPe", true, 0, &Interpreter::triggerSlope);
    const std::pair<const char*, MeasureType> measurements[] = {
        {":MEASure:FREQuency", MeasureType::freq}, {":MEASure:PERiod", MeasureType::period},
        {":MEASure:PDUTy", MeasureType::duty},     {":MEASure:VPP", MeasureType::pp},
        {":MEASure:VAVerage", MeasureType::avg},   {":MEASure:VRMS", MeasureType::rms},
        {":MEASure:VMAX", MeasureType::max},       {":MEASure:VMIN", MeasureType::min},
    };
    // The count of -1 makes the channel optional: without an argument measure() reads channel 1.
    // The measurement wanted travels as the tag and is cast back there.
    for (const auto& [form, type] : measurements)
        add(form, true, -1, &Interpreter::measure, static_cast<int>(type));
    add(":MEASure:VOLTage:DC", true, -1, &Interpreter::dcReading, 0);
    add(":MEASure:RESistance", true, 0, &Interpreter::dcReading, 1);
    add(":WAVeform:SOURce", false, 1, &Interpreter::setWaveformSource);
    add(":WAVeform:SOURce", true, 0, &Interpreter::waveformSource);
    add(":WAVeform:FORMat", false, 1, &Interpreter::setWaveformFormat);
    add(":WAVeform:FORMat", true, 0, &Interpreter::waveformFormat);
    add(":WAVeform:XINCrement", true, 0, &Interpreter::sampleInterval);
    add(":WAVeform:DATA", true, 0, &Interpreter::waveformData);
    add(":SOURce:FUNCtion", false, 1, &Interpreter::setFunction).heldBySweep = true;
    add(":SOURce:FUNCtion", true, 0, &Interpreter::function);
    add(":SOURce:FREQuency", false, 1, &Interpreter::setGeneratorValue, 0).heldBySweep = true;
    add(":SOURce:FREQuency", true, 0, &Interpreter::frequency);
    add(":SOURce:VOLTage:OFFSet", false, 1, &Interpreter::setGeneratorValue, 1).heldBySweep = true;
    add(":SOURce:VOLTage:OFFSet", true, 0, &Interpreter::dcLevel);
    const char* const sweepValues[] = {":FRESponse:STARt", ":FRESponse:STOP", ":FRESponse:POINts",
                                       ":FRESponse:AVERage"};
    // The position in `sweepValues` is the tag of both the setting and its query, so reordering
    // the names changes which value each header reaches unless the handlers change too.
    for (int k = 0; k < 4; ++k) {
        add(sweepValues[k], false, 1, &Interpreter::setSweepValue, k).heldBySweep = true;
        add(sweepValues[k], true, 0, &Interpreter::sweepValue, k);
    }
    add(":FRESponse:RUN", false, 0, &Interpreter::startSweep).heldBySweep = true;
    // Must stay free of the sweep hold: it is the command that the refusal message in execute()
    // tells the client to use.
    add(":FRESponse:ABORt", false, 0, &Interpreter::abortSweep);
    add(":FRESponse:DATA", true, 0, &Interpreter::sweepData);
    add(":FRESponse:CALibrate", false, 0, &Interpreter::startCalibration).heldBySweep = true;
    add(":FRESponse:CALibrate", true, 0, &Interpreter::calibrationInUse);
    add(":FRESponse:CALibrate:CLEar", false, 0, &Interpreter::clearCalibration).heldBySweep = true;
}

Interpreter::~Interpreter() = default;

// maxArguments -1: one optional argument.
Interpreter::Entry& Interpreter::add(const char* form, bool query, int maxArguments,
                                     Handler handler, int tag) {
    // A count of 1 gives a minimum and maximum of 1, 0 gives 0 and 0, and -1 gives 0 and 1.
    const int min = maxArguments > 0 ? maxArguments : 0;
    const int max = maxArguments < 0 ? 1 : maxArguments;
    // heldBySweep is left at its default of false. The constructor sets it through the returned
    // reference straight away, before another row is appended, since growing a container may move
    // its elements.
    return table_.emplace_back(Entry{HeaderForm(form), query, max, min, handler, tag});
}

// Runs the commands of one line strictly in order. A command that fails queues its error in the
// session and the rest of the line still runs. The session and the line are taken by value, so
// both outlive the suspensions below even if the client drops its own reference meanwhile.
QCoro::Task<QByteArray> Interpreter::execute(std::shared_ptr<Session> session, QByteArray line) {
    QPointer<Interpreter> self(this);
    QByteArrayList answers;
    for (Unit& unit : parseLine(line)) {
        // The parser reports a malformed command in place of a Command, so its error enters the
        // queue in sequence with those of its neighbours.
        if (Error* error = std::get_if<Error>(&unit)) {
            session->push(std::move(*error));
            continue;
        }
        Command& command = std::get<Command>(unit);
        const Entry* found = nullptr;
        std::vector<int> suffixes;
        for (const Entry& entry : table_) {
            // The vector is shared by all candidates, so it is emptied before each one; otherwise
            // numbers collected from a form that failed later on could reach the handler of the
            // form that matches.
            suffixes.clear();
            if (entry.form.common() == command.common && entry.query == command.query &&
                entry.form.matches(command.nodes, &suffixes)) {
                found = &entry;
                break;
            }
        }
        if (!found) {
            session->push({ErrorCode::undefinedHeader, {}});
            continue;
        }
        // Tested before the argument counts, so during a sweep a held command reports the conflict
        // even when its arguments are wrong as well.
        if (found->heldBySweep && instrument_.sweeping()) {
            session->push({ErrorCode::settingsConflict,
                           QStringLiteral("a frequency-response sweep is running (:FRES:ABOR "
                                          "ends it)")});
            continue;
        }
        if (command.arguments.size() < found->minArguments) {
            session->push({ErrorCode::missingParameter, {}});
            continue;
        }
        if (command.arguments.size() > found->maxArguments) {
            session->push({ErrorCode::parameterNotAllowed, {}});
            continue;
        }
        // Handlers take the Call by reference and may suspend, so it has to live in this
        // coroutine's frame until the await below ends. The arguments are moved out of the command
        // only now, after their number has been checked.
        Call call{session, std::move(command.arguments), std::move(suffixes), found->tag};
        auto running = (this->*(found->handler))(call);
        const Answer answer = co_await std::move(running);
        // `found` and `table_` belong to the interpreter, so nothing of it may be used once it is
        // gone. The answers gathered so far are dropped with it.
        if (!self)
            co_return {};
        if (answer)
            answers.append(*answer);
    }
    // No answer at all means nothing is sent, not even a line end. An answer that is present but
    // empty still counts: alone it yields just the line end. The answers POS and CHAN1 from two
    // queries on a line become "POS;CHAN1" and a line end.
    if (answers.isEmpty())
        co_return {};
    co_return answers.join(';') + '\n';
}

QCoro::Task<Interpreter::Answer> Interpreter::identify(Call& call) {
    QPointer<Interpreter> self(this);
    auto reading = instrument_.identity();
    const std::optional<Identity> identity = co_await std::move(reading);
    if (!self)
        co_return std::nullopt;
    // A failed reading queues an error but the query still answers, with 0 for both serial and
    // firmware, so the client gets its four comma-separated fields either way.
    if (!identity)
        call.fail(ErrorCode::hardwareError,
                  QStringLiteral("the device's status could not be read"));
    const Identity shown = identity.value_or(Identity{QStringLiteral("0"), QStringLiteral("0")});
    // The three values go in through one arg() call, which replaces the markers in a single pass;
    // a percent sign within a serial number is therefore not taken for a marker.
    co_return (QStringLiteral("Vesk,Vesk Scope,%1,%2/%3")
                   .arg(shown.serial, shown.firmware, programVersion_))
        .toUtf8();
}

QCoro::Task<Interpreter::Answer> Interpreter::reset(Call& call) {
    auto resetting = instrument_.reset(call.session);
    co_await std::move(resetting);
    // The session's own settings start afresh too (it may be gone by now: it is held here).
    call.session->waveformSource = 1;
    // Set after the wait, so these defaults also replace anything that changed in the session
    // while the device was being reset.
    call.session->waveformFormat = WaveformFormat::ascii;
    co_return std::nullopt;
}

QCoro::Task<Interpreter::Answer> Interpreter::clearStatus(Call& call) {
    call.session->clear();
    co_return std::nullopt;
}

// Reuses wait() and ignores its result: a device that did not answer in time leaves an error in
// the queue, and the reply is 1 all the same. No member is used after the wait, so no QPointer is
// needed here.
QCoro::Task<Interpreter::Answer> Interpreter::operationComplete(Call& call) {
    auto waiting = wait(call);
    co_await std::move(waiting);
    co_return QByteArrayLiteral("1");
}

QCoro::Task<Interpreter::Answer> Interpreter::wait(Call& call) {
    QPointer<Interpreter> self(this);
    // A sweep started before is an operation still pending, however long it takes; its own
    // commands are not the client's to wait for one by one.
    auto sweeping = instrument_.sweepEnded();
    co_await std::move(sweeping);
    if (!self)
        co_return std::nullopt;
    // Comes after the sweep's end, so that commands sent up to that point are covered. Unlike the
    // wait for the sweep, this one is limited, to 10 seconds by waitLimitMs.
    auto waiting = instrument_.settled();
    const bool settled = co_await std::move(waiting);
    if (self && !settled)
        call.fail(ErrorCode::hardwareError,
                  QStringLiteral("the device has not answered every command"));
    co_return std::nullopt;
}

// Takes the error out of the session's queue, so asking again gives the next one.
QCoro::Task<Interpreter::Answer> Interpreter::nextError(Call& call) {
    co_return errorAnswer(call.session->pop());
}

QCoro::Task<Interpreter::Answer> Interpreter::setFetching(Call& call) {
    // The run/stop button goes play -> single -> pause -> play: pressed until it shows the mode.
    ScopeScreenState& scope = instrument_.scope();
    const auto wanted = static_cast<FetchMode>(call.tag);
    // With three modes in the cycle, two presses reach any of them: from play, pause takes two and
    // single takes one. If the mode already fits, nothing is pressed. The bound also keeps the
    // loop from running on if the mode does not change.
    for (int presses = 0; presses < 2 && scope.state().fetchMode != wanted; ++presses)
        scope.toggleFetching();
    co_return std::nullopt;
}

QCoro::Task<Interpreter::Answer> Interpreter::singleShot(Call&) {
    instrument_.scope().singleShot();
    co_return std::nullopt;
}

QCoro::Task<Interpreter::Answer> Interpreter::autoscale(Call& call) {
    // The window's Autoset; the client's next command waits until it has ended.
    QPointer<Interpreter> self(this);
    auto setting = instrument_.scope().autoset();
    const AutosetOutcome outcome = co_await std::move(setting);
    if (!self)
        co_return std::nullopt;
    switch (outcome) {
    case AutosetOutcome::set:
    // A scope closed during the set-up ends the command quietly, with no error for the client.
    case AutosetOutcome::closed:
        break;
    case AutosetOutcome::noPeriodicSignal:
        co_return call.fail(ErrorCode::dataStale, QStringLiteral("no periodic signal found"));
    case AutosetOutcome::failed:
        co_return call.fail(ErrorCode::hardwareError, QStringLiteral("the device did not answer"));
    case AutosetOutcome::busy:
        co_return call.fail(ErrorCode::settingsConflict,
                            QStringLiteral("an automatic set-up is under way"));
    }
    co_return std::nullopt;
}

// Rounds the requested time to the nearest step of the table instead of demanding an exact one,
// but refuses a time beyond the table's ends. The command returns once the setting is sent; a
// refusal by the device reaches the session's queue through sendFor().
QCoro::Task<Interpreter::Answer> Interpreter::setTimebase(Call& call) {
    const Number number = readNumber(call.argument(0), NumberUnit::seconds);
    if (const Error* error = std::get_if<Error>(&number))
        co_return call.fail(error->code, error->detail);
    const double seconds = std::get<double>(number);
    const auto& table = secondsPerDivisionTable;
    if (!within(seconds, table.front(), table.back()))
        co_return call.fail(ErrorCode::dataOutOfRange, outside(table.front(), table.back(), "s"));
    // The index comes from the table itself, so it is always a valid step and the optional can be
    // dereferenced unchecked.
    const Timebase timebase = *Timebase::fromIndex(nearestOnLogScale(table, seconds));
    instrument_.sendFor(call.session, [&] { instrument_.scope().setTimebase(timebase); });
    co_return std::nullopt;
}

QCoro::Task<Interpreter::Answer> Interpreter::timebase(Call&) {
    co_return nr3(instrument_.scope().state().timebase().secondsPerDivision());
}

QCoro::Task<Interpreter::Answer> Interpreter::setChannelScale(Call& call) {
    // The header form has a single numbered node, so the channel is the first suffix. A number
    // other than 1 or 2 is refused before the argument is read.
    const int channel = call.suffixes.at(0);
    if (channel != 1 && channel != 2)
        co_return call.fail(ErrorCode::headerSuffixOutOfRange);
    const Number number = readNumber(call.argument(0), NumberUnit::volts);
    if (const Error* error = std::get_if<Error>(&number))
        co_return call.fail(error->code, error->detail);
    const double volts = std::get<double>(number);
    const auto& table = voltsPerDivTable; // from the largest
    // This table runs downward, so the lower limit is its back and the upper its front, the
    // reverse of setTimebase().
    if (!within(volts, table.back(), table.front()))
        co_return call.fail(ErrorCode::dataOutOfRange, outside(table.back(), table.front(), "V"));
    const GainStep step = *GainStep::fromIndex(nearestOnLogScale(table, volts));
    instrument_.sendFor(call.session, [&] { instrument_.scope().setVoltsPerDiv(channel, step); });
    co_return std::nullopt;
}

QCoro::Task<Interpreter::Answer> Interpreter::channelScale(Call& call) {
    const int channel = call.suffixes.at(0);
    if (channel != 1 && channel != 2)
        co_return call.fail(ErrorCode::headerSuffixOutOfRange);
    co_return nr3(instrument_.scope().state().gainStep(channel).voltsPerDiv());
}

namespace {

// Accepts ON and OFF or a plain number, which is rounded first: 0.4 counts as off, 0.5 and -1 as
// on. If the argument is neither, the number's own error is replaced by one that names the
// accepted words.
std::variant<bool, Error> readBoolean(const QString& argument) {
    if (const auto choice = readChoice(argument, onOff))
        return *choice == 1;
    const Number number = readNumber(argument, NumberUnit::none);
    if (const double* value = std::get_if<double>(&number))
        return std::round(*value) != 0;
    return Error{ErrorCode::characterDataError, QStringLiteral("ON or OFF")};
}

} // namespace

// The scope keeps one selection for both channels, so switching one means working out the new
// pair. With both shown, CHAN1 OFF leaves only channel 2; with only channel 1 shown it is refused,
// as no trace would remain; with only channel 2 shown it changes nothing.
QCoro::Task<Interpreter::Answer> Interpreter::setChannelDisplay(Call& call) {
    const int channel = call.suffixes.at(0);
    if (channel != 1 && channel != 2)
        co_return call.fail(ErrorCode::headerSuffixOutOfRange);
    const auto on = readBoolean(call.argument(0));
    if (const Error* error = std::get_if<Error>(&on))
        co_return call.fail(error->code, error->detail);
    ScopeScreenState& scope = instrument_.scope();
    const ChannelSelection now = scope.state().channelSelection;
    const int other = channel == 1 ? 2 : 1;
    const bool showsOther = showsChannel(now, other);
    ChannelSelection wanted = now;
    if (std::get<bool>(on))
        wanted = showsOther ? ChannelSelection::both : onlyChannel(channel);
    else if (!showsOther)
        co_return call.fail(ErrorCode::settingsConflict, QStringLiteral("one channel stays on"));
    else
        wanted = onlyChannel(other);
    // An unchanged selection is not sent, which spares the device a command and the next query a
    // wait for it.
    if (wanted != now)
        instrument_.sendFor(call.session, [&] { scope.setChannelSelection(wanted); });
    co_return std::nullopt;
}

QCoro::Task<Interpreter::Answer> Interpreter::channelDisplay(Call& call) {
    const int channel = call.suffixes.at(0);
    if (channel != 1 && channel != 2)
        co_return call.fail(ErrorCode::headerSuffixOutOfRange);
    co_return instrument_.scope().state().showsChannel(channel) ? QByteArrayLiteral("1")
                                                                : QByteArrayLiteral("0");
}

namespace {

// CHAN1 or CHAN2 (CHANnel2 too); none for anything else.
std::optional<int> readChannel(const QString& argument) {
    const auto channel = readSuffixed(argument, "CHANnel");
    return channel && (*channel == 1 || *channel == 2) ? channel : std::nullopt;
}

} // namespace

QCoro::Task<Interpreter::Answer> Interpreter::setTriggerSource(Call& call) {
    const auto channel = readChannel(call.argument(0));
    if (!channel)
        co_return call.fail(ErrorCode::illegalParameterValue, QStringLiteral("CHAN1 or CHAN2"));
    instrument_.scope().setTriggerChannel(*channel);
    co_return std::nullopt;
}

// Reports the scope's own state without waiting for the device, as the other setting queries of
// the scope do.
QCoro::Task<Interpreter::Answer> Interpreter::triggerSource(Call&) {
    co_return channelName(instrument_.scope().state().triggerSource());
}

QCoro::Task<Interpreter::Answer> Interpreter::setTriggerLevel(Call& call) {
    const Number number = readNumber(call.argument(0), NumberUnit::volts);
    if (const Error* error = std::get_if<Error>(&number))
        co_return call.fail(error->code, error->detail);
    const double volts = std::get<double>(number);
    ScopeScreenState& scope = instrument_.scope();
    // The range is read afresh for each command instead of being fixed, since it comes from the
    // scope's present state.
    const auto [lowest, highest] = scope.triggerLevelRange();
    // The screen keeps the level on the display; here a level off it is refused rather than
    // moved to the edge.
    if (!within(volts, lowest, highest))
        co_return call.fail(ErrorCode::dataOutOfRange, outside(lowest, highest, "V"));
    // Moving the trigger sets level and position together, so the present position is passed back
    // unchanged. The clamp holds the level to the exact ends, whatever margin within() may allow.
    scope.moveTrigger(std::clamp(volts, lowest, highest), scope.state().triggerPosition);
    co_return std::nullopt;
}

QCoro::Task<Interpreter::Answer> Interpreter::triggerLevel(Call&) {
    co_return nr3(instrument_.scope().state().triggerLevel);
}

QCoro::Task<Interpreter::Answer> Interpreter::setTriggerSlope(Call& call) {
    const auto slope = readChoice(call.argument(0), slopes);
    if (!slope)
        co_return call.fail(ErrorCode::illegalParameterValue, QStringLiteral("POS or NEG"));
    // The first entry of `slopes` is POSitive, so index 0 means the rising edge.
    instrument_.scope().setTriggerEdge(*slope == 0);
    co_return std::nullopt;
}

QCoro::Task<Interpreter::Answer> Interpreter::triggerSlope(Call&) {
    co_return instrument_.scope().state().isRisingEdge ? QByteArrayLiteral("POS")
                                                       : QByteArrayLiteral("NEG");
}

QCoro::Task<Interpreter::Answer> Interpreter::measure(Call& call) {
    QPointer<Interpreter> self(this);
    // The conditional yields an optional: a missing argument gives channel 1, and an unreadable
    // one gives none, which is refused below.
    const auto channel = call.arguments.isEmpty() ? 1 : readChannel(call.argument(0));
    if (!channel)
        co_return call.fail(ErrorCode::illegalParameterValue, QStringLiteral("CHAN1 or CHAN2"));
    auto waiting = instrument_.frameAfterSettings();
    const bool fresh = co_await std::move(waiting);
    if (!self)
        co_return std::nullopt;
    // Fetched after the wait, so it shows the frame that ended the wait. Even a successful wait is
    // checked for a held frame, because a stopped scope may have none.
    const ScopeState& s = instrument_.scope().state();
    if (!fresh || !s.hasFrame()) {
        call.fail(ErrorCode::dataStale, fresh ? QStringLiteral("no frame is held")
                                              : QStringLiteral("no frame from the device in %1 s")
                                                    .arg(Instrument::waitLimitMs / 1000));
        // The error goes to the queue, yet a value is still returned, so a client that reads a
        // reply after each query is not left waiting.
        co_return nr3(std::nullopt);
    }
    // As the measurement strip reads the frame: the window's trace, the whole frame's cycles.
    const FrameCycles cycles = frameCycles(s);
    const auto value = statValue(static_cast<MeasureType>(call.tag),
                                 getStats(*channel == 1 ? s.ch1Trace : s.ch2Trace),
                                 *channel == 1 ? cycles.ch1 : cycles.ch2);
    co_return nr3(value);
}

// Tag 0: a channel's voltage (CHAN1 by default); 1: the resistance.
QCoro::Task<Interpreter::Answer> Interpreter::dcReading(Call& call) {
    QPointer<Interpreter> self(this);
    const auto channel = call.arguments.isEmpty() ? 1 : readChannel(call.argument(0));
    if (!channel)
        co_return call.fail(ErrorCode::illegalParameterValue, QStringLiteral("CHAN1 or CHAN2"));
    auto settling = instrument_.settled();
    // Earlier settings should take effect before the reading. The outcome is not examined: after
    // the wait limit the reading is tried anyway, and its own failure is reported below.
    co_await std::move(settling);
    if (!self)
        co_return std::nullopt;
    auto reading = instrument_.device().fetchDC();
    const DeviceResult<DcReading> dc = co_await std::move(reading);
    if (!self)
        co_return std::nullopt;
    if (!dc) {
        call.fail(ErrorCode::hardwareError, dc.failure().plainReason());
        co_return nr3(std::nullopt);
    }
    // The resistance query takes no argument, so `channel` is then the default 1 and goes unused.
    if (call.tag == 1)
        co_return nr3(dc->resistance);
    co_return nr3(*channel == 1 ? dc->ch1Volts : dc->ch2Volts);
}

QCoro::Task<Interpreter::Answer> Interpreter::setWaveformSource(Call& call) {
    const auto channel = readChannel(call.argument(0));
    if (!channel)
        co_return call.fail(ErrorCode::illegalParameterValue, QStringLiteral("CHAN1 or CHAN2"));
    // Kept in the session, so clients can read different channels of the same frame without
    // disturbing each other.
    call.session->waveformSource = *channel;
    co_return std::nullopt;
}

QCoro::Task<Interpreter::Answer> Interpreter::waveformSource(Call& call) {
    co_return channelName(call.session->waveformSource);
}

QCoro::Task<Interpreter::Answer> Interpreter::setWaveformFormat(Call& call) {
    const auto format = readChoice(call.argument(0), formats);
    if (!format)
        co_return call.fail(ErrorCode::illegalParameterValue, QStringLiteral("ASCii or REAL"));
    call.session->waveformFormat = *format == 0 ? WaveformFormat::ascii : WaveformFormat::real;
    co_return std::nullopt;
}

QCoro::Task<Interpreter::Answer> Interpreter::waveformFormat(Call& call) {
    co_return call.session->waveformFormat == WaveformFormat::ascii ? QByteArrayLiteral("ASC")
                                                                    : QByteArrayLiteral("REAL");
}

QCoro::Task<Interpreter::Answer> Interpreter::sampleInterval(Call&) {
    // Takes the time base from shownTimebaseIndex(), not from the setting that timebase() reports.
    // At 1 ms per division the interval is 0.0001 s.
    const int timebase = instrument_.scope().state().shownTimebaseIndex();
    // Ten samples a division, as the CSV export times them.
    co_return nr3(secondsPerDivisionTable.at(static_cast<std::size_t>(timebase)) / 10);
}

QCoro::Task<Interpreter::Answer> Interpreter::waveformData(Call& call) {
    QPointer<Interpreter> self(this);
    auto waiting = instrument_.frameAfterSettings();
    const bool fresh = co_await std::move(waiting);
    if (!self)
        co_return std::nullopt;
    // Source and format are read after the wait, so the reply follows the session as it stands
    // when the data is built.
    const int channel = call.session->waveformSource;
    const ScopeState& s = instrument_.scope().state();
    const std::vector<double>& counts = channel == 1 ? s.ch1Raw : s.ch2Raw;
    const bool real = call.session->waveformFormat == WaveformFormat::real;
    if (!fresh || counts.empty()) {
        call.fail(ErrorCode::dataStale,
                  fresh ? QStringLiteral("no frame of %1").arg(QLatin1String(channelName(channel)))
                        : QStringLiteral("no frame from the device in %1 s")
                              .arg(Instrument::waitLimitMs / 1000));
        // The reply keeps the chosen format even without samples: an empty block for REAL, an
        // empty text for ASCII. Both count as answers in execute().
        co_return real ? definiteBlock({}) : QByteArray();
    }
    // In volts as the frame was captured, whatever the scales are now.
    const ChannelCalibration& calibration = s.capture.calibration(channel);
    const int scale = s.capture.scaleIndex(channel);
    if (real) {
        // Four bytes a sample, so 1000 samples make 4000 bytes. The buffer starts uninitialised
        // because the loop writes all of it, in little-endian order whatever the host's own.
        QByteArray bytes(static_cast<qsizetype>(counts.size() * sizeof(float)), Qt::Uninitialized);
        auto* out = reinterpret_cast<float*>(bytes.data());
        for (std::size_t j = 0; j < counts.size(); ++j)
            qToLittleEndian(static_cast<float>(countsToVolts(counts[j], calibration, scale)),
                            out + j);
        co_return definiteBlock(bytes);
    }
    QByteArray text;
    // An estimate of 14 bytes a number to avoid repeated growth; a longer text still fits, since
    // the array grows as needed.
    text.reserve(static_cast<qsizetype>(counts.size() * 14));
    for (std::size_t j = 0; j < counts.size(); ++j) {
        if (j > 0)
            text += ',';
        text += nr3(countsToVolts(counts[j], calibration, scale));
    }
    co_return text;
}

// Tries the fixed shapes first and treats the argument as an arbitrary slot only when none
// matches. Only the second path suspends.
QCoro::Task<Interpreter::Answer> Interpreter::setFunction(Call& call) {
    QPointer<Interpreter> self(this);
    GeneratorController& generator = instrument_.generator();
    const QString argument = call.argument(0);
    if (const auto shape = readChoice(argument, shapes)) {
        instrument_.sendFor(call.session, [&] {
            generator.setWaveform(shapeWaveforms[static_cast<std::size_t>(*shape)]);
        });
        co_return std::nullopt;
    }
    const auto slot = readSuffixed(argument, "ARB");
    if (!slot)
        co_return call.fail(ErrorCode::illegalParameterValue,
                            QStringLiteral("SIN, TRI, SQU, DC or ARB1 to ARB4"));
    // The panel's arbitrary button asks the firmware first; so does this.
    auto checking = generator.checkArbSupported();
    const bool supported = co_await std::move(checking);
    if (!self)
        co_return std::nullopt;
    if (!supported)
        co_return call.fail(ErrorCode::hardwareMissing,
                            QStringLiteral("the device's firmware plays no arbitrary waveforms"));
    // The slots are numbered 1 to 4 as the user sees them.
    CommandAnswer answer = CommandAnswer::accepted();
    // `answer` is filled by the lambda and read right after, which relies on sendFor() running it
    // before it returns. ARB1 becomes slot 0; the slot's range is left to the controller, whose
    // refusal turns into dataOutOfRange.
    instrument_.sendFor(call.session,
                        [&] { answer = instrument_.generator().playArbitrarySlot(*slot - 1); });
    if (!answer)
        co_return call.fail(ErrorCode::dataOutOfRange, QStringLiteral("ARB1 to ARB4"));
    co_return std::nullopt;
}

// Answers in a form setFunction() accepts: slot 0 reads as ARB1, and a fixed shape as the capitals
// of its name, so SINusoid gives SIN and DC stays whole.
QCoro::Task<Interpreter::Answer> Interpreter::function(Call&) {
    const Waveform waveform = instrument_.generator().settings().waveform;
    if (const auto slot = arbitrarySlotOf(waveform))
        co_return QByteArrayLiteral("ARB") + QByteArray::number(*slot + 1);
    for (std::size_t k = 0; k < std::size(shapeWaveforms); ++k) {
        if (shapeWaveforms[k] != waveform)
            continue;
        QByteArray shortForm; // the upper-case letters of the form
        for (const char* c = shapes[k]; *c; ++c)
            if (*c >= 'A' && *c <= 'Z')
                shortForm += *c;
        co_return shortForm;
    }
    co_return QByteArrayLiteral("SIN");
}

// Tag 0: the frequency; 1: the DC level. The controller holds either to its limits.
QCoro::Task<Interpreter::Answer> Interpreter::setGeneratorValue(Call& call) {
    const bool frequency = call.tag == 0;
    // The tag also picks the unit the number may carry, so a frequency is read in hertz and a
    // level in volts.
    const Number number =
        readNumber(call.argument(0), frequency ? NumberUnit::hertz : NumberUnit::volts);
    if (const Error* error = std::get_if<Error>(&number))
        co_return call.fail(error->code, error->detail);
    GeneratorController& generator = instrument_.generator();
    const double value = std::get<double>(number);
    // Two kinds of refusal are kept apart: the controller's own comes back in `answer` and is
    // reported here with its reason, while a command the device does not take is queued by
    // sendFor().
    CommandAnswer answer = CommandAnswer::accepted();
    instrument_.sendFor(call.session, [&] {
        answer = frequency ? generator.setFrequency(value) : generator.setDcLevel(value);
    });
    if (!answer)
        co_return call.fail(ErrorCode::dataOutOfRange, answer.reason());
    co_return std::nullopt;
}

QCoro::Task<Interpreter::Answer> Interpreter::frequency(Call&) {
    co_return nr3(instrument_.generator().settings().frequency);
}

QCoro::Task<Interpreter::Answer> Interpreter::dcLevel(Call&) {
    co_return nr3(instrument_.generator().settings().dcLevel);
}

} // namespace vesk::scpi
