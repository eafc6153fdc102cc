#include "piano/piano_screen_state.h"

#include "common/clock.h"
#include "common/debug_log.h"
#include "device/device.h"
#include "piano/song_library.h"
#include "platform/services.h"
#include "shell/presenter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace vesk {

namespace {

// A wait in whole milliseconds, halves away from zero; never negative, never past what a timer
// can hold.
int waitMs(double ms) {
    if (!(ms > 0))
        return 0;
    return static_cast<int>(std::min(std::round(ms), static_cast<double>(INT_MAX)));
}

} // namespace

PianoScreenState::PianoScreenState(const ScreenContext& context, PianoRoute inputs, QObject* parent)
    : QObject(parent), context_(context), inputs_(std::move(inputs)) {
    makeLink(ToneLink::devicePort);
}

PianoScreenState::~PianoScreenState() {
    dispose();
}

void PianoScreenState::makeLink(quint16 port) {
    link_ = inputs_.device->makeToneLink(port);
    // Keys that light up while nothing sounds would look like a working piano: say why once.
    connect(link_.get(), &ToneLink::unavailable, this, [this](const QString& reason) {
        if (open_)
            context_.presenter.showNotice(tr("Cannot send notes: %1.").arg(reason));
    });
}

void PianoScreenState::setTonePort(quint16 port) {
    const bool wasOpen = link_->isOpen();
    makeLink(port);
    if (wasOpen)
        link_->open();
}

void PianoScreenState::start() {
    link_->open();
    loadLibrary();
}

void PianoScreenState::dispose() {
    if (!open_)
        return;
    open_ = false;
    ++playGeneration_; // a running song ends at its next step
    if (!heldNotes_.empty() || currentSong_)
        sendRest();
    previewTimer_.reset();
    link_->close();
    if (inputs_.onClosed)
        inputs_.onClosed();
}

void PianoScreenState::sendFreq(double frequency) {
    link_->send(frequency);
}

// --- Keyboard --------------------------------------------------------------------------------

void PianoScreenState::onKeyDown(const PianoNote& note) {
    if (currentSong_)
        stopSong();
    // Held notes are kept once per name: two pointers on one key are one held note.
    std::erase_if(heldNotes_, [&](const PianoNote& held) { return held.name == note.name; });
    heldNotes_.push_back(note);
    emit changed();
    sendFreq(note.frequency);
}

void PianoScreenState::onKeyUp(const PianoNote& note) {
    std::erase_if(heldNotes_, [&](const PianoNote& held) { return held.name == note.name; });
    emit changed();
    // The most recently pressed key still held sounds again; otherwise silence.
    if (!heldNotes_.empty())
        sendFreq(heldNotes_.back().frequency);
    else
        sendRest();
}

bool PianoScreenState::isSounding(const QString& name) const {
    return (!heldNotes_.empty() && heldNotes_.back().name == name) ||
           (playingNoteName_ && *playingNoteName_ == name);
}

bool PianoScreenState::isHeldButNotSounding(const QString& name) const {
    const bool held = std::any_of(heldNotes_.begin(), heldNotes_.end(),
                                  [&](const PianoNote& n) { return n.name == name; });
    return held && !isSounding(name);
}

void PianoScreenState::setSpeed(double speed) {
    if (!std::isfinite(speed))
        return;
    speed_ = std::clamp(speed, minSpeed, maxSpeed);
    emit changed();
}

// --- Songs -----------------------------------------------------------------------------------

QCoro::Task<> PianoScreenState::playSong(Song song) {
    stopSong();
    if (!song.hasPlayableTempo()) {
        // A tempo of zero or less gives no note a length: refuse instead of dividing by it.
        context_.presenter.showNotice(
            tr("\"%1\" cannot be played: its tempo must be above 0 bpm.").arg(song.title));
        co_return;
    }
    QPointer<PianoScreenState> self(this);
    const int token = ++playGeneration_;
    currentSong_ = song;
    emit changed();
    const auto stillPlaying = [&] { return self && self->open_ && self->playGeneration_ == token; };

    std::optional<QString> previous;
    for (const SongNote& note : song.notes) {
        if (!stillPlaying())
            co_return;
        // The speed is read for every note: moving the slider changes the tempo from the next on.
        const double d = note.beats * 60 / (song.bpm * speed_) * 1000;
        const std::optional<double> f = noteNameToFrequency(note.name);
        playingNoteName_ = f ? std::optional<QString>(note.name) : std::nullopt;
        emit changed();
        if (!f) {
            sendRest();
            co_await Scheduler::current().delay(waitMs(d), this);
            previous.reset();
            continue;
        }
        if (previous && *previous == note.name) {
            // A repeated note is heard as two: a short silence separates them.
            const int gap = waitMs(std::min(std::max(0.15 * d, 0.0), repeatGapMaxMs));
            sendRest();
            co_await Scheduler::current().delay(gap, this);
            if (!stillPlaying())
                co_return;
            sendFreq(*f);
            co_await Scheduler::current().delay(std::max(waitMs(d) - gap, 0), this);
        } else {
            sendFreq(*f);
            co_await Scheduler::current().delay(waitMs(d), this);
        }
        previous = note.name;
    }
    if (!stillPlaying())
        co_return;
    sendRest();
    currentSong_.reset();
    playingNoteName_.reset();
    emit changed();
}

void PianoScreenState::stopSong() {
    ++playGeneration_;
    if (currentSong_ || playingNoteName_)
        sendRest();
    currentSong_.reset();
    playingNoteName_.reset();
    emit changed();
}

void PianoScreenState::toggleSong(const Song& song) {
    if (isPlaying(song))
        stopSong();
    else
        playSong(song);
}

QCoro::Task<> PianoScreenState::loadLibrary() {
    QPointer<PianoScreenState> self(this);
    auto loading = SongLibrary::loadAll();
    std::vector<Song> songs = co_await std::move(loading);
    if (!self || !open_)
        co_return;
    songs_ = std::move(songs);
    loadingSongs_ = false;
    ++librarySerial_;
    emit changed();
}

QCoro::Task<> PianoScreenState::importSong() {
    QPointer<PianoScreenState> self(this);
    auto picking = platform::Registry::instance().fileDialogs().openFile(
        tr("Import song"), QStringList{QStringLiteral("vesksong")}, SongLibrary::maxFileBytes);
    const std::optional<platform::OpenedFile> file = co_await std::move(picking);
    if (!self || !open_ || !file)
        co_return;
    auto importing = SongLibrary::importFromBytes(file->bytes, QFileInfo(file->path).fileName());
    const SongImport imported = co_await std::move(importing);
    if (!self || !open_)
        co_return;
    switch (imported.outcome) {
    case SongImport::Outcome::unreadable:
        context_.presenter.showNotice(tr("Could not read that song file."));
        co_return;
    case SongImport::Outcome::notSaved:
        debugLog(QStringLiteral("PianoScreen: song import not saved: ") + imported.error);
        context_.presenter.showNotice(
            tr("Could not save that song: %1")
                .arg(QCoreApplication::translate("SongLibrary", imported.error.toUtf8())));
        co_return;
    case SongImport::Outcome::imported:
        break;
    }
    auto reloading = loadLibrary();
    co_await std::move(reloading);
    if (!self || !open_)
        co_return;
    context_.presenter.showNotice(tr("Added \"%1\" to your songs.").arg(imported.song->title));
}

QCoro::Task<> PianoScreenState::confirmDeleteSong(Song song) {
    if (song.isBuiltIn)
        co_return;
    QPointer<PianoScreenState> self(this);
    auto asking = context_.presenter.confirm(
        tr("Delete song?"),
        // "The device" is the instrument here: the song file lives on this computer.
        tr("\"%1\" will be removed from this computer. You can import the file "
           "again later if you kept it.")
            .arg(song.title),
        tr("Delete"), tr("Cancel"), ConfirmStyle::destructive);
    const bool confirmed = co_await std::move(asking);
    if (!self || !open_ || !confirmed)
        co_return;
    if (isPlaying(song))
        stopSong();
    auto removing = SongLibrary::remove(song);
    const bool removed = co_await std::move(removing);
    if (!self || !open_)
        co_return;
    if (!removed) {
        context_.presenter.showNotice(tr("Could not delete that song."));
        co_return;
    }
    auto reloading = loadLibrary();
    co_await std::move(reloading);
    if (!self || !open_)
        co_return;
    context_.presenter.showNotice(tr("Deleted \"%1\".").arg(song.title));
}

// --- Scope preview ---------------------------------------------------------------------------

PreviewTrigger PianoScreenState::previewTrigger() const {
    const DisplayDescription& d = inputs_.display;
    return {d.triggerChannel, d.triggerLevelRaw, d.isRisingEdge, d.triggerPosition};
}

PointList PianoScreenState::previewTrace(int channel) const {
    const DisplayDescription& d = inputs_.display;
    if (!d.calibration)
        return {};
    // The calibration as it is at this moment, the scale and offset of when the piano opened.
    return channel == 1
               ? vesk::previewTrace(previewCh1_, d.calibration(1), d.ch1ScaleIndex, d.ch1Offset)
               : vesk::previewTrace(previewCh2_, d.calibration(2), d.ch2ScaleIndex, d.ch2Offset);
}

void PianoScreenState::toggleScopePreview() {
    showPreview_ = !showPreview_;
    emit changed();
    if (!showPreview_) {
        previewTimer_.reset();
        return;
    }
    fetchPreviewTrace();
    // Fetches are not serialised: a slow answer does not hold the next tick back.
    previewTimer_ = Scheduler::current().createTimer();
    connect(previewTimer_.get(), &Timer::timeout, this, [this] { fetchPreviewTrace(); });
    previewTimer_->start(previewIntervalMs);
}

QCoro::Task<> PianoScreenState::fetchPreviewTrace() {
    QPointer<PianoScreenState> self(this);
    try {
        auto fetching = inputs_.device->fetchTrace();
        DeviceResult<Channels> answer = co_await std::move(fetching);
        if (!self || !open_)
            co_return;
        if (!answer) {
            if (answer.failure().kind != FailureKind::httpStatus)
                debugLog(QStringLiteral("Piano scope preview fetch error: ") +
                         answer.failure().detail);
            co_return;
        }
        Channels channels = std::move(*answer);
        if (channels.ch1.empty() && channels.ch2.empty())
            co_return;
        PreviewWindow window = previewWindow(channels.ch1, channels.ch2, previewTrigger());
        previewCh1_ = std::move(window.ch1);
        previewCh2_ = std::move(window.ch2);
        emit previewChanged();
    } catch (const std::exception& error) {
        debugLog(QStringLiteral("Piano scope preview fetch error: ") +
                 QString::fromUtf8(error.what()));
    }
}

} // namespace vesk
