#pragma once

// The piano: a five-octave keyboard whose keys make the device's generator play their note over
// the UDP tone link (the most recently pressed key still held sounds), songs from the library
// played note by note at an adjustable speed, and a small live scope preview.

#include "device/tone_link.h"
#include "piano/piano_notes.h"
#include "piano/piano_route.h"
#include "piano/scope_preview.h"
#include "piano/song.h"
#include "shell/screen_context.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace vesk {

class Timer;

class PianoScreenState : public QObject {
    Q_OBJECT
public:
    static constexpr double minSpeed = 0.5;
    static constexpr double maxSpeed = 2.0;
    static constexpr int previewIntervalMs = 100;
    // The silence before a repeated note: 15 % of its length, at most this.
    static constexpr double repeatGapMaxMs = 30;

    PianoScreenState(const ScreenContext& context, PianoRoute inputs, QObject* parent = nullptr);
    ~PianoScreenState() override;

    // Opens the tone link (a host name is looked up now, once) and reads the song library.
    void start();
    // The screen closes: a running song ends, a sounding note falls silent, the preview stops.
    void dispose();

    const PianoRoute& inputs() const { return inputs_; }
    const ToneLink& toneLink() const { return *link_; }
    const std::vector<PianoNote>& heldNotes() const { return heldNotes_; }
    const std::vector<Song>& songs() const { return songs_; }
    bool isLoadingSongs() const { return loadingSongs_; }
    // Counts the readings of the library, so that a view rebuilds its cards only after one.
    int librarySerial() const { return librarySerial_; }
    const std::optional<Song>& currentSong() const { return currentSong_; }
    const std::optional<QString>& playingNoteName() const { return playingNoteName_; }
    double speed() const { return speed_; }
    bool showsPreview() const { return showPreview_; }
    const std::vector<float>& previewCh1() const { return previewCh1_; }
    const std::vector<float>& previewCh2() const { return previewCh2_; }
    bool isPlaying(const Song& song) const { return currentSong_ && *currentSong_ == song; }

    // The keyboard (one call per pointer going down or up on a key).
    void onKeyDown(const PianoNote& note);
    void onKeyUp(const PianoNote& note);
    bool isSounding(const QString& name) const;
    bool isHeldButNotSounding(const QString& name) const;

    void setSpeed(double speed);

    // Songs.
    QCoro::Task<> playSong(Song song);
    void stopSong();
    // A card's tap: stops its song if it plays, else plays it.
    void toggleSong(const Song& song);
    QCoro::Task<> loadLibrary();
    QCoro::Task<> importSong();
    QCoro::Task<> confirmDeleteSong(Song song);

    // The scope preview.
    void toggleScopePreview();
    QCoro::Task<> fetchPreviewTrace();
    PreviewTrigger previewTrigger() const;
    // A channel's preview window in divisions, for the preview to draw; empty when the route
    // gives no way to read the calibration.
    PointList previewTrace(int channel) const;

    // The tone link's destination port (the device's 5005; tests use their own receiver).
    void setTonePort(quint16 port);

signals:
    void changed();
    // New preview samples (only the preview repaints).
    void previewChanged();

private:
    void makeLink(quint16 port);
    void sendFreq(double frequency);
    void sendRest() { sendFreq(ToneLink::restFrequency); }

    ScreenContext context_;
    PianoRoute inputs_;
    std::unique_ptr<ToneLink> link_;
    std::vector<PianoNote> heldNotes_;
    std::vector<Song> songs_;
    bool loadingSongs_ = true;
    int librarySerial_ = 0;
    std::optional<Song> currentSong_;
    std::optional<QString> playingNoteName_;
    int playGeneration_ = 0;
    double speed_ = 1.0;
    bool showPreview_ = false;
    std::unique_ptr<Timer> previewTimer_;
    std::vector<float> previewCh1_;
    std::vector<float> previewCh2_;
    bool open_ = true;
};

} // namespace vesk
